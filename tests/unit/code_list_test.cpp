// The --codes list and the crop: which codes a list names and why one is refused; which
// rows the crop drops, and what it keeps.
#include "import/code_list.h"
#include "import/crop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<unsigned> codesOf(const fonttab::CodeSet& set) {
    std::vector<unsigned> codes;
    for (unsigned code = 0; code < fonttab::tableCodes; ++code)
        if (set[code])
            codes.push_back(code);
    return codes;
}

std::vector<unsigned> range(unsigned first, unsigned last) {
    std::vector<unsigned> codes;
    for (unsigned code = first; code <= last; ++code)
        codes.push_back(code);
    return codes;
}

TEST(ParseCodeList, NamesCodesAndRangesInEveryForm) {
    const struct {
        const char* text;
        std::vector<unsigned> codes;
    } cases[] = {
        {"0x20-0x7e", range(0x20, 0x7e)},
        {"0x20-0x7e,0x01-0x02",
         [] {
             std::vector<unsigned> c = range(0x20, 0x7e);
             c.insert(c.begin(), {0x01, 0x02});
             return c;
         }()},
        {"A-Z", range('A', 'Z')},
        {" A , 0101 ,65 , 0X41-0x41 ", {0x41}}, // blanks; the same code in each base
        {"!--", range('!', '-')},               // '-' itself ends a range
        {"-", {'-'}},                           // and stands alone
        {"5,7-9", {5, 7, 8, 9}},                // digits are numbers
        {"0x7f,~", {0x7e, 0x7f}},               // the last code
        {"0x01-0x1f", range(0x01, 0x1f)},       // the line ends among them
    };
    for (const auto& c : cases) {
        fonttab::CodeSet set;
        std::string error;
        EXPECT_TRUE(fonttab::parseCodeList(c.text, set, error)) << c.text << ": " << error;
        EXPECT_EQ(codesOf(set), c.codes) << c.text;
    }
}

TEST(ParseCodeList, SaysWhichItemIsWrongAndWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "an empty item, where a code or a range such as 0x20-0x7e belongs"},
        {"A,", "an empty item, where a code or a range such as 0x20-0x7e belongs"},
        {"AB", "'AB' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)"},
        {"0x20-", "'0x20-' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)"},
        {"0x2g", "'0x2g' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)"},
        {"0", "in '0': the code 0 is not from 0x01 to 0x7f"},
        {"0x80", "in '0x80': the code 0x80 is not from 0x01 to 0x7f"},
        {"1-99999999999999999999999", "in '1-99999999999999999999999': the code "
                                      "99999999999999999999999 is not from 0x01 to 0x7f"},
        {"\xc2\xb0", "'\xc2\xb0' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)"},
        {"\x80", "'\\x80' is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)"},

        {"z-a", "in 'z-a': the range runs down from 0x7a to 0x61"},
    };
    for (const auto& [text, message] : cases) {
        fonttab::CodeSet set;
        std::string error;
        EXPECT_FALSE(fonttab::parseCodeList(text, set, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

// A glyph of one column whose set rows are those of rows, its box's top at the cell's row
// top (negative above the cell) and its column at column.
fonttab::GlyphBitmap column(const fonttab::BitmapFont& font, std::int32_t top,
                            const std::vector<bool>& rows, std::int32_t column = 0) {
    fonttab::GlyphBitmap g;
    g.width = 1;
    g.height = static_cast<std::int32_t>(rows.size());
    g.xOffset = column;
    g.yOffset = font.ascent - top - g.height;
    for (bool set : rows)
        g.bits.push_back(set ? 0x80 : 0);
    return g;
}

TEST(CropRows, DropsTheRowsThatEveryGlyphLeavesBlankAndNoOther) {
    struct Drawn {
        unsigned code;
        std::int32_t top; // the cell row of its first row
        std::vector<bool> rows;
    };
    const struct {
        const char* what;
        std::vector<Drawn> glyphs;
        std::int32_t column;
        std::int32_t ascent, descent, height; // the height after the crop
        const char* note;
    } cases[] = {
        {"ink in rows 2 to 4 of 8, apart",
         {{'A', 2, {1}}, {'B', 4, {1}}},
         0,
         6,
         2,
         3,
         "dropped 2 rows at the top and 3 at the bottom: height 8 -> 3"},
        {"one row at the top",
         {{'A', 1, {1, 1, 1, 1, 1, 1, 1}}},
         0,
         6,
         2,
         7,
         "dropped 1 row at the top and 0 at the bottom: height 8 -> 7"},
        {"ink in every row",
         {{'A', 0, {1}}, {'B', 7, {1}}},
         0,
         6,
         2,
         8,
         "no row is blank in every glyph: the height stays 8"},
        {"ink above and below the cell, which the description drops, does not count",
         {{'A', -1, {1, 0, 0, 1, 0, 0, 0, 0, 0, 1}}},
         0,
         6,
         2,
         1,
         "dropped 2 rows at the top and 5 at the bottom: height 8 -> 1"},
        {"blank glyphs keep the row on the baseline",
         {{' ', 0, {0, 0, 0}}},
         0,
         6,
         2,
         1,
         "dropped 5 rows at the top and 2 at the bottom: height 8 -> 1"},
        {"ink of a code that no description holds does not count",
         {{'\n', 0, {1}}, {'A', 2, {1}}},
         0,
         6,
         2,
         1,
         "dropped 2 rows at the top and 5 at the bottom: height 8 -> 1"},
        {"ink outside the columns does not count",
         {{'A', 0, {1, 1, 1, 1, 1, 1, 1, 1}}},
         7,
         6,
         2,
         1,
         "dropped 5 rows at the top and 2 at the bottom: height 8 -> 1"},
        {"a baseline above the cell keeps the top row",
         {{' ', 0, {0}}},
         0,
         0,
         4,
         1,
         "dropped 0 rows at the top and 3 at the bottom: height 4 -> 1"},
    };
    for (const auto& c : cases) {
        fonttab::BitmapFont font;
        font.ascent = c.ascent;
        font.descent = c.descent;
        for (const Drawn& d : c.glyphs) {
            font.table[d.code] = font.glyphs.size();
            font.glyphs.push_back({d.code, column(font, d.top, d.rows, c.column), std::nullopt});
        }
        EXPECT_EQ(fonttab::cropRows(font), c.note) << c.what;
        EXPECT_EQ(font.ascent + font.descent, c.height) << c.what;
    }
}

} // namespace
