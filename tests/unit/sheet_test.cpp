/*
 * Checks the sheet drawing from the glyphs read to the pixels drawn. Descriptions held in memory
 * go through readDescription into DescriptionGlyphs, and sheetLayout's numbers are compared with a
 * table and with the size limit. Whole sheets are then drawn row by row into a Picture and
 * compared with pixels worked out here a second way: one test covers the grid and its cells,
 * another the margins with their labels. The last test covers the escapes in a line of text. The
 * tests share constant tables and helpers but no changing state, so their order does not matter.
 */
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "font_table.h"
#include "sheet/label_font.h"
#include "test_stream.h"

namespace {

using fonttab::DescriptionGlyphs;
using fonttab::SheetLayout;
namespace shade = fonttab::shade;

// A description and what should be held once it has been read, including what a rejected one
// leaves behind.
struct GlyphsCase {
    const char* what;
    std::string description;
    bool ok;
    std::uint8_t pixelHeight;
    std::set<int> present;
    int code;                   // a code whose rows are checked
    std::vector<unsigned> rows; // its first rows
};

const GlyphsCase glyphsCases[] = {
    {"glyphs with a gap between their codes",
     "2\nA\n#......\n......#\nC\n.#.....\n#######\n",
     true,
     2,
     {'A', 'C'},
     'C',
     {0x2, 0x7f}},
    {"the input ends inside a block: its other rows stay clear",
     "3\nA\n#######\n",
     true,
     3,
     {'A'},
     'A',
     {0x7f, 0, 0}},
    {"a block cut before its first row is a present, blank glyph",
     "3\nA\n",
     true,
     3,
     {'A'},
     'A',
     {0, 0, 0}},
    {"each block's rows start at its first row",
     "2\nA\n#######\n#######\nB\n#......\n",
     true,
     2,
     {'A', 'B'},
     'B',
     {0x1, 0}},
    {"the largest code, in pixels and digits", "1\n\x7f\n1.1.1.1\n", true, 1, {0x7f}, 0x7f, {0x55}},
    {"a height line alone has no glyph", "8\n", true, 8, {}, 0, {}},
    {"an empty input has no height", "", true, 0, {}, 0, {}},
    {"a rejected description fails as it does in fonttab", "2\nA\n###\n", false, 2, {'A'}, 'A', {}},
};

TEST(DescriptionGlyphs, HoldWhatTheReadingReports) {
    for (const GlyphsCase& c : glyphsCases) {
        Stream s = openBytes(c.description);
        // A fresh object for each case, so that no glyph of an earlier one is left in it.
        auto glyphs = std::make_unique<DescriptionGlyphs>();
        // The capture keeps the rejected case's message out of the test's output. It has to be
        // ended before the next case, as GoogleTest allows one capture of stderr at a time.
        testing::internal::CaptureStderr();
        bool ok = fonttab::readDescription(s.get(), "mem", *glyphs);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(glyphs->pixelHeight, c.pixelHeight) << c.what;
        std::set<int> present;
        // Collecting all the codes finds a glyph that should not be there as well as one that is
        // missing.
        for (int code = 0; code < 128; ++code)
            if (glyphs->present[code])
                present.insert(code);
        EXPECT_EQ(present, c.present) << c.what;
        // Compares as many rows as the case lists, so an empty list checks none.
        std::vector<unsigned> rows(glyphs->rows[c.code], glyphs->rows[c.code] + c.rows.size());
        EXPECT_EQ(rows, c.rows) << c.what;
    }
}

// For height 8 at scale 4 the label scale is 2, half the scale but at least 1. A cell is 7 * 4 =
// 28 by 8 * 4 = 32, and never lower than a label's 8 * 2 = 16. The width is 64 + 16 * 29 + 1 + 4 =
// 533: the left margin, 16 cells each with a grid line, the closing line and the right margin.
struct LayoutCase {
    std::uint8_t pixelHeight;
    int scale;
    int labelScale;
    std::size_t cellWidth, cellHeight, gridLeft, gridTop, width, height;
    bool fits;
};

// Worked out by hand from the layout of the manual page.
const LayoutCase layoutCases[] = {
    {8, 4, 2, 28, 32, 64, 24, 533, 293, true},         // the README's sheet
    {8, 1, 1, 7, 8, 32, 12, 163, 87, true},            // the smallest scale
    {8, 32, 16, 224, 256, 512, 192, 4145, 2281, true}, // the largest
    {5, 3, 1, 21, 15, 32, 12, 387, 143, true},         // an odd scale
    {1, 1, 1, 7, 8, 32, 12, 163, 87, true},            // a cell as high as its label
    {0, 4, 2, 28, 16, 64, 24, 533, 165, true},         // no height line: drawn as 1
    {255, 7, 3, 49, 1785, 96, 36, 903, 14331, true},
    {254, 8, 4, 56, 2032, 128, 48, 1049, 16321, true}, // the highest sheet that fits
    {255, 8, 4, 56, 2040, 128, 48, 1049, 16385, false},
    {255, 32, 16, 224, 8160, 512, 192, 4145, 65513, false},
};

TEST(SheetLayout, FollowsTheDocumentedGeometryAndLimit) {
    for (const LayoutCase& c : layoutCases) {
        SheetLayout l = fonttab::sheetLayout(c.pixelHeight, c.scale);
        std::string what =
            "height " + std::to_string(c.pixelHeight) + " scale " + std::to_string(c.scale);
        EXPECT_EQ(l.scale, c.scale) << what;
        EXPECT_EQ(l.labelScale, c.labelScale) << what;
        EXPECT_EQ(l.cellWidth, c.cellWidth) << what;
        EXPECT_EQ(l.cellHeight, c.cellHeight) << what;
        EXPECT_EQ(l.gridLeft, c.gridLeft) << what;
        EXPECT_EQ(l.gridTop, c.gridTop) << what;
        EXPECT_EQ(l.width, c.width) << what;
        EXPECT_EQ(l.height, c.height) << what;
        EXPECT_EQ(fonttab::fitsSheetLimit(l), c.fits) << what;
    }
}

// The scale asked for is an upper bound: height 255 asked at 32 comes down to 7, since 8 gives
// 16385 rows of pixels, while 3 stays 3 although 7 would fit.
TEST(SheetLayout, LargestFittingScaleIsTheLargestThatFits) {
    struct {
        std::uint8_t pixelHeight;
        int scale, largest;
    } cases[] = {{255, 32, 7}, {255, 7, 7}, {255, 3, 3}, {254, 32, 8}, {128, 32, 15}, {8, 32, 32}};
    for (const auto& c : cases) {
        EXPECT_EQ(fonttab::largestFittingScale(c.pixelHeight, c.scale), c.largest)
            << int{c.pixelHeight} << " at " << c.scale;
    }
}

using Picture = std::vector<std::vector<std::uint8_t>>;

Picture draw(const DescriptionGlyphs& glyphs, const SheetLayout& l,
             const fonttab::LabelFont& labels) {
    // A pixel holds 99 until drawSheetRow writes it, so one left unwritten does not pass for a
    // blank one.
    Picture picture(l.height, std::vector<std::uint8_t>(l.width, 99));
    for (std::size_t y = 0; y < l.height; ++y)
        fonttab::drawSheetRow(glyphs, l, labels, y, picture[y].data());
    return picture;
}

// Glyphs whose rows differ from code to code and from row to row, some codes missing, one
// block cut short.
std::unique_ptr<DescriptionGlyphs> patternGlyphs(std::uint8_t pixelHeight) {
    auto glyphs = std::make_unique<DescriptionGlyphs>();
    glyphs->pixelHeight = pixelHeight;
    // Code 0 is left missing as well. 0x41 is named on its own because 65 is no multiple of 3.
    for (int code = 1; code < 128; ++code) {
        if (code % 3 == 0 || code == 0x41)
            continue;
        glyphs->present[code] = true;
        // 0x7f is the block cut short: its rows after the first are not filled.
        int rows = code == 0x7f ? 1 : pixelHeight;
        // The mask keeps the seven pixels of a row. Code 1 gets 5, 42, 79 and code 2 gets 10, 47,
        // 84, so a swapped row or code shows up.
        for (int r = 0; r < rows; ++r)
            glyphs->rows[code][r] = static_cast<std::uint8_t>((code * 5 + r * 37) & 0x7f);
    }
    return glyphs;
}

TEST(DrawSheetRow, DrawsEveryCellPixelAndGridLine) {
    struct {
        std::uint8_t pixelHeight;
        int scale;
    } cases[] = {{8, 4}, {8, 1}, {5, 3}, {1, 1}, {2, 32}, {16, 2}, {255, 1}};
    for (const auto& c : cases) {
        auto glyphs = patternGlyphs(c.pixelHeight);
        SheetLayout l = fonttab::sheetLayout(c.pixelHeight, c.scale);
        Picture p = draw(*glyphs, l, basic_8);
        std::string what =
            "height " + std::to_string(c.pixelHeight) + " scale " + std::to_string(c.scale);
        // Counts each wrong pixel but reports the first five of a case, which keeps a shifted
        // sheet from flooding the output.
        int wrong = 0;
        auto expect = [&](std::size_t x, std::size_t y, std::uint8_t want, int code) {
            if (p[y][x] != want && ++wrong <= 5)
                ADD_FAILURE() << what << ", code " << code << ": pixel " << x << "," << y << " is "
                              << int{p[y][x]} << ", not " << int{want};
        };
        for (int code = 0; code < 128; ++code) {
            // The corner where the cell's left and top grid lines cross. Neighbours share a line,
            // hence the step of one cell plus 1, and the loops below take in the lines on all four
            // sides.
            std::size_t x0 = l.gridLeft + (code % 16) * (l.cellWidth + 1);
            std::size_t y0 = l.gridTop + (code / 16) * (l.cellHeight + 1);
            for (std::size_t y = 0; y <= l.cellHeight + 1; ++y) {
                for (std::size_t x = 0; x <= l.cellWidth + 1; ++x) {
                    // Undoes the scaling: at scale 4, x from 1 to 4 is bit 0 and 5 is bit 1. At 0
                    // the unsigned subtraction wraps round, so the grid lines must be picked out
                    // before row or bit is used.
                    std::size_t row = (y - 1) / l.scale, bit = (x - 1) / l.scale;
                    // The order of the choices matters. A missing code fills its whole cell, even
                    // below the font's height. In a cell made higher to match its label, as with
                    // height 1 at scale 1, the rows past the glyph are paper.
                    std::uint8_t want;
                    if (x == 0 || y == 0 || x == l.cellWidth + 1 || y == l.cellHeight + 1)
                        want = shade::grid;
                    else if (!glyphs->present[code])
                        want = shade::missing;
                    else if (row >= c.pixelHeight)
                        want = shade::paper;
                    else
                        want = glyphs->rows[code][row] >> bit & 1 ? shade::ink : shade::paper;
                    expect(x0 + x, y0 + y, want, code);
                }
            }
        }
    }
}

TEST(DrawSheetRow, DrawsTheLabelsWithTheGivenFontAndNothingElseInTheMargins) {
    // In a label font whose every pixel is set, each label is a solid box.
    fonttab::LabelFont solid;
    std::memset(solid, 0x7f, sizeof solid);
    for (int scale : {1, 3, 4, 32}) {
        DescriptionGlyphs none;
        none.pixelHeight = 8;
        SheetLayout l = fonttab::sheetLayout(8, scale);
        Picture p = draw(none, l, solid);
        std::size_t s = static_cast<std::size_t>(l.labelScale);
        // Starts as all paper, so that a stray mark in a margin is an error too.
        Picture want(l.height, std::vector<std::uint8_t>(l.width, shade::paper));
        auto box = [&](std::size_t x0, std::size_t y0, std::size_t w) {
            for (std::size_t y = y0; y < y0 + 8 * s; ++y)
                for (std::size_t x = x0; x < x0 + w; ++x)
                    want[y][x] = shade::ink;
        };
        // A column's label is one character, centred over its cell. At scale 4 it is 14 pixels
        // wide in a cell of 28, so it starts 7 pixels in.
        for (std::size_t column = 0; column < 16; ++column)
            box(l.gridLeft + 1 + column * (l.cellWidth + 1) + (l.cellWidth - 7 * s) / 2, 2 * s,
                7 * s);
        // A row's label is four characters with no gap, a solid box 28 * s wide that ends 2 * s
        // before the grid.
        for (std::size_t row = 0; row < 8; ++row)
            box(2 * s, l.gridTop + 1 + row * (l.cellHeight + 1) + (l.cellHeight - 8 * s) / 2,
                4 * 7 * s);
        // The position of the last grid line itself, 528 at scale 4, so the margin begins one
        // pixel after it. The grid's inside is left out of the comparison, as want holds no lines
        // or cells.
        std::size_t gridRight = l.gridLeft + 16 * (l.cellWidth + 1);
        std::size_t gridBottom = l.gridTop + 8 * (l.cellHeight + 1);
        int wrong = 0;
        for (std::size_t y = 0; y < l.height; ++y)
            for (std::size_t x = 0; x < l.width; ++x)
                if ((x < l.gridLeft || x > gridRight || y < l.gridTop || y > gridBottom) &&
                    p[y][x] != want[y][x] && ++wrong <= 5)
                    ADD_FAILURE() << "scale " << scale << ": margin pixel " << x << "," << y
                                  << " is " << int{p[y][x]};
    }
}

TEST(TextCodes, ReadsTwoDigitEscapesAndKeepsEveryOtherByte) {
    const struct {
        const char* text;
        // A std::string, so that the NUL made by \x00 counts as one byte in the comparison.
        std::string codes;
    } cases[] = {
        {"Hi", "Hi"},
        {"\\x41\\x7f\\xFf", std::string("A\x7f\xff")},
        {"\\\\x41", "\\x41"},         // an escaped backslash, then plain text
        {"\\x4", "\\x4"},             // one digit at the end
        {"\\x4z", "\\x4z"},           // one digit, then no digit
        {"\\x+1\\x-1", "\\x+1\\x-1"}, // no sign is a digit
        {"\\x 1\\xg1", "\\x 1\\xg1"},
        {"\\x411", "A1"}, // two digits, not three
        {"\\x00", std::string(1, '\0')},
        {"\\q\\", "\\q\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonttab::textCodes(c.text), c.codes) << c.text;
}

} // namespace
