// Where a PNG sheet's cells lie: fonttab-sheet's layouts found from the image's size and its
// text chunk, the grids that the options lay out and why a size is not one; the values of
// the layout's options; the colours that class a pixel as ink.
#include "import/png_decoder.h"
#include "import/sheet_grid.h"
#include "import/sheet_options.h"
#include "import/sheet_pixels.h"
#include "sheet/sheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every layout that fonttab-sheet draws, with and without a line of text, is found from its
// size alone, among a few candidates, with its rows; and from its text chunk alone as the
// one candidate, rows exact, also for a low font whose cell is the label's height.
TEST(OwnSheetGrids, FindEveryLayoutFromItsSize) {
    for (int scale = fonttab::minScale; scale <= fonttab::maxScale; ++scale)
        for (unsigned rows : {1u, 2u, 3u, 5u, 8u, 13u, 16u, 40u, 255u})
            for (std::size_t text : {std::size_t{0}, std::size_t{3}, std::size_t{90}}) {
                auto height = static_cast<std::uint8_t>(rows);
                fonttab::SheetLayout l = fonttab::sheetLayout(height, scale, text);
                if (!fonttab::fitsSheetLimit(l))
                    continue;
                auto w = static_cast<std::uint32_t>(l.width);
                auto h = static_cast<std::uint32_t>(l.height);
                std::string what = "scale " + std::to_string(scale) + ", rows " +
                                   std::to_string(rows) + ", text " + std::to_string(text);
                std::vector<fonttab::CellGrid> grids = fonttab::ownSheetGrids(w, h, {});
                EXPECT_LE(grids.size(), 4u) << what;
                bool found = false;
                for (const fonttab::CellGrid& g : grids)
                    found = found || (g.own && g.scale == static_cast<std::uint32_t>(scale) &&
                                      g.fewestRows <= rows && rows <= g.cellHeight &&
                                      g.top == l.gridTop + 1 && g.left == l.gridLeft + 1 &&
                                      g.ownCellHeight == l.cellHeight);
                EXPECT_TRUE(found) << what;
                std::string hint = fonttab::sheetHint(height, scale, text);
                grids = fonttab::ownSheetGrids(w, h, {"rows 1 scale 99 text 0", hint});
                ASSERT_EQ(grids.size(), 1u) << what;
                EXPECT_EQ(grids[0].cellHeight, rows) << what;
                EXPECT_EQ(grids[0].fewestRows, rows) << what;
            }
    // A low font at scale 1 without text: a cell of the labels' 8 rows, for 1 to 8 rows.
    fonttab::SheetLayout low = fonttab::sheetLayout(3, 1);
    std::vector<fonttab::CellGrid> grids = fonttab::ownSheetGrids(
        static_cast<std::uint32_t>(low.width), static_cast<std::uint32_t>(low.height), {});
    ASSERT_FALSE(grids.empty());
    EXPECT_EQ(grids[0].fewestRows, 1u);
    EXPECT_EQ(grids[0].cellHeight, 8u);
    // No layout is a size that none draws.
    EXPECT_TRUE(fonttab::ownSheetGrids(45, 27, {}).empty());
}

TEST(ReadSheetHint, ReadsOnlyTheWritersForm) {
    unsigned rows = 0;
    int scale = 0;
    std::size_t text = 0;
    EXPECT_TRUE(fonttab::readSheetHint("rows 5 scale 4 text 12", rows, scale, text));
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(scale, 4);
    EXPECT_EQ(text, 12u);
    for (const char* other :
         {"", "rows 5 scale 4", "rows 5 scale 4 text 12 ", "rows 05 scale 4 text 0",
          "rows -5 scale 4 text 0", "rows 5 scale -4 text 0", "rows 256 scale 4 text 0",
          "Rows 5 scale 4 text 0", "rows 5  scale 4 text 0"})
        EXPECT_FALSE(fonttab::readSheetHint(other, rows, scale, text)) << other;
    EXPECT_EQ(rows, 5u); // untouched by a refusal
}

fonttab::SheetOptions layout(unsigned w, unsigned h, unsigned scale, unsigned origin, unsigned gap,
                             unsigned columns = 0, unsigned first = 0x20) {
    fonttab::SheetOptions s;
    s.cellWidth = w;
    s.cellHeight = h;
    s.scale = scale;
    s.originX = s.originY = origin;
    s.gapX = s.gapY = gap;
    s.columns = columns;
    s.first = first;
    return s;
}

// The columns and rows that an image's size holds, a margin after the cells or not, and a
// margin that is a whole number of cells taken as a frame.
TEST(OptionGrid, FindsTheCellsThatMakeTheSize) {
    const struct {
        std::uint32_t width, height;
        fonttab::SheetOptions sheet;
        unsigned columns, rows;
    } cases[] = {
        {128, 48, layout(8, 8, 1, 0, 0), 16, 6},
        {512, 192, layout(8, 8, 4, 0, 0), 16, 6},
        {45, 27, layout(5, 6, 2, 1, 1), 4, 2}, // framed by grid lines
        {44, 26, layout(5, 6, 2, 1, 1), 4, 2}, // a margin before the cells alone
        {112, 24, layout(7, 8, 1, 0, 0, 16), 16, 3},
        {112, 32, layout(7, 8, 1, 0, 0, 0, 0x00), 16, 4},
    };
    for (const auto& c : cases) {
        fonttab::CellGrid g;
        std::string why;
        ASSERT_TRUE(fonttab::optionGrid(c.width, c.height, c.sheet, g, why)) << why;
        EXPECT_EQ(g.columns, c.columns) << c.width;
        EXPECT_EQ(g.rows, c.rows) << c.height;
        EXPECT_EQ(g.left, c.sheet.originX);
        EXPECT_EQ(g.pitchX, c.sheet.cellWidth * c.sheet.scale + c.sheet.gapX);
        EXPECT_FALSE(g.own);
    }
    // A margin of one cell's width on each side: the frame, not a column of cells.
    fonttab::CellGrid g;
    std::string why;
    ASSERT_TRUE(fonttab::optionGrid(48, 24, layout(8, 8, 1, 8, 0), g, why)) << why;
    EXPECT_EQ(g.columns, 4u);
    EXPECT_EQ(g.rows, 1u);
}

TEST(OptionGrid, SaysWhyASizeIsNotWholeCells) {
    const struct {
        std::uint32_t width, height;
        fonttab::SheetOptions sheet;
        const char* why;
    } cases[] = {
        {130, 64, layout(8, 8, 1, 0, 0),
         "the image is 130 x 64 pixels, not made of whole cells of 8 x 8 pixels: the nearest "
         "sizes that are: 128 x 64 and 136 x 64"},
        {130, 60, layout(8, 8, 1, 0, 0),
         "the image is 130 x 60 pixels, not made of whole cells of 8 x 8 pixels: the nearest "
         "sizes that are: 128 x 56, 128 x 64, 136 x 56 and 136 x 64"},
        {5, 8, layout(8, 8, 1, 0, 0),
         "the image is 5 x 8 pixels, not made of whole cells of 8 x 8 pixels: the nearest "
         "sizes that are: 8 x 8"},
        {130, 64, layout(8, 8, 1, 0, 0, 16),
         "the image is 130 x 64 pixels, not made of 16 columns of whole cells of 8 x 8 pixels: "
         "the nearest sizes that are: 128 x 64"},
        {128, 72, layout(8, 8, 1, 0, 0),
         "16 x 9 cells from 0x20 run to 0xaf, past the last code 0x7f: the codes from 0x20 fill "
         "6 rows of 16"},
        {1032, 8, layout(8, 8, 1, 0, 0), "a row of 129 cells holds more than the 128 codes"},
    };
    for (const auto& c : cases) {
        fonttab::CellGrid g;
        std::string why;
        EXPECT_FALSE(fonttab::optionGrid(c.width, c.height, c.sheet, g, why));
        EXPECT_EQ(why, c.why);
    }
}

TEST(SheetOptions, ReadPairsAndCodes) {
    unsigned a = 0, b = 0;
    EXPECT_TRUE(fonttab::parseDecimalPair("8x16", 'x', 1, 255, a, b));
    EXPECT_EQ(a, 8u);
    EXPECT_EQ(b, 16u);
    for (const char* bad : {"8", "x16", "8x", "0x16", "8x256", "8x16x2", "+8x16", " 8x16", "8,16"})
        EXPECT_FALSE(fonttab::parseDecimalPair(bad, 'x', 1, 255, a, b)) << bad;
    EXPECT_EQ(a, 8u); // untouched by a refusal
    unsigned code = 99;
    const struct {
        const char* text;
        unsigned code;
    } codes[] = {{"0x20", 0x20}, {"32", 32},     {"040", 32}, {"A", 'A'},
                 {"0", 0},       {"0x7f", 0x7f}, {" ", ' '}};
    for (const auto& c : codes) {
        EXPECT_TRUE(fonttab::parseSheetCode(c.text, code)) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    for (const char* bad : {"0x80", "128", "AB", "", "\x80", "-1"})
        EXPECT_FALSE(fonttab::parseSheetCode(bad, code)) << bad;
}

// A grey pixel is dark when it lies nearer the darkest colour seen than the lightest, not
// when it lies half way; an RGB colour by its luminance; and darkBetween tells whether a
// colour seen lies between two limits, which would class it both ways.
TEST(PixelClasses, ClassByLuminanceAndOpacity) {
    fonttab::PngHeader grey;
    grey.width = 4;
    grey.colour = fonttab::PngColour::grey;
    grey.bitDepth = 16;
    const std::uint8_t row[] = {0x00, 0x00, 0x7f, 0xff, 0x80, 0x00, 0xff, 0xff};
    std::uint8_t scratch[4];
    fonttab::PixelClasses classes(grey, fonttab::fullLuminance);
    const std::uint8_t* c = classes.take(row, 4, scratch);
    EXPECT_EQ(c[0] & fonttab::pixelClass::dark, fonttab::pixelClass::dark);
    EXPECT_EQ(c[1] & fonttab::pixelClass::dark, fonttab::pixelClass::dark); // 32767: nearer 0
    EXPECT_EQ(c[2] & fonttab::pixelClass::dark, 0);                         // 32768: nearer white
    EXPECT_EQ(c[3] & fonttab::pixelClass::dark, 0);
    EXPECT_EQ(c[0] & fonttab::pixelClass::opaque, fonttab::pixelClass::opaque);
    EXPECT_FALSE(classes.translucent());
    EXPECT_FALSE(classes.mayBeTranslucent());
    EXPECT_EQ(classes.darkest(), 0u);
    EXPECT_EQ(classes.lightest(), 65535u);
    EXPECT_TRUE(classes.darkBetween(65535, 65534));  // 32767 is dark by one alone
    EXPECT_FALSE(classes.darkBetween(65535, 65535)); // the same limit
    EXPECT_FALSE(classes.darkBetween(2, 65000));     // nothing seen from 1 to 32499

    fonttab::PngHeader rgba;
    rgba.width = 3;
    rgba.colour = fonttab::PngColour::rgba;
    rgba.bitDepth = 8;
    // Green is lighter than red at the same level; alpha 128 is half opaque, 127 not.
    const std::uint8_t pixels[] = {200, 0, 0, 128, 0, 200, 0, 127, 200, 200, 200, 255};
    fonttab::PixelClasses colours(rgba, fonttab::fullLuminance);
    c = colours.take(pixels, 3, scratch);
    EXPECT_EQ(c[0] & fonttab::pixelClass::dark, fonttab::pixelClass::dark);
    EXPECT_EQ(c[1] & fonttab::pixelClass::dark, 0);
    EXPECT_EQ(c[0] & fonttab::pixelClass::opaque, fonttab::pixelClass::opaque);
    EXPECT_EQ(c[1] & fonttab::pixelClass::opaque, 0);
    EXPECT_EQ(c[2] & fonttab::pixelClass::missing, fonttab::pixelClass::missing); // sheet's grey
    EXPECT_TRUE(colours.translucent());
    EXPECT_EQ(colours.darkest(), (2126u * 200 * 257 + 5000) / 10000);
}

} // namespace
