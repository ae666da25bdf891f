// What the command line asks of an import, as every reader and the import as a whole take it,
// and what the import gives back.
#ifndef FONTTAB_IMPORT_OPTIONS_H
#define FONTTAB_IMPORT_OPTIONS_H

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

// For each table code, the code point whose glyph it takes, where a map places one.
using GlyphMap = std::array<std::optional<char32_t>, tableCodes>;

// A set of table codes.
using CodeSet = std::bitset<tableCodes>;

// How a font is imported.
struct ImportOptions {
    bool clip = false;      // drop the pixels outside the cell, with a note, instead of failing
    unsigned pixelSize = 0; // for FreeType: pixels per em, 0 for a font's only bitmap strike
    GlyphMap map{};         // the code point whose glyph each code takes, where one is given
    std::string table;      // the font table to take from an input of several
    std::optional<CodeSet> codes; // the codes that keep the font's own glyphs, when not all
    bool crop = false;            // drop the blank rows at the top and bottom, columns at the left
    std::string fontName;         // the font's file name, which the height line names
};

// What an import, a listing of glyphs or of sizes gives.
struct ImportResult {
    bool ok = false;
    std::string description;             // the whole description (or listing), only when ok
    std::vector<Diagnostic> diagnostics; // why it failed, or notes on a success
    std::optional<BitmapFont> listed;    // for --list, the font whose glyphs are written out
};

} // namespace fonttab

#endif
