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

// How a PNG glyph sheet other than fonttab-sheet's is laid out: its cells in font pixels,
// the rest in image pixels. A cellWidth of 0 (no --cell) takes the sheet to be
// fonttab-sheet's, whose layout the image itself shows.
struct SheetOptions {
    unsigned cellWidth = 0;
    unsigned cellHeight = 0;
    unsigned scale = 1;    // image pixels a side of one font pixel
    unsigned first = 0x20; // the code of the top left cell
    unsigned columns = 0;  // cells a row; 0: as many as the width holds
    unsigned originX = 0;  // image pixels left of the first column of cells
    unsigned originY = 0;  // and above the first row
    unsigned gapX = 0;     // between two columns of cells
    unsigned gapY = 0;     // and between two rows
    bool invert = false;   // light glyphs on a dark (or transparent) background
};

// How a font is imported.
struct ImportOptions {
    bool clip = false;      // drop the pixels outside the cell, with a note, instead of failing
    unsigned pixelSize = 0; // for FreeType: pixels per em, 0 for a font's only bitmap strike
    GlyphMap map{};         // the code point whose glyph each code takes, where one is given
    std::string table;      // the font table to take from an input of several
    std::optional<CodeSet> codes; // the codes that keep the font's own glyphs, when not all
    bool crop = false;            // drop the blank rows at the top and bottom, columns at the left
    std::string fontName;         // the font's file name, which the height line names
    SheetOptions sheet;           // how a PNG glyph sheet is read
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
