/*
 * Turns the rows of a PNG into glyph bitmaps in two stages. PixelClasses::take gives one byte a
 * pixel, with a table of what each byte means, and notes the luminances seen; CellReading::add
 * counts those bytes by the font pixel they fall in, and setBand turns full counts into bits.
 * Without interlacing, one row of font pixels is counted at a time and set at its last image row,
 * so the rows must come from top to bottom. With interlacing every count is held until finish,
 * which must run before the results are read.
 */
#include "sheet_pixels.h"

#include <algorithm>

#include "glyph_bitmap.h"
#include "sheet/sheet.h"

namespace fonttab {

namespace {

// An 8-bit alpha of 128 becomes 32896 and is opaque; 127 becomes 32639 and is not.
constexpr std::uint32_t halfOpaque = 32768; // of 65535
constexpr std::uint32_t full = 65535;

// Rec. 709's weights, which give grey its own value.
std::uint32_t luminance(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (red == green && green == blue)
        return red;
    // The weights add up to 10000 and 5000 rounds to the nearest; the largest sum, 655355000,
    // still fits 32 bits.
    return (2126 * red + 7152 * green + 722 * blue + 5000) / 10000;
}

bool greyOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
            std::uint8_t level) {
    // Times 257 widens 8 bits to 16 exactly, 255 to 65535. The match must be exact in all three
    // colours and fully opaque.
    std::uint32_t value = level * 257u;
    return alpha == full && red == value && green == value && blue == value;
}

std::uint8_t classFor(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                      std::uint32_t alpha, std::uint32_t lum, std::uint32_t darkLimit) {
    std::uint8_t c = 0;
    // The luminance is doubled rather than the limit halved, which would lose an odd limit's last
    // bit: with a limit of 65535, 32767 is dark and 32768 is not.
    if (2 * lum < darkLimit)
        c |= pixelClass::dark;
    if (alpha >= halfOpaque)
        c |= pixelClass::opaque;
    if (greyOf(red, green, blue, alpha, shade::missing))
        c |= pixelClass::missing;
    if (greyOf(red, green, blue, alpha, shade::grid))
        c |= pixelClass::grid;
    return c;
}

// What the classing of a row of direct colours (not indexed) reads and notes.
struct Direct {
    // Its references and pointer lead into the PixelClasses that made it, so the notes land there
    // directly; it lives only for one call of take.
    std::uint32_t darkLimit;
    const std::optional<std::array<std::uint16_t, 3>>& transparent;
    std::uint64_t* seen;
    bool& translucent;
};

// Classes count pixels of channels samples of sampleBytes bytes each: grey, grey and
// alpha, RGB or RGBA.
template <int channels, int sampleBytes>
void classifyDirect(const std::uint8_t* row, std::uint32_t count, std::uint8_t* classes,
                    Direct& d) {
    constexpr bool grey = channels <= 2;
    constexpr bool alphaChannel = channels == 2 || channels == 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = row + std::size_t{i} * channels * sampleBytes;
        // The sample as the file has it, the high byte first when it has two.
        auto raw = [p](int channel) -> std::uint32_t {
            return sampleBytes == 1 ? p[channel]
                                    : std::uint32_t{p[2 * channel]} << 8 | p[2 * channel + 1];
        };
        auto sample = [&raw](int channel) -> std::uint32_t {
            return sampleBytes == 1 ? raw(channel) * 257 : raw(channel);
        };
        std::uint32_t red = sample(0);
        std::uint32_t green = grey ? red : sample(1);
        std::uint32_t blue = grey ? red : sample(2);
        std::uint32_t alpha = full;
        if constexpr (alphaChannel) {
            alpha = sample(channels - 1);
        } else if (d.transparent) {
            const auto& t = *d.transparent;
            // The transparent colour is given at the image's own bit depth, so it is compared with
            // the raw samples, not with those widened to 16 bits.
            if (grey ? raw(0) == t[0] : raw(0) == t[0] && raw(1) == t[1] && raw(2) == t[2])
                alpha = 0;
        }
        std::uint32_t lum = luminance(red, green, blue);
        // One bit for each luminance: 1000 is bit 40 of word 15, as 15 * 64 + 40.
        d.seen[lum >> 6] |= std::uint64_t{1} << (lum & 63);
        d.translucent = d.translucent || alpha != full;
        classes[i] = classFor(red, green, blue, alpha, lum, d.darkLimit);
    }
}

} // namespace

// Keeps a reference to header, which must outlive this object. The luminances 0 to 65535 take 1024
// words of 64 bits.
PixelClasses::PixelClasses(const PngHeader& header, std::uint32_t darkLimit)
    : header_(header), darkLimit_(darkLimit),
      indexed_(header.colour == PngColour::palette ||
               (header.colour == PngColour::grey && header.bitDepth <= 8)),
      seenLuminance_((fullLuminance + 1) / 64) {
    // An index's class is its colour's; a direct colour's byte is its class.
    if (indexed_)
        setIndexes(header, darkLimit);
    else
        for (unsigned v = 0; v < 256; ++v)
            byteClasses_.of[v] = static_cast<std::uint8_t>(v & 15);
    for (unsigned v = 0; v < 256; ++v) {
        std::uint8_t c = byteClasses_.of[v];
        // Packs a pixel's three counts into one number: dark from bit 0, opaque from bit 21,
        // missing from bit 42. A dark, opaque pixel is 1 + 2^21, and adding such numbers adds all
        // three counts, as long as no field passes 2097151. The grid class has no field, since
        // addOwnGrid looks it up in of.
        byteClasses_.counted[v] =
            (c & pixelClass::dark ? 1 : 0) |
            (c & pixelClass::opaque ? std::uint64_t{1} << countField : 0) |
            (c & pixelClass::missing ? std::uint64_t{1} << 2 * countField : 0);
    }
}

// Answers from the header alone, so it can be asked before any row is taken.
bool PixelClasses::mayBeTranslucent() const {
    if (header_.colour == PngColour::greyAlpha || header_.colour == PngColour::rgba ||
        header_.transparent)
        return true;
    for (const auto& colour : header_.palette)
        if (colour[3] != 255)
            return true;
    return false;
}

void PixelClasses::setIndexes(const PngHeader& header, std::uint32_t darkLimit) {
    unsigned values = header.colour == PngColour::palette ? 256 : 1u << header.bitDepth;
    for (unsigned v = 0; v < values; ++v) {
        std::uint32_t red = 0, green = 0, blue = 0, alpha = full;
        if (header.colour == PngColour::palette) {
            // An index beyond the palette, which libpng lets pass, is black.
            if (v < header.palette.size()) {
                const auto& c = header.palette[v];
                red = c[0] * 257u, green = c[1] * 257u, blue = c[2] * 257u, alpha = c[3] * 257u;
            }
        } else {
            // Spreads the greys evenly from 0 to full: 2 bits give 0, 21845, 43690 and 65535. The
            // division is exact, as 1, 3, 15 and 255 all divide 65535.
            red = green = blue = v * full / (values - 1);
            if (header.transparent && v == (*header.transparent)[0])
                alpha = 0;
        }
        luminanceOfIndex_[v] = luminance(red, green, blue);
        alphaBelowFull_[v] = alpha != full;
        byteClasses_.of[v] = classFor(red, green, blue, alpha, luminanceOfIndex_[v], darkLimit);
    }
}

const std::uint8_t* PixelClasses::take(const std::uint8_t* row, std::uint32_t count,
                                       std::uint8_t* scratch) {
    if (indexed_) {
        // Only the index is marked here; foldIndexes later turns the marks into luminances, once
        // for each index instead of once for each pixel.
        for (std::uint32_t i = 0; i < count; ++i)
            seenIndex_[row[i]] = true;
        return row;
    }
    std::uint8_t* classes = scratch;
    Direct d{darkLimit_, header_.transparent, seenLuminance_.data(), translucent_};
    bool wide = header_.bitDepth == 16;
    switch (header_.colour) {
    case PngColour::grey: // 16 bits: the others are indexed
        classifyDirect<1, 2>(row, count, classes, d);
        break;
    case PngColour::greyAlpha:
        wide ? classifyDirect<2, 2>(row, count, classes, d)
             : classifyDirect<2, 1>(row, count, classes, d);
        break;
    case PngColour::rgb:
        wide ? classifyDirect<3, 2>(row, count, classes, d)
             : classifyDirect<3, 1>(row, count, classes, d);
        break;
    case PngColour::rgba:
        wide ? classifyDirect<4, 2>(row, count, classes, d)
             : classifyDirect<4, 1>(row, count, classes, d);
        break;
    case PngColour::palette:
        break;
    }
    return classes;
}

// The indexes seen count as their colours.
void PixelClasses::foldIndexes() {
    // Each query calls this first. The marks stay set and the bits are only ever added, so folding
    // again, or after more rows, does no harm.
    if (!indexed_)
        return;
    for (unsigned v = 0; v < seenIndex_.size(); ++v)
        if (seenIndex_[v]) {
            std::uint32_t lum = luminanceOfIndex_[v];
            seenLuminance_[lum >> 6] |= std::uint64_t{1} << (lum & 63);
            translucent_ = translucent_ || alphaBelowFull_[v];
        }
}

bool PixelClasses::translucent() {
    foldIndexes();
    return translucent_;
}

std::uint32_t PixelClasses::darkest() {
    foldIndexes();
    // The first word with a bit set holds the lowest luminance. Zero words must be skipped, as
    // __builtin_ctzll is undefined for 0.
    for (std::uint32_t word = 0; word < seenLuminance_.size(); ++word)
        if (seenLuminance_[word] != 0)
            return word * 64 + static_cast<std::uint32_t>(__builtin_ctzll(seenLuminance_[word]));
    return 0;
}

std::uint32_t PixelClasses::lightest() {
    foldIndexes();
    for (std::uint32_t word = static_cast<std::uint32_t>(seenLuminance_.size()); word-- > 0;)
        if (seenLuminance_[word] != 0)
            return word * 64 + 63 -
                   static_cast<std::uint32_t>(__builtin_clzll(seenLuminance_[word]));
    return 0;
}

bool PixelClasses::darkBetween(std::uint32_t oneLimit, std::uint32_t otherLimit) {
    foldIndexes();
    // Dark by the higher limit and not by the lower: 2 * lum from low to high - 1.
    std::uint32_t low = std::min(oneLimit, otherLimit), high = std::max(oneLimit, otherLimit);
    // Starts at half the lower limit, rounded up. Limits of 100 and 105 test 50, 51 and 52, whose
    // doubles are below 105 but not below 100; equal limits test nothing.
    for (std::uint32_t lum = (low + 1) / 2; 2 * lum < high && lum <= fullLuminance; ++lum)
        if (seenLuminance_[lum >> 6] >> (lum & 63) & 1)
            return true;
    return false;
}

// Cells from grid.first up to the last table code get bitmaps: 256 cells from code 32 give 96.
// grid.first must not exceed tableCodes, or the subtraction wraps. rowSums_ and pastRow_ are sized
// from rowSlots_ and rowBytes_, so they must stay declared after them.
CellReading::CellReading(const CellGrid& grid, std::uint32_t width, bool interlaced, bool invert,
                         bool countOpacity)
    : grid_(grid), interlaced_(interlaced), invert_(invert), countOpacity_(countOpacity),
      codeCells_(std::min(grid.cells(), tableCodes - grid.first)),
      rowSlots_(std::size_t{grid.columns} * grid.cellWidth), rowBytes_(rowBytes(grid.cellWidth)),
      slotOfX_(width, -1), cellOfX_(width, -1), rowSums_(rowSlots_), pastRow_(rowBytes_) {
    // Maps image columns once, so that addPixels need not divide. With left 1, pitchX 17,
    // cellWidth 8 and scale 2, column 20 is 19 from the left: cell column 1, 2 pixels in, so slot
    // 9. Margins and gaps keep -1.
    for (std::uint32_t x = grid.left; x < width; ++x) {
        std::uint32_t column = (x - grid.left) / grid.pitchX;
        std::uint32_t inCell = (x - grid.left) % grid.pitchX;
        if (column < grid.columns && inCell < grid.cellWidth * grid.scale) {
            slotOfX_[x] = static_cast<std::int32_t>(column * grid.cellWidth + inCell / grid.scale);
            cellOfX_[x] = static_cast<std::int32_t>(column);
        }
    }
    if (grid.own) {
        lineAtX_.assign(width, false);
        // One line more than there are columns, the first just left of the first cell, so an own
        // grid needs a left of at least 1.
        for (unsigned k = 0; k <= grid.columns; ++k)
            lineAtX_[grid.left - 1 + k * grid.pitchX] = true;
        missingCounts_.assign(grid.cells(), 0);
    }
    for (Rule* rule : {&dark_, &opaque_}) {
        // Without countOpacity the opaque rule gets no storage, so bits, mixed and inked must then
        // not be asked by opacity.
        if (rule == &opaque_ && !countOpacity)
            break;
        rule->counts.assign(heldCounts(grid, interlaced), 0);
        rule->bits.assign(std::size_t{codeCells_} * grid.cellHeight * rowBytes_, 0);
        rule->mixed.assign(grid.cells(), 0);
        rule->inked.assign(grid.cells(), 0);
    }
}

// Static and in 64 bits, so a size can be checked before anything is allocated. 16 columns of 8
// font pixels hold 128 counts, or 16384 when interlaced with 8 rows of cells 16 high.
std::uint64_t CellReading::heldCounts(const CellGrid& grid, bool interlaced) {
    std::uint64_t row = std::uint64_t{grid.columns} * grid.cellWidth;
    return interlaced ? row * grid.rows * grid.cellHeight : row;
}

void CellReading::addOwnGrid(const PngRowPlace& place, const std::uint8_t* bytes,
                             const ByteClasses& classes) {
    std::uint32_t gridLeft = grid_.left - 1, gridTop = grid_.top - 1;
    std::uint32_t gridRight = gridLeft + grid_.columns * grid_.pitchX;
    std::uint32_t gridBottom = gridTop + grid_.rows * grid_.pitchY;
    if (place.y < gridTop || place.y > gridBottom)
        return;
    // Every pixel across such a row must be grid grey; in the rows between, only those where a
    // line runs down.
    bool lineRow = (place.y - gridTop) % grid_.pitchY == 0;
    auto fault = [&](std::uint8_t byte) { return !(classes.of[byte] & pixelClass::grid); };
    if (place.x0 == 0 && place.dx == 1) {
        // A whole row: the line across, or the lines down.
        for (std::uint32_t x = gridLeft; x <= gridRight; x += lineRow ? 1 : grid_.pitchX)
            gridFaults_ += fault(bytes[x]);
        return;
    }
    // A row of an interlacing pass holds every dx-th pixel from x0 on, so each one's column is
    // worked out before it is judged.
    for (std::uint32_t i = 0; i < place.count; ++i) {
        std::uint32_t x = place.x0 + i * place.dx;
        if (x >= gridLeft && x <= gridRight && (lineRow || lineAtX_[x]))
            gridFaults_ += fault(bytes[i]);
    }
}

void CellReading::add(const PngRowPlace& place, const std::uint8_t* bytes,
                      const ByteClasses& classes, bool repeat) {
    // Comes before the returns below, because the grid lines lie outside the cells. Repeated rows
    // are checked too, as the same pixels may now lie on a line across.
    if (grid_.own)
        addOwnGrid(place, bytes, classes);
    // The sums of a row are kept for the next only when this row is in a cell.
    bool kept = rowSumsValid_;
    // repeat speaks only of the row just before, so a row in a gap or an interlaced part row must
    // leave the sums marked as unusable.
    rowSumsValid_ = false;
    if (place.y < grid_.top)
        return;
    Target target;
    target.cellRow = (place.y - grid_.top) / grid_.pitchY;
    std::uint32_t inCell = (place.y - grid_.top) % grid_.pitchY;
    if (target.cellRow >= grid_.rows)
        return;
    // The band and the area have their own heights, so a row may belong to one and not to the
    // other.
    target.band = inCell < grid_.cellHeight * grid_.scale;
    target.area = grid_.own && inCell < grid_.ownCellHeight;
    if (!target.band && !target.area)
        return;
    target.fontRow = inCell / grid_.scale;
    // Counts of an interlaced image have a place for each font row; otherwise all font rows share
    // the one at 0. A row outside the band adds no dark or opaque counts, so its base does not
    // matter.
    target.base =
        interlaced_ && target.band
            ? (std::size_t{target.cellRow} * grid_.cellHeight + target.fontRow) * rowSlots_
            : 0;
    if (place.x0 == 0 && place.dx == 1) {
        // A whole row: each font pixel's run of scale pixels counted at once, in fields
        // wider than a run. Rows of the same pixels for the same font pixels, as a scaled
        // sheet has, are counted once and added up as many times.
        if (repeat && kept && !interlaced_ && pendingRows_ > 0 && pending_ == target) {
            ++pendingRows_;
        } else {
            // The pending rows must be counted before sumRow overwrites the sums they still refer
            // to. A repeated row that moves on to another font row needs the flush but can keep
            // the sums.
            flush();
            if (!repeat || !kept)
                sumRow(bytes, classes);
            pending_ = target;
            pendingRows_ = 1;
        }
        rowSumsValid_ = true;
        if (interlaced_)
            flush();
    } else {
        addPixels(place, bytes, classes, target);
    }
    // The last image row of a font row: at scale 4, inCell 7 ends font row 1. setBand reads the
    // counts, so the pending rows have to be flushed into them first.
    if (target.band && !interlaced_ && inCell % grid_.scale == grid_.scale - 1) {
        flush();
        setBand(target.cellRow, target.fontRow);
    }
}

namespace {

// The counts of each run of scale bytes from b into sums, columns cells of width font pixels
// a pitch apart; a scale known at compile time unrolls the run.
template <std::uint32_t fixedScale>
void sumRuns(const std::uint8_t* bytes, std::uint32_t pitch, unsigned columns, unsigned width,
             std::uint32_t scale, const ByteClasses& classes, std::uint64_t* sums) {
    // 0 stands for a scale without its own instance, which is then read at run time.
    const std::uint32_t n = fixedScale != 0 ? fixedScale : scale;
    for (unsigned column = 0; column < columns; ++column) {
        const std::uint8_t* b = bytes + column * pitch;
        for (unsigned x = 0; x < width; ++x, b += n) {
            std::uint64_t sum = 0;
            for (std::uint32_t k = 0; k < n; ++k)
                sum += classes.counted[b[k]];
            *sums++ = sum;
        }
    }
}

} // namespace

void CellReading::sumRow(const std::uint8_t* bytes, const ByteClasses& classes) {
    const std::uint8_t* first = bytes + grid_.left;
    // Takes whichever instance of sumRuns fits the scale and gives it the same arguments. The row
    // must reach the end of the last cell, as nothing here checks its width.
    auto sum = [&](auto runs) {
        runs(first, grid_.pitchX, grid_.columns, grid_.cellWidth, grid_.scale, classes,
             rowSums_.data());
    };
    switch (grid_.scale) {
    case 1:
        return sum(sumRuns<1>);
    case 2:
        return sum(sumRuns<2>);
    case 3:
        return sum(sumRuns<3>);
    case 4:
        return sum(sumRuns<4>);
    case 8:
        return sum(sumRuns<8>);
    default:
        return sum(sumRuns<0>);
    }
}

// Adds the sums of the pending rows to the counts, multiplied by the number of rows: a run with 3
// dark pixels, pending for 4 rows, adds 12. With nothing pending it does nothing, so callers need
// not check.
void CellReading::flush() {
    if (pendingRows_ == 0)
        return;
    constexpr std::uint64_t mask = (std::uint64_t{1} << countField) - 1;
    const Target& t = pending_;
    const std::uint64_t n = pendingRows_;
    pendingRows_ = 0;
    std::uint32_t* dark = dark_.counts.data() + t.base;
    std::uint32_t* opaque = countOpacity_ ? opaque_.counts.data() + t.base : nullptr;
    const std::uint64_t* sums = rowSums_.data();
    if (t.band)
        for (std::size_t slot = 0; slot < rowSlots_; ++slot) {
            dark[slot] += static_cast<std::uint32_t>((sums[slot] & mask) * n);
            if (opaque)
                opaque[slot] += static_cast<std::uint32_t>((sums[slot] >> countField & mask) * n);
        }
    if (!t.area)
        return;
    std::uint32_t* missing = missingCounts_.data() + t.cellRow * grid_.columns;
    for (unsigned column = 0; column < grid_.columns; ++column, sums += grid_.cellWidth) {
        std::uint64_t missed = 0;
        // Missing pixels are the top field, so the shift alone isolates them. They are counted by
        // cell, not by font pixel.
        for (unsigned x = 0; x < grid_.cellWidth; ++x)
            missed += sums[x] >> 2 * countField;
        missing[column] += static_cast<std::uint32_t>(missed * n);
    }
}

void CellReading::addPixels(const PngRowPlace& place, const std::uint8_t* bytes,
                            const ByteClasses& classes, const Target& t) {
    constexpr std::uint64_t mask = (std::uint64_t{1} << countField) - 1;
    std::uint32_t* dark = dark_.counts.data() + t.base;
    std::uint32_t* opaque = countOpacity_ ? opaque_.counts.data() + t.base : nullptr;
    std::uint32_t* missing = t.area ? missingCounts_.data() + t.cellRow * grid_.columns : nullptr;
    for (std::uint32_t i = 0; i < place.count; ++i) {
        std::uint32_t x = place.x0 + i * place.dx;
        std::int32_t slot = slotOfX_[x];
        // Columns in margins and gaps belong to no font pixel; past this check cellOfX_ is valid
        // as well.
        if (slot < 0)
            continue;
        std::uint64_t counted = classes.counted[bytes[i]];
        if (t.band) {
            dark[slot] += static_cast<std::uint32_t>(counted & mask);
            if (opaque)
                opaque[slot] += static_cast<std::uint32_t>(counted >> countField & mask);
        }
        if (missing)
            missing[cellOfX_[x]] += static_cast<std::uint32_t>(counted >> 2 * countField);
    }
}

// Must run once for each font row, after all its pixels are counted, since it clears the counts
// and only ever adds bits to the bitmap.
void CellReading::setBand(unsigned cellRow, unsigned fontRow) {
    std::size_t base =
        interlaced_ ? (std::size_t{cellRow} * grid_.cellHeight + fontRow) * rowSlots_ : 0;
    const std::uint64_t square = std::uint64_t{grid_.scale} * grid_.scale;
    // The ink of a count, square - count inverted: (count ^ flip) + add, without a branch.
    const std::uint64_t flip = invert_ ? ~std::uint64_t{0} : 0, add = invert_ ? square + 1 : 0;
    for (Rule* rule : {&dark_, &opaque_}) {
        if (rule == &opaque_ && !countOpacity_)
            break;
        std::uint32_t* counts = rule->counts.data() + base;
        for (unsigned column = 0; column < grid_.columns; ++column, counts += grid_.cellWidth) {
            unsigned cell = cellRow * grid_.columns + column;
            // A cell past the codes has no bitmap: its row goes to a scratch row.
            std::uint8_t* row =
                cell < codeCells_ ? rule->bits.data() +
                                        (std::size_t{cell} * grid_.cellHeight + fontRow) * rowBytes_
                                  : pastRow_.data();
            bool mixed = false, inked = false;
            for (unsigned x = 0; x < grid_.cellWidth; ++x) {
                std::uint64_t ink = (counts[x] ^ flip) + add;
                // The next font row uses the same places when the image is not interlaced.
                counts[x] = 0;
                // One unsigned comparison covers both ends: no ink wraps to the largest number and
                // fails, and 16 of 16 gives 15 < 15 and fails, while 1 to 15 pass. At scale 1
                // nothing is mixed.
                mixed |= ink - 1 < square - 1; // neither none nor all of the square
                // More than half is needed: a tie, 8 of 16, leaves the font pixel unset, inverted
                // or not.
                bool set = 2 * ink > square;
                inked |= set;
                row[x / 8] |= static_cast<std::uint8_t>(unsigned{set} << (7 - x % 8));
            }
            rule->mixed[cell] |= mixed;
            rule->inked[cell] |= inked;
        }
    }
}

// Without interlacing add has already set the bands, and only rows still pending, such as those of
// an area below the band, remain. Call it once: setBand leaves counts of 0, which an inverted
// reading would take as full ink the second time.
void CellReading::finish() {
    flush();
    if (!interlaced_)
        return;
    for (unsigned cellRow = 0; cellRow < grid_.rows; ++cellRow)
        for (unsigned fontRow = 0; fontRow < grid_.cellHeight; ++fontRow)
            setBand(cellRow, fontRow);
}

const std::uint8_t* CellReading::bits(bool byOpacity, unsigned cell) const {
    const Rule& rule = byOpacity ? opaque_ : dark_;
    return rule.bits.data() + std::size_t{cell} * grid_.cellHeight * rowBytes_;
}

bool CellReading::mixed(bool byOpacity, unsigned cell) const {
    return (byOpacity ? opaque_ : dark_).mixed[cell] != 0;
}

bool CellReading::inked(bool byOpacity, unsigned cell) const {
    return (byOpacity ? opaque_ : dark_).inked[cell] != 0;
}

// The count must equal the whole area in image pixels: 8 font pixels at scale 2 and an
// ownCellHeight of 32 make 512. own is tested first because missingCounts_ is empty without it.
bool CellReading::missing(unsigned cell) const {
    return grid_.own && missingCounts_[cell] ==
                            std::uint64_t{grid_.cellWidth} * grid_.scale * grid_.ownCellHeight;
}

} // namespace fonttab
