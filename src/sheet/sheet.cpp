#include "sheet.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "row_bits.h"

namespace fonttab {

namespace {

constexpr std::size_t columns = 16;
constexpr std::size_t cellRows = 8;
constexpr std::size_t glyphWidth = 7;  // of a glyph and of a label character
constexpr std::size_t labelHeight = 8; // rows of a label character
constexpr std::string_view columnLabels = "0123456789ABCDEF";
constexpr std::size_t rowLabelLength = 4; // "0x70"

// The margin around the sheet and the gap between the labels and the grid.
std::size_t padding(int labelScale) {
    return 2 * static_cast<std::size_t>(labelScale);
}

// Sets scale pixels in row from x for each set bit of the 7 in bits, the lowest leftmost.
void drawBits(std::uint8_t* row, std::size_t x, unsigned bits, std::size_t scale) {
    for (unsigned pixel = 0; pixel < glyphWidth; ++pixel)
        if (rowPixel(bits, pixel))
            std::memset(row + x + pixel * scale, shade::ink, scale);
}

// Draws the part of text that lies in row y, text having its top left corner at (x, top).
void drawLabel(std::uint8_t* row, const LabelFont& labels, std::string_view text, std::size_t x,
               std::size_t top, std::size_t y, int labelScale) {
    auto scale = static_cast<std::size_t>(labelScale);
    if (y < top || y >= top + labelHeight * scale)
        return;
    std::size_t labelRow = (y - top) / scale;
    for (char c : text) {
        drawBits(row, x, labels[static_cast<unsigned char>(c) & 0x7f][labelRow], scale);
        x += glyphWidth * scale;
    }
}

} // namespace

// Labels are drawn at half the glyphs' scale, which keeps a column label within its cell.
SheetLayout sheetLayout(std::uint8_t pixelHeight, int scale, std::size_t textLength,
                        bool textOnly) {
    SheetLayout l{};
    l.scale = scale;
    l.labelScale = std::max(1, scale / 2);
    auto glyphScale = static_cast<std::size_t>(scale);
    auto labelScale = static_cast<std::size_t>(l.labelScale);
    std::size_t rows = pixelHeight == 0 ? 1 : pixelHeight;
    std::size_t pad = padding(l.labelScale);
    l.cellWidth = glyphWidth * glyphScale;
    // A cell is never lower than its row's label, so that the labels never overlap.
    l.cellHeight = std::max(rows * glyphScale, labelHeight * labelScale);
    l.gridLeft = pad + rowLabelLength * glyphWidth * labelScale + pad;
    l.gridTop = pad + labelHeight * labelScale + pad;
    l.width = l.gridLeft + columns * (l.cellWidth + 1) + 1 + pad;
    l.height = l.gridTop + cellRows * (l.cellHeight + 1) + 1 + pad;
    l.grid = !textOnly;
    l.textLength = textLength;
    if (textLength == 0 && !textOnly)
        return l;
    // The line of text lies under the grid, aligned with it, or alone within the margin.
    l.textLeft = textOnly ? pad : l.gridLeft;
    l.textTop = textOnly ? pad : l.height;
    std::size_t right = l.textLeft + textLength * glyphWidth * glyphScale + pad;
    l.width = textOnly ? right : std::max(l.width, right);
    l.height = l.textTop + rows * glyphScale + pad;
    return l;
}

std::string textCodes(std::string_view text) {
    return unescapeText(text);
}

bool fitsSheetLimit(const SheetLayout& layout) {
    return layout.width <= maxSheetSide && layout.height <= maxSheetSide;
}

int largestFittingScale(std::uint8_t pixelHeight, int scale, std::size_t textLength,
                        bool textOnly) {
    for (; scale >= minScale; --scale)
        if (fitsSheetLimit(sheetLayout(pixelHeight, scale, textLength, textOnly)))
            return scale;
    return 0;
}

void drawSheetRow(const DescriptionGlyphs& glyphs, const SheetLayout& layout,
                  const LabelFont& labels, std::size_t y, std::uint8_t* row,
                  std::string_view text) {
    const std::size_t pitchX = layout.cellWidth + 1, pitchY = layout.cellHeight + 1;
    const auto scale = static_cast<std::size_t>(layout.scale);
    const auto labelScale = static_cast<std::size_t>(layout.labelScale);
    const std::size_t pad = padding(layout.labelScale);
    std::memset(row, shade::paper, layout.width);

    std::size_t textRows = glyphs.pixelHeight == 0 ? 1 : glyphs.pixelHeight;
    if (y >= layout.textTop && y < layout.textTop + textRows * scale &&
        (layout.textLength > 0 || !layout.grid)) {
        std::size_t glyphRow = (y - layout.textTop) / scale;
        for (std::size_t i = 0; i < text.size() && i < layout.textLength; ++i) {
            auto code = static_cast<unsigned char>(text[i]);
            std::size_t x = layout.textLeft + i * glyphWidth * scale;
            if (code >= sizeof glyphs.present || !glyphs.present[code])
                std::memset(row + x, shade::missing, glyphWidth * scale);
            else if (glyphRow < glyphs.pixelHeight)
                drawBits(row, x, glyphs.rows[code][glyphRow], scale);
        }
        return;
    }
    if (!layout.grid)
        return;

    for (std::size_t column = 0; column < columns; ++column) {
        std::size_t x = layout.gridLeft + 1 + column * pitchX +
                        (layout.cellWidth - glyphWidth * labelScale) / 2;
        drawLabel(row, labels, columnLabels.substr(column, 1), x, pad, y, layout.labelScale);
    }

    if (y < layout.gridTop || y > layout.gridTop + cellRows * pitchY)
        return;
    const std::size_t gridRight = layout.gridLeft + columns * pitchX;
    const std::size_t inGrid = y - layout.gridTop;
    if (inGrid % pitchY == 0) {
        std::memset(row + layout.gridLeft, shade::grid, gridRight - layout.gridLeft + 1);
        return;
    }
    const std::size_t cellRow = inGrid / pitchY;
    const std::size_t glyphRow = (inGrid % pitchY - 1) / scale; // at or past pixelHeight below
                                                                // the glyph of a low font
    char rowLabel[] = "0x00";
    rowLabel[2] = static_cast<char>('0' + cellRow);
    std::size_t labelTop =
        layout.gridTop + 1 + cellRow * pitchY + (layout.cellHeight - labelHeight * labelScale) / 2;
    drawLabel(row, labels, rowLabel, pad, labelTop, y, layout.labelScale);

    for (std::size_t column = 0; column < columns; ++column) {
        std::size_t x = layout.gridLeft + column * pitchX;
        row[x] = shade::grid;
        std::size_t code = cellRow * columns + column;
        if (!glyphs.present[code])
            std::memset(row + x + 1, shade::missing, layout.cellWidth);
        else if (glyphRow < glyphs.pixelHeight)
            drawBits(row, x + 1, glyphs.rows[code][glyphRow], scale);
    }
    row[gridRight] = shade::grid;
}

std::string sheetHint(std::uint8_t pixelHeight, int scale, std::size_t textLength) {
    return "rows " + std::to_string(pixelHeight) + " scale " + std::to_string(scale) + " text " +
           std::to_string(textLength);
}

bool readSheetHint(std::string_view text, unsigned& pixelHeight, int& scale,
                   std::size_t& textLength) {
    unsigned rows = 0;
    int scaleRead = 0;
    std::size_t length = 0;
    // Each word and number in turn; a number of leading zeros or a sign is not the writer's.
    auto number = [&text](std::string_view word, auto& value) {
        if (text.substr(0, word.size()) != word)
            return false;
        text.remove_prefix(word.size());
        if (text.empty() || text[0] < '0' || text[0] > '9')
            return false;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || (text[0] == '0' && end - text.data() > 1))
            return false;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        return true;
    };
    if (!number("rows ", rows) || !number(" scale ", scaleRead) || !number(" text ", length) ||
        !text.empty() || rows > 255)
        return false;
    pixelHeight = rows;
    scale = scaleRead;
    textLength = length;
    return true;
}

} // namespace fonttab
