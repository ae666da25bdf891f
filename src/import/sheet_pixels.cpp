#include "sheet_pixels.h"

#include <algorithm>

#include "glyph_bitmap.h"
#include "sheet/sheet.h"

namespace fonttab {

namespace {

constexpr std::uint32_t halfOpaque = 32768; // of 65535
constexpr std::uint32_t full = 65535;

// Rec. 709's weights, which give grey its own value.
std::uint32_t luminance(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    if (red == green && green == blue)
        return red;
    return (2126 * red + 7152 * green + 722 * blue + 5000) / 10000;
}

bool greyOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
            std::uint8_t level) {
    std::uint32_t value = level * 257u;
    return alpha == full && red == value && green == value && blue == value;
}

std::uint8_t classFor(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                      std::uint32_t alpha, std::uint32_t lum, std::uint32_t darkLimit) {
    std::uint8_t c = 0;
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
            if (grey ? raw(0) == t[0] : raw(0) == t[0] && raw(1) == t[1] && raw(2) == t[2])
                alpha = 0;
        }
        std::uint32_t lum = luminance(red, green, blue);
        d.seen[lum >> 6] |= std::uint64_t{1} << (lum & 63);
        d.translucent = d.translucent || alpha != full;
        classes[i] = classFor(red, green, blue, alpha, lum, d.darkLimit);
    }
}

} // namespace

PixelClasses::PixelClasses(const PngHeader& header, std::uint32_t darkLimit)
    : header_(header), darkLimit_(darkLimit),
      indexed_(header.colour == PngColour::palette ||
               (header.colour == PngColour::grey && header.bitDepth <= 8)),
      seenLuminance_((fullLuminance + 1) / 64) {
    if (!indexed_)
        return;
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
            red = green = blue = v * full / (values - 1);
            if (header.transparent && v == (*header.transparent)[0])
                alpha = 0;
        }
        luminanceOfIndex_[v] = luminance(red, green, blue);
        alphaBelowFull_[v] = alpha != full;
        classOfIndex_[v] = classFor(red, green, blue, alpha, luminanceOfIndex_[v], darkLimit);
    }
}

void PixelClasses::classify(const std::uint8_t* row, std::uint32_t count, std::uint8_t* classes) {
    if (indexed_) {
        for (std::uint32_t i = 0; i < count; ++i) {
            classes[i] = classOfIndex_[row[i]];
            seenIndex_[row[i]] = true;
        }
        return;
    }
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
}

// The indexes seen count as their colours.
void PixelClasses::foldIndexes() {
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
    for (std::uint32_t lum = (low + 1) / 2; 2 * lum < high && lum <= fullLuminance; ++lum)
        if (seenLuminance_[lum >> 6] >> (lum & 63) & 1)
            return true;
    return false;
}

CellReading::CellReading(const CellGrid& grid, std::uint32_t width, bool interlaced, bool invert)
    : grid_(grid), interlaced_(interlaced), invert_(invert),
      codeCells_(std::min(grid.cells(), tableCodes - grid.first)),
      rowSlots_(std::size_t{grid.columns} * grid.cellWidth), rowBytes_(rowBytes(grid.cellWidth)),
      slotOfX_(width, -1), cellOfX_(width, -1) {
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
        for (unsigned k = 0; k <= grid.columns; ++k)
            lineAtX_[grid.left - 1 + k * grid.pitchX] = true;
        missingCounts_.assign(grid.cells(), 0);
    }
    for (Rule* rule : {&dark_, &opaque_}) {
        rule->counts.assign(heldCounts(grid, interlaced), 0);
        rule->bits.assign(std::size_t{codeCells_} * grid.cellHeight * rowBytes_, 0);
        rule->mixed.assign(grid.cells(), false);
        rule->inked.assign(grid.cells(), false);
    }
}

std::uint64_t CellReading::heldCounts(const CellGrid& grid, bool interlaced) {
    std::uint64_t row = std::uint64_t{grid.columns} * grid.cellWidth;
    return interlaced ? row * grid.rows * grid.cellHeight : row;
}

void CellReading::addOwnGrid(const PngRowPlace& place, const std::uint8_t* classes) {
    std::uint32_t gridLeft = grid_.left - 1, gridTop = grid_.top - 1;
    std::uint32_t gridRight = gridLeft + grid_.columns * grid_.pitchX;
    std::uint32_t gridBottom = gridTop + grid_.rows * grid_.pitchY;
    if (place.y < gridTop || place.y > gridBottom)
        return;
    bool lineRow = (place.y - gridTop) % grid_.pitchY == 0;
    for (std::uint32_t i = 0; i < place.count; ++i) {
        std::uint32_t x = place.x0 + i * place.dx;
        if (x >= gridLeft && x <= gridRight && (lineRow || lineAtX_[x]) &&
            !(classes[i] & pixelClass::grid))
            ++gridFaults_;
    }
}

void CellReading::add(const PngRowPlace& place, const std::uint8_t* classes) {
    if (grid_.own)
        addOwnGrid(place, classes);
    if (place.y < grid_.top)
        return;
    std::uint32_t cellRow = (place.y - grid_.top) / grid_.pitchY;
    std::uint32_t inCell = (place.y - grid_.top) % grid_.pitchY;
    if (cellRow >= grid_.rows)
        return;
    bool band = inCell < grid_.cellHeight * grid_.scale;
    bool area = grid_.own && inCell < grid_.ownCellHeight;
    if (!band && !area)
        return;
    std::uint32_t fontRow = inCell / grid_.scale;
    std::size_t base =
        interlaced_ && band ? (std::size_t{cellRow} * grid_.cellHeight + fontRow) * rowSlots_ : 0;
    std::uint32_t* dark = dark_.counts.data() + base;
    std::uint32_t* opaque = opaque_.counts.data() + base;
    std::uint32_t* missing = grid_.own ? missingCounts_.data() + cellRow * grid_.columns : nullptr;
    if (place.x0 == 0 && place.dx == 1) {
        // A whole row: each cell's pixels in a run.
        for (unsigned column = 0; column < grid_.columns; ++column) {
            const std::uint8_t* c = classes + grid_.left + column * grid_.pitchX;
            std::size_t slot = std::size_t{column} * grid_.cellWidth;
            std::uint32_t missed = 0;
            for (unsigned x = 0; x < grid_.cellWidth; ++x, ++slot) {
                std::uint32_t d = 0, o = 0;
                for (std::uint32_t k = 0; k < grid_.scale; ++k, ++c) {
                    d += *c & pixelClass::dark;
                    o += *c >> 1 & 1;
                    missed += *c >> 2 & 1;
                }
                if (band) {
                    dark[slot] += d;
                    opaque[slot] += o;
                }
            }
            if (missing)
                missing[column] += missed;
        }
    } else {
        for (std::uint32_t i = 0; i < place.count; ++i) {
            std::uint32_t x = place.x0 + i * place.dx;
            std::int32_t slot = slotOfX_[x];
            if (slot < 0)
                continue;
            std::uint8_t c = classes[i];
            if (band) {
                dark[slot] += c & pixelClass::dark;
                opaque[slot] += c >> 1 & 1;
            }
            if (missing)
                missing[cellOfX_[x]] += c >> 2 & 1;
        }
    }
    if (band && !interlaced_ && inCell % grid_.scale == grid_.scale - 1)
        setBand(cellRow, fontRow);
}

void CellReading::setPixel(Rule& rule, std::uint32_t count, unsigned cell, unsigned x, unsigned y) {
    std::uint64_t square = std::uint64_t{grid_.scale} * grid_.scale;
    std::uint64_t ink = invert_ ? square - count : count;
    if (ink != 0 && ink != square)
        rule.mixed[cell] = true;
    if (2 * ink <= square)
        return;
    rule.inked[cell] = true;
    if (cell < codeCells_)
        rule.bits[(std::size_t{cell} * grid_.cellHeight + y) * rowBytes_ + x / 8] |=
            static_cast<std::uint8_t>(0x80u >> (x % 8));
}

void CellReading::setBand(unsigned cellRow, unsigned fontRow) {
    std::size_t base =
        interlaced_ ? (std::size_t{cellRow} * grid_.cellHeight + fontRow) * rowSlots_ : 0;
    for (unsigned column = 0; column < grid_.columns; ++column)
        for (unsigned x = 0; x < grid_.cellWidth; ++x) {
            std::size_t slot = base + std::size_t{column} * grid_.cellWidth + x;
            unsigned cell = cellRow * grid_.columns + column;
            for (Rule* rule : {&dark_, &opaque_}) {
                setPixel(*rule, rule->counts[slot], cell, x, fontRow);
                rule->counts[slot] = 0;
            }
        }
}

void CellReading::finish() {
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
    return (byOpacity ? opaque_ : dark_).mixed[cell];
}

bool CellReading::inked(bool byOpacity, unsigned cell) const {
    return (byOpacity ? opaque_ : dark_).inked[cell];
}

bool CellReading::missing(unsigned cell) const {
    return grid_.own && missingCounts_[cell] ==
                            std::uint64_t{grid_.cellWidth} * grid_.scale * grid_.ownCellHeight;
}

} // namespace fonttab
