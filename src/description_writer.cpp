#include "description_writer.h"

#include <algorithm>
#include <charconv>

#include "row_bits.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

// The row of the description's cell where bitmap row j of g lies: on the line
// yOffset + height - 1 - j above the baseline, which is cell row ascent - 1 - that line.
std::int64_t cellRow(const BitmapFont& font, const GlyphBitmap& g, std::int64_t j) {
    return std::int64_t{font.ascent} - 1 - (std::int64_t{g.yOffset} + g.height - 1 - j);
}

// The column of the cell where bitmap column i of g lies.
std::int64_t cellColumn(const GlyphBitmap& g, std::int64_t i) {
    return std::int64_t{g.xOffset} + i;
}

// Calls visit(column, row) for each set pixel of g, at its place in the description's cell.
template <typename Visit>
void forEachSetPixel(const BitmapFont& font, const GlyphBitmap& g, Visit visit) {
    for (std::int64_t j = 0; j < g.height; ++j)
        for (std::int64_t i = 0; i < g.width; ++i)
            if (pixelSet(g, static_cast<std::size_t>(i), static_cast<std::size_t>(j)))
                visit(cellColumn(g, i), cellRow(font, g, j));
}

std::int64_t fontHeight(const BitmapFont& font) {
    return std::int64_t{font.ascent} + font.descent;
}

} // namespace

bool inkOutside(const BitmapFont& font, const GlyphBitmap& g, InkSpan& span) {
    span.left = span.top = INT64_MAX;
    span.right = span.bottom = INT64_MIN;
    // Row by row from either end to its first set pixel: a glyph as large as a hostile font
    // may render takes as many steps as it has rows, not pixels, where its rows are inked.
    std::size_t stride = rowBytes(g.width);
    unsigned spare = static_cast<unsigned>(stride * 8 - static_cast<std::size_t>(g.width));
    if (stride > 0 && stride <= 8) {
        // The rows of most glyphs are a word each, the leftmost pixel the highest bit in use:
        // their ink together gives the columns, the first and last inked row the rows.
        std::uint64_t ink = 0;
        std::int64_t first = -1, last = -1;
        const std::uint8_t* row = g.bits.data();
        for (std::int64_t j = 0; j < g.height; ++j, row += stride) {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < stride; ++i)
                word = word << 8 | row[i];
            word &= ~std::uint64_t{0} << spare;
            if (word != 0) {
                ink |= word;
                first = first < 0 ? j : first;
                last = j;
            }
        }
        if (ink != 0) {
            auto bits = static_cast<std::int64_t>(stride * 8);
            span.left = cellColumn(g, __builtin_clzll(ink) - (64 - bits));
            span.right = cellColumn(g, bits - 1 - __builtin_ctzll(ink));
            span.top = cellRow(font, g, first);
            span.bottom = cellRow(font, g, last);
        }
        return spanOutside(font, span);
    }
    for (std::int64_t j = 0; j < g.height && stride > 0; ++j) {
        const std::uint8_t* row = g.bits.data() + static_cast<std::size_t>(j) * stride;
        // The bits beyond width are not pixels.
        auto byteAt = [&](std::size_t i) -> unsigned {
            return i + 1 == stride ? row[i] & (0xffu << spare & 0xffu) : row[i];
        };
        std::size_t first = 0;
        while (first < stride && byteAt(first) == 0)
            ++first;
        if (first == stride)
            continue;
        std::size_t last = stride - 1;
        while (byteAt(last) == 0)
            --last;
        std::int64_t inkRow = cellRow(font, g, j);
        auto leftBit = static_cast<std::int64_t>(__builtin_clz(byteAt(first)) - 24);
        auto rightBit = static_cast<std::int64_t>(7 - __builtin_ctz(byteAt(last)));
        span.left =
            std::min(span.left, cellColumn(g, static_cast<std::int64_t>(first * 8) + leftBit));
        span.right =
            std::max(span.right, cellColumn(g, static_cast<std::int64_t>(last * 8) + rightBit));
        span.top = std::min(span.top, inkRow);
        span.bottom = std::max(span.bottom, inkRow);
    }
    return spanOutside(font, span);
}

// The cell is a rectangle: some pixel lies outside it exactly when the span does. A span
// without ink (left INT64_MAX, right INT64_MIN) passes every test.
bool spanOutside(const BitmapFont& font, const InkSpan& span) {
    return span.left < 0 || span.right >= cellWidth || span.top < 0 ||
           span.bottom >= fontHeight(font);
}

char* writeInkText(char* out, const InkSpan& span) {
    auto put = [&out](std::string_view words) { out = std::copy(words.begin(), words.end(), out); };
    auto number = [&out](std::int64_t n) { out = std::to_chars(out, out + 20, n).ptr; };
    put("ink in columns ");
    number(span.left);
    put(" to ");
    number(span.right);
    put(", rows ");
    number(span.top);
    put(" to ");
    number(span.bottom);
    return out;
}

void appendInkText(std::string& text, const InkSpan& span) {
    char buffer[inkTextBytes];
    text.append(buffer, writeInkText(buffer, span));
}

std::string inkText(const InkSpan& span) {
    std::string text;
    appendInkText(text, span);
    return text;
}

void markInkedRows(const BitmapFont& font, const GlyphBitmap& g, std::vector<bool>& inked) {
    std::int64_t height = fontHeight(font);
    forEachSetPixel(font, g, [&](std::int64_t column, std::int64_t row) {
        if (column >= 0 && column < cellWidth && row >= 0 && row < height)
            inked[static_cast<std::size_t>(row)] = true;
    });
}

std::vector<std::uint8_t> cellRows(const BitmapFont& font, const GlyphBitmap& g) {
    std::int64_t height = std::clamp<std::int64_t>(fontHeight(font), 0, maxFontHeight);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(height));
    forEachSetPixel(font, g, [&](std::int64_t column, std::int64_t row) {
        if (column >= 0 && column < cellWidth && row >= 0 && row < height)
            rows[static_cast<std::size_t>(row)] |=
                static_cast<std::uint8_t>(pixelBit(static_cast<unsigned>(column)));
    });
    return rows;
}

std::vector<InkSpan> findMisfits(const BitmapFont& font) {
    std::vector<InkSpan> misfits;
    for (unsigned code = 0; code < tableCodes; ++code) {
        InkSpan span{code};
        if (describable(code) && tableGlyph(font, code) &&
            inkOutside(font, *tableGlyph(font, code), span))
            misfits.push_back(span);
    }
    return misfits;
}

std::string writeDescription(const BitmapFont& font, std::string_view heightNote) {
    std::int64_t height = fontHeight(font);
    if (height < 0 || height > maxFontHeight)
        return {};
    std::string text = std::to_string(height);
    if (!heightNote.empty())
        text += " " + std::string(heightNote);
    text += "\n";
    unsigned last = 0;
    for (unsigned code = 0; code < tableCodes; ++code)
        last = describable(code) && tableGlyph(font, code) ? code : last;
    std::string cell;
    for (unsigned code = 0; code < tableCodes; ++code) {
        const GlyphBitmap* glyph = tableGlyph(font, code);
        if (!describable(code) || !glyph)
            continue;
        cell.assign(static_cast<std::size_t>(height * (cellWidth + 1)), '.');
        for (std::int64_t row = 0; row < height; ++row)
            cell[static_cast<std::size_t>(row * (cellWidth + 1) + cellWidth)] = '\n';
        forEachSetPixel(font, *glyph, [&](std::int64_t column, std::int64_t row) {
            if (column >= 0 && column < cellWidth && row >= 0 && row < height)
                cell[static_cast<std::size_t>(row * (cellWidth + 1) + column)] = '#';
        });
        // The block that the source ends inside ends with the glyph's last row, which lies
        // just above the cell row ascent - yOffset.
        if (code == last && font.cutShort == font.table[code])
            cell.resize(static_cast<std::size_t>(
                std::clamp<std::int64_t>(std::int64_t{font.ascent} - glyph->yOffset, 0, height) *
                (cellWidth + 1)));
        text += static_cast<char>(code);
        text += '\n';
        text += cell;
    }
    return text;
}

std::string descriptionRow(unsigned bits) {
    std::string row(cellWidth, '.');
    for (unsigned column = 0; column < cellWidth; ++column)
        if (rowPixel(bits, column))
            row[column] = '#';
    return row;
}

} // namespace fonttab
