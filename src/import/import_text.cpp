/*
 * Formats code points, names and lists as text, and reads C numbers from it. For UTF-8 and for
 * code-point names the work is in a write function, which fills the caller's buffer and returns
 * the end without a terminating null. The append function lends it a local buffer, and the one
 * that returns a string builds on the append.
 */
#include "import_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "diagnostic.h"
#include "text_helpers.h"

namespace fonttab {

// strtoull's range is cNumber's: its ERANGE is the only sign of a value beyond 64 bits.
static_assert(sizeof(unsigned long long) == sizeof(std::uint64_t));

std::string excerpt(std::string_view text) {
    return quoted(text, shownBytes);
}

std::string cutWord(std::string_view word) {
    return word.size() > shownBytes ? std::string(word.substr(0, shownBytes)) + "..."
                                    : std::string(word);
}

std::string joined(const std::vector<std::string>& items, std::size_t shown) {
    std::size_t count = std::min(items.size(), shown);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // The last item gets "and" only when none is left out, since the count of the rest brings
        // its own: a, b, c with shown 2 give "a, b and 1 more".
        if (i > 0)
            text += i + 1 == count && items.size() <= shown ? " and " : ", ";
        text += items[i];
    }
    if (items.size() > shown)
        text += " and " + std::to_string(items.size() - shown) + " more";
    return text;
}

std::optional<std::uint64_t> cNumber(std::string_view text) {
    // strtoull would also take blanks, a sign, a bare "0x" and, in newer C libraries, 0b;
    // the guard leaves it digits and letters that begin with a digit, and the end check
    // refuses the rest.
    if (text.empty() || text[0] < '0' || text[0] > '9' ||
        (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')))
        return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return std::nullopt;
    std::string digits(text);
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would pass for a new
    // one.
    errno = 0;
    unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
    // Base 0 reads "09" as octal and stops at the 9, and "0x" stops at the x, so both end early
    // and are refused. An overflowing number is still read to its end and goes on to the ERANGE
    // test.
    if (end != digits.c_str() + digits.size())
        return std::nullopt;
    if (errno == ERANGE)
        return UINT64_MAX;
    return value;
}

std::string utf8(char32_t cp) {
    std::string s;
    appendUtf8(s, cp);
    return s;
}

void appendUtf8(std::string& s, char32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
        return;
    }
    char bytes[4];
    s.append(bytes, static_cast<std::size_t>(writeUtf8(bytes, cp) - bytes));
}

char* writeUtf8(char* out, char32_t cp) {
    // For example, U+00B0 takes two bytes: 0xc0 | 2 is 0xc2, and 0x80 | 0x30 is 0xb0.
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xc0 | cp >> 6);
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xe0 | cp >> 12);
        *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        *out++ = static_cast<char>(0xf0 | cp >> 18);
        *out++ = static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        *out++ = static_cast<char>(0x80 | (cp & 0x3f));
    }
    return out;
}

std::string codePointName(char32_t cp) {
    std::string name;
    appendCodePointName(name, cp);
    return name;
}

void appendCodePointName(std::string& text, char32_t cp) {
    char name[16];
    text.append(name, writeCodePointName(name, cp));
}

char* writeCodePointName(char* out, char32_t cp) {
    // Eight hex digits hold any 32-bit value, so to_chars cannot run out of room.
    char digits[8];
    char* end =
        std::to_chars(digits, digits + sizeof digits, static_cast<std::uint32_t>(cp), 16).ptr;
    *out++ = 'U';
    *out++ = '+';
    // U+00B0 has the digits "b0" and gets two zeros; U+1F600 has five, where 4 - 5 is raised to 0.
    out = std::fill_n(out, std::max<std::ptrdiff_t>(0, 4 - (end - digits)), '0');
    for (const char* c = digits; c != end; ++c)
        *out++ = static_cast<char>(*c >= 'a' && *c <= 'f' ? *c - 'a' + 'A' : *c);
    return out;
}

} // namespace fonttab
