// The glyph bitmaps that every font reader produces and the description writer consumes.
#ifndef FONTTAB_GLYPH_BITMAP_H
#define FONTTAB_GLYPH_BITMAP_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table_codes.h"

namespace fonttab {

// Whether a font of ascent rows above the baseline and descent below has a height that a
// description holds.
inline bool heightFits(std::int64_t ascent, std::int64_t descent) {
    return ascent + descent >= 1 && ascent + descent <= maxFontHeight;
}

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

// Code points that Unicode has: U+0000 to U+10FFFF.
inline constexpr char32_t codePointLimit = 0x110000;

// The columns and rows of a description's cell that a glyph's set pixels span; columns
// count from the left, rows from the top of the ascent, and either may lie outside the cell.
// A glyph without set pixels spans INT64_MAX to INT64_MIN. code is the table code, where a
// message names one.
struct InkSpan {
    unsigned code = 0;
    std::int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
};

// One glyph of a font: its code in the font's own encoding, where the font has one, and its
// bitmap; for a listing, which shows no pixels, the span of its ink in place of the bitmap's
// bits.
struct Glyph {
    std::optional<std::uint32_t> code;
    GlyphBitmap bitmap;
    std::optional<InkSpan> ink;
};

// A Unicode code point that a font gives, and the index in BitmapFont::glyphs of its glyph.
struct CodePoint {
    char32_t value = 0;
    std::size_t glyph = 0;
};

// Where a font comes from, as it says it: the pixels per em that it was taken at, where it
// knows them, and what it states of its copyright and licence, each statement as it gives it.
struct FontSource {
    std::optional<unsigned> pixels;
    std::vector<std::string> notices;
};

// A font as a FontBuilder (import/font_builder.h) fills it: its rows above and below the baseline,
// whose sum is the height of every glyph block in a description; the glyphs that some code or kept
// code point takes, in the font's order; the kept code points, each once, with the first glyph that
// the font gives it; whether the font gives code points at all, kept or not; and the glyph that
// each table code takes, by the reader's rule or a map's.
struct BitmapFont {
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::vector<Glyph> glyphs;
    std::vector<CodePoint> codePoints;
    bool givesCodePoints = false;
    std::array<std::optional<std::size_t>, tableCodes> table;
    // Where it comes from, for a font that a reader of a font format read; a table, itself
    // made of a description, keeps nothing of that.
    std::optional<FontSource> source;
    // The glyph that the font's source ends inside, as a table of a description whose file
    // ends inside its last glyph block lacks that entry's last rows: a description that ends
    // with it ends with its bitmap's last row.
    std::optional<std::size_t> cutShort;
    // What the reader noticed that the import says as notes when it succeeds, such as a
    // sheet's cell read by majority.
    std::vector<std::string> notes;
};

// The code points whose glyphs a FontBuilder keeps: every one, for a listing, or those below
// tableCodes and those of only (sorted), for an import, which needs no others.
struct KeptCodePoints {
    bool all = true;
    std::vector<char32_t> only;
};

inline bool keeps(const KeptCodePoints& keep, char32_t cp) {
    return keep.all || cp < tableCodes ||
           std::binary_search(keep.only.begin(), keep.only.end(), cp);
}

// The glyph that table code takes in font, or nullptr.
inline const GlyphBitmap* tableGlyph(const BitmapFont& font, unsigned code) {
    return font.table[code] ? &font.glyphs[*font.table[code]].bitmap : nullptr;
}

} // namespace fonttab

#endif
