// The glyph bitmaps that every font reader produces and the description writer consumes.
#ifndef FONTTAB_GLYPH_BITMAP_H
#define FONTTAB_GLYPH_BITMAP_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fonttab {

// Codes that a font table has an entry for: 0x00 to 0x7f.
inline constexpr unsigned tableCodes = 128;

// One glyph: its bounding box and the pixels in it. The box's lower left corner lies
// xOffset pixels right of the glyph's origin and yOffset pixels above the baseline.
struct GlyphBitmap {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    // height rows, top row first, of rowBytes(width) bytes each; the leftmost pixel is the
    // most significant bit of a row's first byte, and bits beyond width are not pixels.
    std::vector<std::uint8_t> bits;
};

// Bytes that one row of a bitmap width pixels wide takes.
inline std::size_t rowBytes(std::int64_t width) {
    return static_cast<std::size_t>((width + 7) / 8);
}

// Whether pixel x of row y (0 is the top row) of glyph g is set.
inline bool pixelSet(const GlyphBitmap& g, std::size_t x, std::size_t y) {
    return g.bits[y * rowBytes(g.width) + x / 8] >> (7 - x % 8) & 1;
}

// A font as the readers deliver it: its rows above and below the baseline, whose sum is the
// height of every glyph block in a description, and its glyphs for the table's codes.
struct BitmapFont {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::array<std::optional<GlyphBitmap>, tableCodes> glyphs;
};

} // namespace fonttab

#endif
