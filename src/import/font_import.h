// A font's bytes in, its description out: the format known from the content (BDF, PSF 1,
// PSF 2 or fonttab's font table, each perhaps gzip-compressed), the glyphs fitted to the
// description's cell.
#ifndef FONTTAB_FONT_IMPORT_H
#define FONTTAB_FONT_IMPORT_H

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

struct ImportResult {
    bool ok = false;
    std::string description;             // the whole description, only when ok
    std::vector<Diagnostic> diagnostics; // why it failed, or notes on a success
};

// Reads the font in bytes and writes its description. A glyph with set pixels outside the
// cell fails the import, or with clip loses those pixels, with a note. table names the font
// table to take from an input of several; empty, the input must hold one.
ImportResult importFont(std::string_view bytes, bool clip, std::string_view table = {});

} // namespace fonttab

#endif
