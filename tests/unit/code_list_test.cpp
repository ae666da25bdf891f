// The --codes list and the crop: which codes a list names and why one is refused; which
// rows and columns the crop drops, and what it keeps.
#include "import/code_list.h"
#include "import/crop.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include <string>
#include <vector>

namespace {

// The codes of a set in ascending order, whatever the order in which a list named them.
std::vector<unsigned> codesOf(const fonttab::CodeSet& set) {
    std::vector<unsigned> codes;
    for (unsigned code = 0; code < fonttab::tableCodes; ++code)
        if (set[code])
            codes.push_back(code);
    return codes;
}

// Both ends are included, as in a list's own ranges; the code passes through first to last in
// ascending order.
std::vector<unsigned> range(unsigned first, unsigned last) {
    std::vector<unsigned> codes;
    for (unsigned code = first; code <= last; ++code)
        codes.push_back(code);
    return codes;
}

// Covers numbers in three bases, single characters, ranges and blanks around items. 0101 is octal,
// 64 + 1 = 65, and so the same code as 0x41; a lone digit is read as a number, so 5 is code 5 and
// not the character '5'.
TEST(ParseCodeList, NamesCodesAndRangesInEveryForm) {
    const struct {
        const char* text;
        // Must ascend without duplicates, as codesOf gives them.
        std::vector<unsigned> codes;
    } cases[] = {
        {"0x20-0x7e", range(0x20, 0x7e)},
        {"0x20-0x7e,0x01-0x02",
         [] {
             std::vector<unsigned> c = range(0x20, 0x7e);
             // Put in front although the list names them last, because the set does not keep the
             // list's order.
             c.insert(c.begin(), {0x01, 0x02});
             return c;
         }()},
        {"A-Z", range('A', 'Z')},
        {" A , 0101 ,65 , 0X41-0x41 ", {0x41}}, // blanks; the same code in each base
        {"!--", range('!', '-')},               // '-' itself ends a range
        {"-", {'-'}},                           // and stands alone
        {"5,7-9", {5, 7, 8, 9}},                // digits are numbers
        {"0x7f,~", {0x7e, 0x7f}},               // the last code
        {"0x01-0x1f",                           // passing over the line ends
         [] {
             std::vector<unsigned> c = range(0x01, 0x1f);
             // The list starts at 0x01, so a code's index is one less than the code. The higher
             // one goes first: erasing 0x0a before it would shift 0x0d down to index 0x0b.
             c.erase(c.begin() + 0x0c); // 0x0d
             c.erase(c.begin() + 0x09); // 0x0a
             return c;
         }()},
        {"0x0a-0x0b,0x0c-0x0d", {0x0b, 0x0c}}, // a line end may end a range
    };
    for (const auto& c : cases) {
        fonttab::CodeSet set;
        fonttab::Failure error;
        EXPECT_TRUE(fonttab::parseCodeList(c.text, set, error)) << c.text << ": " << error.text;
        EXPECT_EQ(codesOf(set), c.codes) << c.text;
    }
}

// Each list breaks one rule, and the message must quote the item at fault, not the whole list, as
// '13' in "A,13".
TEST(ParseCodeList, SaysWhichItemIsWrongAndWhy) {
    // A code too large for an integer must be refused by its digits rather than wrap round into
    // the range. The bounds are checked before line ends, so 0x00-0x0a complains of 0x00. A range
    // of a line end alone is refused like the single code, while 0x0a-0x0b passes above, since it
    // leaves a code to keep.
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
        // A line end alone, as --map refuses it.
        {"0x0a", "in '0x0a': the code 0x0a is a line end, which no description can hold"},
        {"A,13", "in '13': the code 0x0d is a line end, which no description can hold"},
        {"0x0a-0x0a", "in '0x0a-0x0a': the code 0x0a is a line end, which no description can hold"},
        {"0x00-0x0a", "in '0x00-0x0a': the code 0x00 is not from 0x01 to 0x7f"},
    };
    for (const auto& [text, message] : cases) {
        fonttab::CodeSet set;
        fonttab::Failure error;
        EXPECT_FALSE(fonttab::parseCodeList(text, set, error)) << text;
        EXPECT_EQ(error.text, message) << text;
    }
}

// Three or more codes in a row are written as a run, two are named singly. A line end does not
// break a run, as no description can hold it: 0x0b, 0x0c and 0x0e read as 0x0b to 0x0e. Of the ten
// separate codes in the last case, eight are named and two counted.
TEST(CodeListText, NamesRunsOfCodesAcrossTheLineEnds) {
    const std::pair<const char*, const char*> cases[] = {
        {"9", "0x09"},
        {"A,B", "0x41 and 0x42"},
        {"A-C", "0x41 to 0x43"},
        {"0x01-0x7f", "0x01 to 0x7f"},
        {"0x09,0x0b", "0x09 and 0x0b"},
        {"0x0b-0x0c,0x0e", "0x0b to 0x0e"},
        {"1,3,5,7,9,0xb,0xe,0x10,0x12,0x14",
         "0x01, 0x03, 0x05, 0x07, 0x09, 0x0b, 0x0e, 0x10 and 2 more"},
    };
    for (const auto& [list, text] : cases) {
        fonttab::CodeSet set;
        fonttab::Failure error;
        ASSERT_TRUE(fonttab::parseCodeList(list, set, error)) << list << ": " << error.text;
        EXPECT_EQ(fonttab::codeListText(set), text) << list;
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
    // The offset is that of the box's bottom, counted upwards from the baseline. With an ascent of
    // 6, one row at cell row 2 gives 6 - 2 - 1 = 3, and row 5, just above the baseline, gives 0.
    // The font's ascent must therefore be set before this is called.
    g.yOffset = font.ascent - top - g.height;
    // One byte a row, with the single column in its high bit.
    for (bool set : rows)
        g.bits.push_back(set ? 0x80 : 0);
    return g;
}

// Each case gives the ink of a small font, the note that cropRows must return and the height it
// must leave.
TEST(CropRows, DropsTheRowsThatEveryGlyphLeavesBlankAndNoOther) {
    struct Drawn {
        unsigned code;
        std::int32_t top; // the cell row of its first row
        std::vector<bool> rows;
    };
    // In the case with ink outside the cell, the box starts at row -1, so its set rows fall on -1,
    // 2 and 8; of a cell of rows 0 to 7 only row 2 counts, which drops 2 above and 5 below.
    // Without any ink that counts, the row just above the baseline stays, row 5 for an ascent of
    // 6, so that the height never becomes 0; with an ascent of 0 that row would be -1, and row 0
    // stays instead.
    const struct {
        const char* what;
        std::vector<Drawn> glyphs;
        // Shared by all glyphs of the case. The cell's columns are 0 to 6, so 7 is the first one
        // outside.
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
            // The table holds the glyph's index, so the size is taken before the glyph is added.
            font.table[d.code] = font.glyphs.size();
            font.glyphs.push_back({d.code, column(font, d.top, d.rows, c.column), std::nullopt});
        }
        // This call crops the font in place, so the height can only be checked after it.
        EXPECT_EQ(fonttab::cropRows(font), c.note) << c.what;
        EXPECT_EQ(font.ascent + font.descent, c.height) << c.what;
    }
}

// The leftmost ink of all glyphs sets how far every glyph moves; what each case expects is the
// note and where the glyphs end up.
TEST(CropColumns, DropsTheColumnsAtTheLeftThatEveryGlyphLeavesBlankAndNoOther) {
    struct Drawn {
        unsigned code;
        std::int32_t column; // of its one column of ink, or of a blank glyph
        bool ink;
    };
    const struct {
        const char* what;
        std::vector<Drawn> glyphs;
        // Empty when nothing is dropped, unlike cropRows, which gives a note even then.
        std::optional<std::string> note;
        // In the order of glyphs. Blank glyphs and those of a line end's code do not set the
        // distance but are moved by it, so they may go below 0; an offset already at INT32_MIN
        // stays there instead of overflowing.
        std::vector<std::int32_t> columns; // each glyph's after the crop
    } cases[] = {
        {"ink from column 1",
         {{'A', 1, true}, {'B', 3, true}},
         "dropped 1 column at the left",
         {0, 2}},
        {"ink from column 2, and beyond the cell",
         {{'A', 2, true}, {'B', 9, true}},
         "dropped 2 columns at the left",
         {0, 7}},
        {"ink in column 0", {{'A', 0, true}, {'B', 3, true}}, std::nullopt, {0, 3}},
        {"ink left of the cell", {{'A', -1, true}, {'B', 3, true}}, std::nullopt, {-1, 3}},
        {"no ink at all", {{' ', 3, false}}, std::nullopt, {3}},
        {"a blank glyph does not count, and moves with the others",
         {{' ', 0, false}, {'A', 2, true}},
         "dropped 2 columns at the left",
         {-2, 0}},
        {"ink of a code that no description holds does not count",
         {{'\n', 0, true}, {'A', 4, true}},
         "dropped 4 columns at the left",
         {-4, 0}},
        {"a glyph at the far left moves no further than its offset goes",
         {{' ', INT32_MIN, false}, {'A', 1, true}},
         "dropped 1 column at the left",
         {INT32_MIN, 0}},
    };
    for (const auto& c : cases) {
        fonttab::BitmapFont font;
        font.ascent = 6;
        font.descent = 2;
        for (const Drawn& d : c.glyphs) {
            font.table[d.code] = font.glyphs.size();
            // A box of one row and one column, set or blank, so that a blank glyph still has an
            // offset to follow.
            font.glyphs.push_back({d.code, column(font, 0, {d.ink}, d.column), std::nullopt});
        }
        EXPECT_EQ(fonttab::cropColumns(font), c.note) << c.what;
        std::vector<std::int32_t> columns;
        for (const fonttab::Glyph& g : font.glyphs)
            columns.push_back(g.bitmap.xOffset);
        EXPECT_EQ(columns, c.columns) << c.what;
    }
}

} // namespace
