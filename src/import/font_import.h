// A font's bytes in, its description out: the font read as font_reading.h reads it, the
// glyphs placed by the glyph map and fitted to the description's cell; or its glyphs listed.
#ifndef FONTTAB_FONT_IMPORT_H
#define FONTTAB_FONT_IMPORT_H

#include <functional>
#include <string>
#include <string_view>

#include "import_options.h"
#include "whole_input.h"

namespace fonttab {

// Reads the font in bytes, which it frees once un-gzipped, and writes its description, each
// code of the map taking the glyph of its code point, the others the glyph of the format's
// rule. A glyph with set pixels outside the cell fails the import, or with clip loses those
// pixels, with a note.
ImportResult importFont(InputBytes bytes, const ImportOptions& options);

// Reads the font in bytes as importFont does, for a listing of its glyphs as listGlyphs
// makes it, which writeImportResult writes.
ImportResult listFont(InputBytes bytes, const ImportOptions& options);

// Writes what the successful result holds, its description or the listing of its glyphs,
// piece by piece through write; false as soon as write is.
bool writeImportResult(const ImportResult& result,
                       const std::function<bool(std::string_view)>& write);

} // namespace fonttab

#endif
