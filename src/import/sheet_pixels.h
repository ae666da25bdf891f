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

// How the bytes of a row that PixelClasses::take gives stand for pixels: each byte's class,
// and the same as counts of dark, opaque and missing pixels in fields of countField bits,
// which a run of pixels adds up at once.
inline constexpr int countField = 21;
struct ByteClasses {
    std::array<std::uint8_t, 256> of{};
    std::array<std::uint64_t, 256> counted{};
};

// Classes the pixels of a PNG's rows, and notes the colours that it sees: the luminance of
// each (Rec. 709's weights of red, green and blue, on 0 to fullLuminance) and whether any
// is less than opaque.
class PixelClasses {
  public:
    // A pixel is dark when twice its luminance is below darkLimit: the sum of the darkest
    // and the lightest luminance, when those are known, for "nearer the darkest".
    PixelClasses(const PngHeader& header, std::uint32_t darkLimit);

    // The bytes that stand for the count pixels of row, as PngDecoder gives it: row itself
    // where a byte is a pixel's index (a palette's, or a grey of 8 bits or less), else
    // their classes, written into scratch, which holds count bytes. byteClasses() says what
    // each byte is.
    const std::uint8_t* take(const std::uint8_t* row, std::uint32_t count, std::uint8_t* scratch);
    // The same for a row of the same pixels as the row taken before, which notes nothing new.
    const std::uint8_t* again(const std::uint8_t* row, std::uint8_t* scratch) const {
        return indexed_ ? row : scratch;
    }
    const ByteClasses& byteClasses() const {
        return byteClasses_;
    }

    // Whether a pixel seen was less than fully opaque, and whether any pixel of the image
    // may be: none is without an alpha channel or a transparent colour.
    bool translucent();
    bool mayBeTranslucent() const;
    // The darkest and lightest luminance seen; both 0 before any pixel.
    std::uint32_t darkest();
    std::uint32_t lightest();
    // Whether a pixel seen is dark by one of the dark limits and not by the other.
    bool darkBetween(std::uint32_t oneLimit, std::uint32_t otherLimit);

  private:
    void setIndexes(const PngHeader& header, std::uint32_t darkLimit);
    void foldIndexes();

    const PngHeader& header_;
    std::uint32_t darkLimit_;
    bool indexed_; // one byte a pixel, classed by a table: palette, or grey of 8 bits or less
    ByteClasses byteClasses_;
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
    // whose passes each run down the whole image, those of every font pixel. Opaque pixels
    // are counted only with countOpacity, for an image that may have transparent ones.
    CellReading(const CellGrid& grid, std::uint32_t width, bool interlaced, bool invert,
                bool countOpacity);

    // The counts of font pixels that the reading holds, which a reader bounds.
    static std::uint64_t heldCounts(const CellGrid& grid, bool interlaced);

    // Adds the pixels of one row, which place says where they lie, as the bytes that
    // PixelClasses::take gave and its byte classes; repeat says that the row's pixels are
    // those of the row added before.
    void add(const PngRowPlace& place, const std::uint8_t* bytes, const ByteClasses& classes,
             bool repeat = false);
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
        std::vector<std::uint8_t> mixed, inked; // of each cell
    };
    // The font pixels that a row's pixels count for: those of fontRow of cellRow's cells
    // (band), its cells' missing grey (area), or both; base is where their counts start.
    struct Target {
        unsigned cellRow = 0;
        unsigned fontRow = 0;
        bool band = false;
        bool area = false;
        std::size_t base = 0;
        bool operator==(const Target& o) const {
            return cellRow == o.cellRow && fontRow == o.fontRow && band == o.band &&
                   area == o.area && base == o.base;
        }
    };
    void sumRow(const std::uint8_t* bytes, const ByteClasses& classes);
    void flush();
    void addPixels(const PngRowPlace& place, const std::uint8_t* bytes, const ByteClasses& classes,
                   const Target& target);
    void addOwnGrid(const PngRowPlace& place, const std::uint8_t* bytes,
                    const ByteClasses& classes);
    void setBand(unsigned cellRow, unsigned fontRow);

    CellGrid grid_;
    bool interlaced_;
    bool invert_;
    bool countOpacity_;
    unsigned codeCells_;
    std::size_t rowSlots_;               // font pixels in a row of a row of cells
    std::size_t rowBytes_;               // of a row of a cell's bitmap
    std::vector<std::int32_t> slotOfX_;  // each image column's font column, or -1
    std::vector<std::int32_t> cellOfX_;  // and its column of cells, or -1
    std::vector<bool> lineAtX_;          // own: a grid line runs down the column
    std::vector<std::uint64_t> rowSums_; // the counts of the last whole row's font pixels
    bool rowSumsValid_ = false;          // and whether they are the row added before
    std::vector<std::uint8_t> pastRow_;  // where the rows of cells past the codes go
    Target pending_;                     // the font pixels of those sums, not yet counted
    std::uint32_t pendingRows_ = 0;      // for as many rows
    Rule dark_, opaque_;
    std::vector<std::uint32_t> missingCounts_; // own: pixels of the missing grey in each cell
    std::uint64_t gridFaults_ = 0;
};

} // namespace fonttab

#endif
