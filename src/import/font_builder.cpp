/*
 * Collects glyphs into a BitmapFont under a first-come rule: a table code or code point that has
 * its glyph keeps it, and later claims are ignored. A reader sets the height, then adds glyphs,
 * perhaps giving one further codes by its index, and take hands the font over. The bitset given_
 * mirrors the code points already in the font, so that a claim is checked without a search.
 */
#include "font_builder.h"

#include <algorithm>
#include <utility>

#include "description_writer.h"

namespace fonttab {

std::string heightLimitText() {
    return "a font description holds 1 to " + std::to_string(maxFontHeight);
}

bool croppedHeightFits(const BitmapFont& font, std::int64_t uncropped, Diagnostic& failure) {
    if (heightFits(font.ascent, font.descent))
        return true;
    failure = aboutFile("a height of " + std::to_string(uncropped) + " rows, " +
                        std::to_string(std::int64_t{font.ascent} + font.descent) +
                        " after --crop: " + heightLimitText());
    return false;
}

FontBuilder::FontBuilder(KeptCodePoints wanted, Keep what)
    : wanted_(std::move(wanted)), what_(what) {}

bool FontBuilder::setHeight(std::int64_t ascent, std::int64_t descent) {
    bool fits = cropLater_ ? ascent + descent >= 1 && ascent + descent <= maxUncroppedHeight
                           : heightFits(ascent, descent);
    // A sum in range does not bound its parts: 3000000000 and -2999999990 make 10 rows, yet
    // neither fits the 32-bit fields.
    if (!fits || ascent < INT32_MIN || ascent > INT32_MAX || descent < INT32_MIN ||
        descent > INT32_MAX)
        return false;
    font_.ascent = static_cast<std::int32_t>(ascent);
    font_.descent = static_cast<std::int32_t>(descent);
    return true;
}

bool FontBuilder::takesCode(std::optional<unsigned> tableCode) const {
    return tableCode && *tableCode < tableCodes && codes_[*tableCode] && !font_.table[*tableCode];
}

// Code points at or beyond the end of given_ are unclaimed; the size test must come before the
// index.
bool FontBuilder::takesCodePoint(std::optional<char32_t> codePoint) const {
    return codePoint && *codePoint < codePointLimit && keeps(wanted_, *codePoint) &&
           (given_.size() <= *codePoint || !given_[*codePoint]);
}

bool FontBuilder::wants(std::optional<unsigned> tableCode, std::optional<char32_t> codePoint) {
    // Presence is tested, not value, so U+0000 counts too.
    font_.givesCodePoints = font_.givesCodePoints || codePoint;
    return takesCode(tableCode) || takesCodePoint(codePoint);
}

void FontBuilder::place(std::size_t index, std::optional<unsigned> tableCode,
                        std::optional<char32_t> codePoint) {
    // Each claim is tested separately, so a glyph kept for its code point alone leaves the table
    // code with its first glyph.
    if (takesCode(tableCode))
        font_.table[*tableCode] = index;
    if (takesCodePoint(codePoint)) {
        // As large as the largest code point given, which for most fonts lies far below the
        // last.
        if (given_.size() <= *codePoint)
            given_.resize(std::max<std::size_t>(*codePoint + 1, given_.size() * 2), false);
        // At least doubling keeps ascending code points from resizing each time: at size 0x80,
        // code point 0x80 grows it to 0x100.
        given_[*codePoint] = true;
        font_.codePoints.push_back({*codePoint, index});
    }
}

std::optional<std::size_t> FontBuilder::add(Glyph&& glyph, std::optional<unsigned> tableCode,
                                            std::optional<char32_t> codePoint) {
    if (!wants(tableCode, codePoint))
        return std::nullopt;
    std::size_t index = font_.glyphs.size();
    if (what_ == Keep::inkSpans) {
        // The box and the span alone: the bits stay with glyph, for the reader's next glyph.
        Glyph kept;
        kept.code = glyph.code;
        kept.bitmap.width = glyph.bitmap.width;
        kept.bitmap.height = glyph.bitmap.height;
        kept.bitmap.xOffset = glyph.bitmap.xOffset;
        kept.bitmap.yOffset = glyph.bitmap.yOffset;
        // The ink is measured against the font's ascent and descent, hence the height must be set
        // before any glyph is added.
        inkOutside(font_, glyph.bitmap, kept.ink.emplace());
        font_.glyphs.push_back(std::move(kept));
    } else {
        font_.glyphs.push_back(std::move(glyph));
    }
    place(index, tableCode, codePoint);
    return index;
}

void FontBuilder::alsoAt(std::size_t index, std::optional<unsigned> tableCode,
                         std::optional<char32_t> codePoint) {
    // This path does not go through wants, so it records the presence of code points itself.
    font_.givesCodePoints = font_.givesCodePoints || codePoint;
    place(index, tableCode, codePoint);
}

void FontBuilder::reserve(std::size_t glyphs, std::size_t codePoints) {
    font_.glyphs.reserve(font_.glyphs.size() + glyphs);
    font_.codePoints.reserve(font_.codePoints.size() + codePoints);
}

BitmapFont FontBuilder::take() {
    BitmapFont font = std::move(font_);
    // The height, glyphs and claims start afresh, while the wanted code points, the table codes
    // taken and the crop setting stay for the next font.
    font_ = BitmapFont{};
    given_.clear();
    return font;
}

} // namespace fonttab
