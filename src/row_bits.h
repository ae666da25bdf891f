// A glyph row as a font table holds it: one byte, whose bit k is the pixel in column k,
// counted from the left; bit 0 is the leftmost pixel.
#ifndef FONTTAB_ROW_BITS_H
#define FONTTAB_ROW_BITS_H

#include <cstdint>

namespace fonttab {

// Whether the pixel in column of row is set.
constexpr bool rowPixel(unsigned row, unsigned column) {
    return row >> column & 1;
}

// The bit of row that holds the pixel in column.
constexpr unsigned pixelBit(unsigned column) {
    return 1u << column;
}

// The 8 pixels of row as a glyph bitmap holds a row's first byte, its leftmost pixel in the
// most significant bit.
constexpr std::uint8_t bitmapByte(unsigned row) {
    unsigned byte = 0;
    for (unsigned column = 0; column < 8; ++column)
        if (rowPixel(row, column))
            byte |= 0x80u >> column;
    return static_cast<std::uint8_t>(byte);
}

} // namespace fonttab

#endif
