// A font's bytes in, its description out: the format known from the content (BDF, PSF 1 or
// PSF 2, else any that FreeType reads; each perhaps gzip-compressed), the glyphs fitted to
// the description's cell.
#ifndef FONTTAB_FONT_IMPORT_H
#define FONTTAB_FONT_IMPORT_H

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "glyph_bitmap.h"
#include "glyph_map.h"

namespace fonttab {

struct ImportResult {
    bool ok = false;
    std::string description;             // the whole description (or listing), only when ok
    std::vector<Diagnostic> diagnostics; // why it failed, or notes on a success
};

// Reads the font in bytes, which it frees once un-gzipped, and writes its description, each
// code of map taking the glyph of its code point, the others the glyph of the format's rule.
// A glyph with set pixels outside the cell fails the import, or with clip loses those
// pixels, with a note. A font read through FreeType is taken at pixelSize pixels per em, 0
// for its only bitmap strike.
ImportResult importFont(std::string bytes, bool clip, unsigned pixelSize = 0,
                        const GlyphMap& map = {});

// Reads the font in bytes as importFont does and lists its glyphs as listGlyphs does.
ImportResult listFont(std::string bytes, unsigned pixelSize = 0);

} // namespace fonttab

#endif
