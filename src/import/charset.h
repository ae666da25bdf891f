// The Unicode code points of an X11 font's codes, by the character set that its
// CHARSET_REGISTRY and CHARSET_ENCODING name.
#ifndef FONTTAB_CHARSET_H
#define FONTTAB_CHARSET_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fonttab {

// A character set as far as the import knows it: ISO 10646, whose codes are code points, or
// an 8-bit set, whose 256 codes iconv converts; neither for a set that iconv does not know.
struct Charset {
    bool unicode = false;
    std::array<std::optional<char32_t>, 256> bytes{};
};

// The character set named registry-encoding: "ISO10646-1", "ISO8859-2", "KOI8-R".
Charset charsetNamed(std::string_view registry, std::string_view encoding);

// The code point of code in charset, or nothing when the set has none for it.
std::optional<char32_t> codePointOf(const Charset& charset, std::int64_t code);

} // namespace fonttab

#endif
