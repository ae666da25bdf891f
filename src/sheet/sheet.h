// The glyph sheet: a picture of the 128 codes of a font description, 16 cells by 8, each
// glyph drawn pixel by pixel, with the codes as labels, drawn a row at a time.
#ifndef FONTTAB_SHEET_H
#define FONTTAB_SHEET_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "font_table.h"

namespace fonttab {

inline constexpr int minScale = 1;
inline constexpr int maxScale = 32;
inline constexpr int defaultScale = 4;
// Neither side of a sheet may be longer: the picture must stay a file that viewers open.
inline constexpr std::size_t maxSheetSide = 16384;

// The grey levels of the sheet's 8-bit pixels.
namespace shade {
inline constexpr std::uint8_t paper = 255;   // clear pixels, margins
inline constexpr std::uint8_t ink = 0;       // set pixels, labels
inline constexpr std::uint8_t grid = 128;    // the lines between cells
inline constexpr std::uint8_t missing = 200; // every pixel of a code without a glyph block
} // namespace shade

// A table of 128 glyphs of 8 rows as fonttab writes one, which the labels are drawn with.
using LabelFont = std::uint8_t[128][8];

// Where everything lies on a sheet, in pixels from its top left corner.
struct SheetLayout {
    int scale;              // a glyph pixel is scale by scale sheet pixels
    int labelScale;         // a label pixel is labelScale by labelScale
    std::size_t cellWidth;  // 7 glyph pixels
    std::size_t cellHeight; // the glyph's rows, and at least one label's height
    std::size_t gridLeft;   // the leftmost grid line
    std::size_t gridTop;    // the topmost grid line
    std::size_t width;
    std::size_t height;
    bool grid;              // the labels and the grid are drawn; false for a text alone
    std::size_t textLength; // codes in the line of text, 0 for none
    std::size_t textLeft;   // the line's top left corner
    std::size_t textTop;
};

// The layout of the sheet for glyphs of pixelHeight rows (0, no height line, is drawn as
// 1) at scale, which is minScale to maxScale; with textLength codes of text, a line of them
// under the grid, or alone with textOnly.
SheetLayout sheetLayout(std::uint8_t pixelHeight, int scale, std::size_t textLength = 0,
                        bool textOnly = false);

// The sheet is at most maxSheetSide pixels each way.
bool fitsSheetLimit(const SheetLayout& layout);

// The largest scale up to scale at which the sheet for pixelHeight, and its text, fits the
// limit; 0 when none does.
int largestFittingScale(std::uint8_t pixelHeight, int scale, std::size_t textLength = 0,
                        bool textOnly = false);

// The codes of a text to draw in the font: its bytes, with "\xHH" for the byte 0xHH and
// "\\" for a backslash; any other backslash stands for itself. fonttab-edit's preview reads its
// text by the same rule.
std::string textCodes(std::string_view text);

// Draws row y of the sheet of glyphs, and of its line of text, into row, which holds
// layout.width pixels. A code of the text without a glyph is drawn as on the grid.
void drawSheetRow(const DescriptionGlyphs& glyphs, const SheetLayout& layout,
                  const LabelFont& labels, std::size_t y, std::uint8_t* row,
                  std::string_view text = {});

// The keyword of the text chunk in which a sheet says what its pixels alone may not: the
// rows of its glyphs (a cell is never lower than a label, so a low font's cell does not
// give them), its scale and the codes of its line of text, as "rows 5 scale 1 text 0".
inline constexpr char sheetHintKeyword[] = "fonttab-sheet";

// The text of that chunk for a sheet of glyphs of pixelHeight rows at scale, with
// textLength codes of text.
std::string sheetHint(std::uint8_t pixelHeight, int scale, std::size_t textLength);

// Reads the text of that chunk; false, and nothing set, for text of any other form.
bool readSheetHint(std::string_view text, unsigned& pixelHeight, int& scale,
                   std::size_t& textLength);

} // namespace fonttab

#endif
