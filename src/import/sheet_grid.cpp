#include "sheet_grid.h"

#include <algorithm>
#include <optional>

#include "description_writer.h"
#include "import_text.h"
#include "sheet/sheet.h"

namespace fonttab {

namespace {

constexpr unsigned ownColumns = 16;
constexpr unsigned ownRows = 8;
constexpr unsigned lastCode = tableCodes - 1;

// The grid of fonttab-sheet's layout for glyphs of fewest to most rows, which all draw it.
CellGrid ownGrid(const SheetLayout& layout, unsigned fewest, unsigned most) {
    CellGrid g;
    g.own = true;
    g.left = static_cast<std::uint32_t>(layout.gridLeft + 1);
    g.top = static_cast<std::uint32_t>(layout.gridTop + 1);
    g.pitchX = static_cast<std::uint32_t>(layout.cellWidth + 1);
    g.pitchY = static_cast<std::uint32_t>(layout.cellHeight + 1);
    g.scale = static_cast<std::uint32_t>(layout.scale);
    g.columns = ownColumns;
    g.rows = ownRows;
    g.cellWidth = static_cast<unsigned>(cellWidth);
    g.cellHeight = most;
    g.first = 0;
    g.ownCellHeight = static_cast<std::uint32_t>(layout.cellHeight);
    g.fewestRows = fewest;
    return g;
}

bool sized(const SheetLayout& layout, std::uint32_t width, std::uint32_t height) {
    return layout.width == width && layout.height == height;
}

// The layout of glyphs of rows at scale with a line of text that is width by height
// pixels, if there is one: a text no wider than the grid leaves the grid's width, a longer
// one sets the width.
std::optional<SheetLayout> withText(unsigned rows, int scale, std::uint32_t width,
                                    std::uint32_t height) {
    auto pixelHeight = static_cast<std::uint8_t>(rows);
    SheetLayout shortest = sheetLayout(pixelHeight, scale, 1);
    if (shortest.height != height || width < shortest.width)
        return std::nullopt;
    if (shortest.width == width)
        return shortest;
    std::size_t length =
        (width - shortest.textLeft) / (cellWidth * static_cast<std::size_t>(scale));
    SheetLayout layout = sheetLayout(pixelHeight, scale, length);
    if (!sized(layout, width, height))
        return std::nullopt;
    return layout;
}

} // namespace

std::vector<CellGrid> ownSheetGrids(std::uint32_t width, std::uint32_t height,
                                    const std::vector<std::string_view>& hints) {
    for (std::string_view hint : hints) {
        unsigned rows = 0;
        int scale = 0;
        std::size_t length = 0;
        if (!readSheetHint(hint, rows, scale, length) || rows == 0 || scale < minScale ||
            scale > maxScale)
            continue;
        if (sized(sheetLayout(static_cast<std::uint8_t>(rows), scale, length), width, height))
            return {ownGrid(sheetLayout(static_cast<std::uint8_t>(rows), scale), rows, rows)};
    }
    std::vector<CellGrid> grids;
    for (int scale = minScale; scale <= maxScale; ++scale) {
        // The grid's width, which no row changes, or a longer text's: its margin, whole
        // characters and the margin again.
        SheetLayout grid = sheetLayout(1, scale, 1);
        std::size_t margins = grid.textLeft + 2 * static_cast<std::size_t>(grid.labelScale);
        if (width < grid.width ||
            (width > grid.width && (width - margins) % (cellWidth * scale) != 0))
            continue;
        // Without text, a low font's rows all draw the same cell, the label's height.
        unsigned fewest = 0, most = 0;
        for (unsigned rows = 1; rows <= maxFontHeight; ++rows)
            if (sized(sheetLayout(static_cast<std::uint8_t>(rows), scale), width, height)) {
                fewest = fewest == 0 ? rows : fewest;
                most = rows;
            }
        if (most != 0)
            grids.push_back(
                ownGrid(sheetLayout(static_cast<std::uint8_t>(most), scale), fewest, most));
        // The line of text is as high as the glyphs' rows, which it gives.
        for (unsigned rows = 1; rows <= maxFontHeight; ++rows)
            if (std::optional<SheetLayout> layout = withText(rows, scale, width, height))
                grids.push_back(ownGrid(*layout, rows, rows));
    }
    return grids;
}

namespace {

// One way of a grid: the margin before the cells, each cell and the gap between two, in
// image pixels, and the cells given, 0 for as many as fit.
struct Axis {
    std::uint64_t origin;
    std::uint64_t cell;
    std::uint64_t gap;
    std::uint64_t count;
};

// The length of count cells with the origin before them and, framed, after them too.
std::uint64_t span(const Axis& a, std::uint64_t count, bool framed) {
    return a.origin * (framed ? 2 : 1) + count * a.cell + (count - 1) * a.gap;
}

// The cells that make length, or 0. A margin after the cells as wide as the origin is
// taken first: where both readings fit, the origin is a whole number of cells, and a sheet
// with such a margin on one side has it on the other.
std::uint64_t cellsIn(std::uint64_t length, const Axis& a) {
    for (bool framed : {true, false}) {
        std::uint64_t margins = a.origin * (framed ? 2 : 1);
        if (length < margins + a.cell || (length - margins + a.gap) % (a.cell + a.gap) != 0)
            continue;
        std::uint64_t count = (length - margins + a.gap) / (a.cell + a.gap);
        if (a.count == 0 || count == a.count)
            return count;
    }
    return 0;
}

// The lengths nearest to length, below and above, that cells make (0 for none below).
std::pair<std::uint64_t, std::uint64_t> nearestLengths(std::uint64_t length, const Axis& a) {
    std::uint64_t below = 0, above = UINT64_MAX;
    auto consider = [&](std::uint64_t l) {
        if (l < length)
            below = std::max(below, l);
        else if (l > length)
            above = std::min(above, l);
    };
    for (bool framed : {true, false}) {
        if (a.count != 0) {
            consider(span(a, a.count, framed));
            continue;
        }
        std::uint64_t margins = a.origin * (framed ? 2 : 1);
        std::uint64_t count =
            length < margins + a.cell ? 0 : (length - margins + a.gap) / (a.cell + a.gap);
        if (count > 0)
            consider(span(a, count, framed));
        consider(span(a, count + 1, framed));
    }
    return {below, above};
}

std::string pair(std::uint64_t x, std::uint64_t y, const char* between) {
    return std::to_string(x) + between + std::to_string(y);
}

// Why an image of width by height pixels is not whole cells of the grid that x and y give.
std::string notWholeCells(std::uint32_t width, std::uint32_t height, const Axis& x, const Axis& y) {
    std::string text = "the image is " + pair(width, height, " x ") + " pixels, not made of ";
    if (x.count != 0)
        text += std::to_string(x.count) + " columns of ";
    text += "whole cells of " + pair(x.cell, y.cell, " x ") + " pixels";
    if (x.origin != 0 || y.origin != 0)
        text += " after an origin of " + pair(x.origin, y.origin, ",");
    if (x.gap != 0 || y.gap != 0)
        text += " with gaps of " + pair(x.gap, y.gap, ",");
    std::vector<std::uint64_t> widths{width}, heights{height};
    if (cellsIn(width, x) == 0) {
        auto [below, above] = nearestLengths(width, x);
        widths = {below, above};
    }
    if (cellsIn(height, y) == 0) {
        auto [below, above] = nearestLengths(height, y);
        heights = {below, above};
    }
    std::vector<std::string> sizes;
    for (std::uint64_t w : widths)
        for (std::uint64_t h : heights)
            if (w != 0 && h != 0 && w != UINT64_MAX && h != UINT64_MAX)
                sizes.push_back(pair(w, h, " x "));
    return text + ": the nearest sizes that are: " + joined(sizes);
}

} // namespace

bool optionGrid(std::uint32_t width, std::uint32_t height, const SheetOptions& sheet,
                CellGrid& grid, std::string& why) {
    Axis x{sheet.originX, std::uint64_t{sheet.cellWidth} * sheet.scale, sheet.gapX, sheet.columns};
    Axis y{sheet.originY, std::uint64_t{sheet.cellHeight} * sheet.scale, sheet.gapY, 0};
    std::uint64_t columns = cellsIn(width, x), rows = cellsIn(height, y);
    if (columns == 0 || rows == 0) {
        why = notWholeCells(width, height, x, y);
        return false;
    }
    // Past 0x7f, cells may only end the last row early; they are checked to be blank.
    std::uint64_t lastRowStart = sheet.first + columns * (rows - 1);
    if (columns > tableCodes) {
        why = "a row of " + std::to_string(columns) + " cells holds more than the " +
              std::to_string(tableCodes) + " codes";
        return false;
    }
    if (lastRowStart > lastCode) {
        std::uint64_t fill = (tableCodes - sheet.first + columns - 1) / columns;
        why = pair(columns, rows, " x ") + " cells from " + codeHex(sheet.first) + " run to " +
              hexText(sheet.first + columns * rows - 1) + ", past the last code " +
              codeHex(lastCode) + ": the codes from " + codeHex(sheet.first) + " fill " +
              std::to_string(fill) + (fill == 1 ? " row" : " rows") + " of " +
              std::to_string(columns);
        return false;
    }
    grid = CellGrid{};
    grid.left = sheet.originX;
    grid.top = sheet.originY;
    grid.pitchX = static_cast<std::uint32_t>(x.cell + x.gap);
    grid.pitchY = static_cast<std::uint32_t>(y.cell + y.gap);
    grid.scale = sheet.scale;
    grid.columns = static_cast<unsigned>(columns);
    grid.rows = static_cast<unsigned>(rows);
    grid.cellWidth = sheet.cellWidth;
    grid.cellHeight = sheet.cellHeight;
    grid.fewestRows = sheet.cellHeight;
    grid.first = sheet.first;
    return true;
}

} // namespace fonttab
