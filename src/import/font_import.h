// A font's bytes in, its description out: the font read as font_reading.h reads it, the
// glyphs placed by the glyph map and fitted to the description's cell; or its glyphs listed.
#ifndef FONTTAB_FONT_IMPORT_H
#define FONTTAB_FONT_IMPORT_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "glyph_bitmap.h"
#include "import_options.h"
#include "whole_input.h"

namespace fonttab {

// Reads the font in bytes, which it frees once un-gzipped, and writes its description, each
// code of the map taking the glyph of its code point, the others the glyph of the format's
// rule. A glyph with set pixels outside the cell fails the import, or with clip loses those
// pixels, with a note.
ImportResult importFont(InputBytes bytes, const ImportOptions& options);

// What the import says of the glyph of a table code whose ink, spanning misfit, lies
// outside the cell of height rows; codePoint is the one that a map placed there, if any:
// "glyph 0x41 'A' (U+0041) does not fit the 7 by 8 cell: ink in columns 0 to 7, rows 2 to 9",
// or with clip "... clipped to the 7 by 8 cell: ...".
std::string misfitText(const InkSpan& misfit, std::optional<char32_t> codePoint,
                       std::int64_t height, bool clip);

// Reads the font in bytes as importFont does, for a listing of its glyphs as listGlyphs
// makes it, which writeImportResult writes.
ImportResult listFont(InputBytes bytes, const ImportOptions& options);

// Writes what the successful result holds, its description or the listing of its glyphs,
// piece by piece through write; false as soon as write is.
bool writeImportResult(const ImportResult& result,
                       const std::function<bool(std::string_view)>& write);

} // namespace fonttab

#endif
