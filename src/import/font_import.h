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

// Reads the font in bytes as importFont does and lists its glyphs as listGlyphs does.
ImportResult listFont(std::string bytes, const ImportOptions& options);

} // namespace fonttab

#endif
