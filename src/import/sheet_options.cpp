/*
 * Turns the text of the sheet layout options into numbers, and writes to the caller's variables
 * only once the whole text has been accepted.
 */
#include "sheet_options.h"

#include <charconv>
#include <optional>

#include "glyph_bitmap.h"
#include "import_text.h"

namespace fonttab {

namespace {

std::optional<unsigned> decimal(std::string_view text, unsigned low, unsigned high) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so comparing end refuses "8px"; a
    // sign, a leading space or an overflow fails too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

} // namespace

bool parseDecimalPair(std::string_view text, char separator, unsigned low, unsigned high,
                      unsigned& first, unsigned& second) {
    // Splits at the first separator: "8x16x2" leaves "16x2", which decimal refuses.
    std::size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return false;
    std::optional<unsigned> a = decimal(text.substr(0, at), low, high);
    std::optional<unsigned> b = decimal(text.substr(at + 1), low, high);
    if (!a || !b)
        return false;
    first = *a;
    second = *b;
    return true;
}

bool parseSheetCode(std::string_view text, unsigned& code) {
    // A lone digit is left to cNumber, so "7" is code 7 and not the character's 0x37.
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        auto c = static_cast<unsigned char>(text[0]);
        if (c >= tableCodes)
            return false;
        code = c;
        return true;
    }
    std::optional<std::uint64_t> value = cNumber(text);
    if (!value || *value >= tableCodes)
        return false;
    code = static_cast<unsigned>(*value);
    return true;
}

} // namespace fonttab
