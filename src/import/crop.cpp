/*
 * Trims blank margins from a font's cell without touching a bitmap: rows go by lowering the ascent
 * and descent, columns by lowering the glyphs' x offsets. Ink is measured only on glyphs that a
 * describable table code takes, and both functions return the note for the user.
 */
#include "crop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "description_writer.h"

namespace fonttab {

std::string cropRows(BitmapFont& font) {
    std::int64_t height = std::int64_t{font.ascent} + font.descent;
    std::vector<bool> inked(static_cast<std::size_t>(height));
    for (unsigned code = 0; code < tableCodes; ++code)
        if (const GlyphBitmap* g = tableGlyph(font, code); g && describable(code))
            markInkedRows(font, *g, inked);
    auto first = std::find(inked.begin(), inked.end(), true);
    std::int64_t top = 0, bottom = 0;
    // Without ink, one row is kept; ascent 12 and descent 4 keep row 11 and become 1 and 0. The
    // clamp needs a height of at least 1.
    if (first == inked.end()) {
        // Row ascent - 1 lies on the baseline.
        std::int64_t kept = std::clamp<std::int64_t>(std::int64_t{font.ascent} - 1, 0, height - 1);
        top = kept;
        bottom = height - 1 - kept;
    } else {
        // Row 0 is the top: with ascent 12, descent 4 and ink in rows 2 to 12, top is 2, bottom is
        // 3, and the cell becomes 10 and 1.
        top = first - inked.begin();
        bottom = std::find(inked.rbegin(), inked.rend(), true) - inked.rbegin();
    }
    if (top == 0 && bottom == 0)
        return "no row is blank in every glyph: the height stays " + std::to_string(height);
    font.ascent = static_cast<std::int32_t>(font.ascent - top);
    font.descent = static_cast<std::int32_t>(font.descent - bottom);
    return "dropped " + std::to_string(top) + (top == 1 ? " row" : " rows") + " at the top and " +
           std::to_string(bottom) + " at the bottom: height " + std::to_string(height) + " -> " +
           std::to_string(height - top - bottom);
}

std::optional<std::string> cropColumns(BitmapFont& font) {
    std::int64_t left = INT64_MAX;
    for (unsigned code = 0; code < tableCodes; ++code) {
        InkSpan span;
        if (const GlyphBitmap* g = tableGlyph(font, code); g && describable(code)) {
            inkOutside(font, *g, span);
            left = std::min(left, span.left);
        }
    }
    // INT64_MAX remains when nothing measured lowered it.
    if (left <= 0 || left == INT64_MAX)
        return std::nullopt;
    // A glyph that no describable code takes may lie anywhere, and moves as far as its
    // offset allows.
    for (Glyph& glyph : font.glyphs)
        glyph.bitmap.xOffset = static_cast<std::int32_t>(
            std::max<std::int64_t>(INT32_MIN, std::int64_t{glyph.bitmap.xOffset} - left));
    return "dropped " + std::to_string(left) + (left == 1 ? " column" : " columns") +
           " at the left";
}

} // namespace fonttab
