// Where the cells of a PNG glyph sheet lie: the layouts of fonttab-sheet's own sheets,
// known from the image's size, and the grids that the options describe.
#ifndef FONTTAB_SHEET_GRID_H
#define FONTTAB_SHEET_GRID_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import_options.h"

namespace fonttab {

// The cells of a sheet, in code order from its top left cell, row by row.
struct CellGrid {
    std::uint32_t left = 0; // the first cell's top left corner, in image pixels
    std::uint32_t top = 0;
    std::uint32_t pitchX = 0; // from one cell to the next: the cell and the gap after it
    std::uint32_t pitchY = 0;
    std::uint32_t scale = 1; // a font pixel is scale by scale image pixels
    unsigned columns = 0;
    unsigned rows = 0;
    unsigned cellWidth = 0; // font pixels of a glyph
    unsigned cellHeight = 0;
    unsigned first = 0; // the code of the top left cell
    // fonttab-sheet's own sheet: lines of its grid grey, one pixel wide, frame every cell, a
    // cell all of its missing grey has no glyph, and a cell is ownCellHeight image rows
    // high, which is more than its glyph's rows in a low font. Then glyphs of fewestRows to
    // cellHeight rows draw the same picture, and only the sheet's text chunk tells them
    // apart.
    bool own = false;
    std::uint32_t ownCellHeight = 0;
    unsigned fewestRows = 0;

    unsigned cells() const {
        return columns * rows;
    }
};

// The layouts of fonttab-sheet's sheets that are width by height pixels, with or without a
// line of text: when a hint, the text of a chunk that fonttab-sheet writes, gives one of
// that size, that one alone; else each that has that size.
std::vector<CellGrid> ownSheetGrids(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::string_view>& hints);

// The grid of sheet for an image of width by height pixels: the origin, the cells and the
// gaps between them, and the origin's margin again after the last cell or none, each way.
// False, with why, when the size is not made so, naming the nearest sizes that are, or
// when a row of cells lies wholly past 0x7f.
bool optionGrid(std::uint32_t width, std::uint32_t height, const SheetOptions& sheet,
                CellGrid& grid, std::string& why);

} // namespace fonttab

#endif
