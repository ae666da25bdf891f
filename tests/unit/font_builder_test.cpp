// The rules that FontBuilder alone keeps for every reader: the height's range, the first
// glyph of each code and code point, the codes and code points wanted, and a listing's ink
// spans.
#include "import/font_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using fonttab::FontBuilder;

// The bound is on the sum, yet each part must also fit an int32_t: 256 and -1 make 255 and pass,
// while INT32_MAX + 1 and -INT32_MAX make 1 and are refused for the ascent. The last case makes 8
// with an ascent one below INT32_MIN.
TEST(FontBuilder, TakesAHeightOf1To255RowsAlone) {
    const struct {
        std::int64_t ascent, descent;
        bool fits;
    } cases[] = {
        {1, 0, true},
        {0, 1, true},
        {200, 55, true},
        {-5, 6, true},
        {0, 0, false},
        {200, 56, false},
        {-1, 0, false},
        {256, -1, true},
        {INT32_MIN, 0, false},
        {INT32_MAX, -INT32_MAX + 8, true},
        {std::int64_t{INT32_MAX} + 1, -std::int64_t{INT32_MAX}, false},
        {-std::int64_t{INT32_MAX} - 2, std::int64_t{INT32_MAX} + 10, false},
    };
    for (const auto& c : cases) {
        FontBuilder builder;
        EXPECT_EQ(builder.setHeight(c.ascent, c.descent), c.fits) << c.ascent << "+" << c.descent;
        fonttab::BitmapFont font = builder.take();
        // A refused height leaves both fields at 0, so no part of it reaches the font.
        EXPECT_EQ(std::pair(font.ascent, font.descent),
                  c.fits ? std::pair(static_cast<std::int32_t>(c.ascent),
                                     static_cast<std::int32_t>(c.descent))
                         : std::pair(0, 0))
            << c.ascent << "+" << c.descent;
    }
}

// One set pixel under a code of the test's own, which need not be the code given to add: it tells
// afterwards which glyphs the builder kept.
fonttab::Glyph glyph(std::uint32_t code) {
    return {code, {1, 1, 0, 0, {0x80}}, std::nullopt};
}

TEST(FontBuilder, GivesEachCodeAndWantedCodePointItsFirstGlyph) {
    FontBuilder builder(fonttab::KeptCodePoints{false, {0x2192}});
    ASSERT_TRUE(builder.setHeight(4, 0));
    // add returns the glyph's index in the font, or nothing when neither its code nor its code
    // point finds a place. U+0041 is kept without being listed, as code points below 0x80 are.
    EXPECT_EQ(builder.add(glyph(0), 0x41, 0x41), 0u);
    EXPECT_EQ(builder.add(glyph(1), 0x41, 0x41), std::nullopt) << "both taken: passed over";
    EXPECT_EQ(builder.add(glyph(2), 0x42, 0x41), 1u) << "the code is free, the code point not";
    EXPECT_EQ(builder.add(glyph(3), std::nullopt, 0xb0), std::nullopt) << "not wanted";
    EXPECT_EQ(builder.add(glyph(4), 0x80, std::nullopt), std::nullopt) << "beyond the table";
    EXPECT_EQ(builder.add(glyph(5), std::nullopt, 0x2192), 2u);
    builder.alsoAt(2, 0x43, 0x41); // 0x43 is free, U+0041 is not
    // Both places are taken by now, 0x43 by the call above and U+2192 by glyph 2: the earlier call
    // wins, not the lower index.
    builder.alsoAt(0, 0x43, 0x2192);
    fonttab::BitmapFont font = builder.take();
    std::vector<std::uint32_t> codes;
    for (const fonttab::Glyph& g : font.glyphs)
        codes.push_back(*g.code);
    // Glyphs passed over leave no gap, so 0, 2 and 5 sit at the indices 0, 1 and 2.
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, 2, 5}));
    EXPECT_EQ(font.table[0x41], 0u);
    EXPECT_EQ(font.table[0x42], 1u);
    EXPECT_EQ(font.table[0x43], 2u);
    std::vector<std::pair<char32_t, std::size_t>> codePoints;
    for (const fonttab::CodePoint& cp : font.codePoints)
        codePoints.push_back({cp.value, cp.glyph});
    EXPECT_EQ(codePoints, (std::vector<std::pair<char32_t, std::size_t>>{{0x41, 0}, {0x2192, 2}}));
    EXPECT_TRUE(font.givesCodePoints);
}

TEST(FontBuilder, NotesCodePointsThatItDoesNotKeep) {
    FontBuilder builder(fonttab::KeptCodePoints{false, {}});
    ASSERT_TRUE(builder.setHeight(4, 0));
    // The question itself leaves a mark: U+00B0 is refused, yet being asked about it makes the
    // font say that it gives code points.
    EXPECT_FALSE(builder.wants(std::nullopt, 0xb0));
    EXPECT_TRUE(builder.take().givesCodePoints);
    FontBuilder none;
    EXPECT_TRUE(none.wants(0x41, std::nullopt));
    EXPECT_FALSE(none.take().givesCodePoints);
}

TEST(FontBuilder, TakesOnlyTheCodesOfACodeListAndKeepsTheirCodePoints) {
    FontBuilder builder(fonttab::KeptCodePoints{false, {0xb0}});
    fonttab::CodeSet codes;
    codes.set(0x41);
    builder.takeCodes(codes);
    ASSERT_TRUE(builder.setHeight(4, 0));
    EXPECT_EQ(builder.add(glyph(0), 0x03, std::nullopt), std::nullopt) << "a code not listed";
    // Its code is not listed, so table[0x42] stays empty below; the code point alone keeps the
    // glyph.
    EXPECT_EQ(builder.add(glyph(1), 0x42, 0x42), 0u) << "a table code point, for a map";
    EXPECT_EQ(builder.add(glyph(2), 0x41, 0x41), 1u);
    FontBuilder other = builder.emptyCopy();
    EXPECT_FALSE(other.wants(0x03, std::nullopt)) << "a copy takes the same codes";
    fonttab::BitmapFont font = builder.take();
    EXPECT_FALSE(font.table[0x03]);
    EXPECT_FALSE(font.table[0x42]);
    EXPECT_EQ(font.table[0x41], 1u);
    ASSERT_EQ(font.codePoints.size(), 2u);
    // Code points stand in the order they were added, U+0042 before U+0041.
    EXPECT_EQ(font.codePoints[0].value, 0x42u);
}

TEST(FontBuilder, KeepsOnlyTheInkSpanForAListing) {
    FontBuilder builder({}, fonttab::Keep::inkSpans);
    ASSERT_TRUE(builder.setHeight(6, 2));
    // 9 by 2 pixels, 2 right of the origin and 1 above the baseline: rows 3 and 4 of the cell.
    ASSERT_TRUE(builder.add({std::nullopt, {9, 2, 2, 1, {0x40, 0x00, 0x00, 0x80}}, std::nullopt},
                            0x41, std::nullopt));
    fonttab::BitmapFont font = builder.take();
    const fonttab::Glyph& g = font.glyphs.at(0);
    EXPECT_TRUE(g.bitmap.bits.empty());
    // Clearing a vector leaves its capacity, so emptiness alone would not show that the memory is
    // released.
    EXPECT_EQ(g.bitmap.bits.capacity(), 0u) << "the memory of the bits is kept";
    ASSERT_TRUE(g.ink);
    // 0x40 sets pixel 1 of the first row, column 2 + 1 = 3; the 0x80 in the second byte of the
    // next row sets pixel 8, column 2 + 8 = 10.
    EXPECT_EQ(std::tie(g.ink->left, g.ink->right, g.ink->top, g.ink->bottom),
              std::make_tuple(3, 10, 3, 4));
}

} // namespace
