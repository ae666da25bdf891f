// The pixels of a PNG glyph sheet read into its cells, a row at a time: each pixel classed
// by its colour, each font pixel set by the majority of the image pixels of its square.
#ifndef FONTTAB_SHEET_PIXELS_H
#define FONTTAB_SHEET_PIXELS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "png_decoder.h"
#include "sheet_grid.h"

namespace fonttab {

// What a pixel is, as the bits of its class.
namespace pixelClass {
inline constexpr std::uint8_t dark = 1;    // its luminance is below the pass's dark limit
inline constexpr std::uint8_t opaque = 2;  // at least half opaque
inline constexpr std::uint8_t missing = 4; // fonttab-sheet's grey of a code without a glyph
inline constexpr std::uint8_t grid = 8;    // fonttab-sheet's grey of the lines of its grid
} // namespace pixelClass

// The largest luminance, of white, on a scale that keeps 16-bit samples exact.
inline constexpr std::uint32_t fullLuminance = 65535;

// Classes the pixels of a PNG's rows, and notes the colours that it sees: the luminance of
// each (Rec. 709's weights of red, green and blue, on 0 to fullLuminance) and whether any
// is less than opaque.
class PixelClasses {
  public:
    // A pixel is dark when twice its luminance is below darkLimit: the sum of the darkest
    // and the lightest luminance, when those are known, for "nearer the darkest".
    PixelClasses(const PngHeader& header, std::uint32_t darkLimit);

    // Classes the count pixels of row, as PngDecoder gives it, into classes.
    void classify(const std::uint8_t* row, std::uint32_t count, std::uint8_t* classes);

    // Whether a pixel seen was less than fully opaque.
    bool translucent();
    // The darkest and lightest luminance seen; both 0 before any pixel.
    std::uint32_t darkest();
    std::uint32_t lightest();
    // Whether a pixel seen is dark by one of the dark limits and not by the other.
    bool darkBetween(std::uint32_t oneLimit, std::uint32_t otherLimit);

  private:
    void foldIndexes();
    std::uint8_t classOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                         std::uint32_t alpha);

    const PngHeader& header_;
    std::uint32_t darkLimit_;
    bool indexed_; // one byte a pixel, classed by a table: palette, or grey of 8 bits or less
    std::array<std::uint8_t, 256> classOfIndex_{};
    std::array<std::uint32_t, 256> luminanceOfIndex_{};
    std::array<bool, 256> alphaBelowFull_{};
    std::array<bool, 256> seenIndex_{};
    std::vector<std::uint64_t> seenLuminance_; // a bit for each luminance
    bool translucent_ = false;
};

// The font pixels of the cells of one grid, counted from the classes of the image's
// pixels, read by majority both as dark (the luminance rule) and as opaque (the
// transparency rule), each perhaps inverted.
class CellReading {
  public:
    // The grid of an image width pixels wide, interlaced or not. An image that is not holds
    // the counts of one row of font pixels of a row of cells at a time; an interlaced one,
    // whose passes each run down the whole image, those of every font pixel.
    CellReading(const CellGrid& grid, std::uint32_t width, bool interlaced, bool invert);

    // The counts of font pixels that the reading holds, which a reader bounds.
    static std::uint64_t heldCounts(const CellGrid& grid, bool interlaced);

    // Adds the classes of the pixels of one row, which place says where they lie.
    void add(const PngRowPlace& place, const std::uint8_t* classes);
    // Sets the font pixels that are still counted, after the last row.
    void finish();

    // Whether the pixels fit the grid so far: for fonttab-sheet's own sheet, every pixel
    // of its grid lines is their grey.
    bool fits() const {
        return gridFaults_ == 0;
    }

    const CellGrid& grid() const {
        return grid_;
    }

    // The cells that hold codes, at most up to 0x7f: those that have bitmaps.
    unsigned codeCells() const {
        return codeCells_;
    }
    // The bitmap of cell (below codeCells()) by the transparency rule or the luminance rule:
    // cellHeight rows of rowBytes(cellWidth) bytes, the leftmost pixel the top bit.
    const std::uint8_t* bits(bool byOpacity, unsigned cell) const;
    // Whether some square of cell held pixels of both classes, and so was read by majority.
    bool mixed(bool byOpacity, unsigned cell) const;
    // Whether cell has a font pixel set; of every cell, those past 0x7f too.
    bool inked(bool byOpacity, unsigned cell) const;
    // Whether every pixel of cell is fonttab-sheet's grey of a missing glyph.
    bool missing(unsigned cell) const;

  private:
    struct Rule {
        std::vector<std::uint32_t> counts; // of dark, or opaque, pixels of each font pixel held
        std::vector<std::uint8_t> bits;    // the bitmaps of the cells that hold codes
        std::vector<bool> mixed, inked;    // of each cell
    };
    void addOwnGrid(const PngRowPlace& place, const std::uint8_t* classes);
    void setBand(unsigned cellRow, unsigned fontRow);
    void setPixel(Rule& rule, std::uint32_t count, unsigned cell, unsigned x, unsigned y);

    CellGrid grid_;
    bool interlaced_;
    bool invert_;
    unsigned codeCells_;
    std::size_t rowSlots_;              // font pixels in a row of a row of cells
    std::size_t rowBytes_;              // of a row of a cell's bitmap
    std::vector<std::int32_t> slotOfX_; // each image column's font column, or -1
    std::vector<std::int32_t> cellOfX_; // and its column of cells, or -1
    std::vector<bool> lineAtX_;         // own: a grid line runs down the column
    Rule dark_, opaque_;
    std::vector<std::uint32_t> missingCounts_; // own: pixels of the missing grey in each cell
    std::uint64_t gridFaults_ = 0;
};

} // namespace fonttab

#endif
