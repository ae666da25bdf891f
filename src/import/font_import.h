// A font's bytes in, its description out: the format known from the content (BDF, PSF 1,
// PSF 2, fonttab's font table, else any that FreeType reads; each perhaps gzip-compressed),
// the glyphs placed by the glyph map and fitted to the description's cell.
#ifndef FONTTAB_FONT_IMPORT_H
#define FONTTAB_FONT_IMPORT_H

#include <string>
#include <vector>

#include "diagnostic.h"
#include "import_options.h"

namespace fonttab {

struct ImportResult {
    bool ok = false;
    std::string description;             // the whole description (or listing), only when ok
    std::vector<Diagnostic> diagnostics; // why it failed, or notes on a success
};

// Reads the font in bytes, which it frees once un-gzipped, and writes its description, each
// code of the map taking the glyph of its code point, the others the glyph of the format's
// rule. A glyph with set pixels outside the cell fails the import, or with clip loses those
// pixels, with a note.
ImportResult importFont(std::string bytes, const ImportOptions& options);

// Whether no format known by its first bytes claims the un-gzipped font in bytes, which is
// then FreeType's to read.
bool freetypeFormat(std::string_view bytes);

// Un-gzips bytes in place when they are gzip-compressed; false, with failure, when they
// cannot be.
bool unzipFont(std::string& bytes, Diagnostic& failure);

// Reads the un-gzipped font in bytes into font with the glyphs that the import takes: the
// codes of options.codes (all when none) keep the glyph of the format's rule, and each code
// of the map takes the glyph of its code point. False, with failures, when the font cannot
// be read or lacks a code point of the map.
bool takeGlyphs(std::string_view bytes, const ImportOptions& options, BitmapFont& font,
                std::vector<Diagnostic>& failures);

// Reads the font in bytes as importFont does and lists its glyphs as listGlyphs does.
ImportResult listFont(std::string bytes, const ImportOptions& options);

} // namespace fonttab

#endif
