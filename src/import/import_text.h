// The import's small text operations: items of a list, quoting in messages, joining names,
// C numbers, UTF-8 and code-point names.
#ifndef FONTTAB_IMPORT_TEXT_H
#define FONTTAB_IMPORT_TEXT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_helpers.h" // trimmed, decodeUtf8

namespace fonttab {

// Calls parse on each item of text between commas, trimmed of blanks, in order, as
// --map's pairs and --codes' items are written; false at the first that it refuses.
template <typename Parse> bool parseItems(std::string_view text, Parse parse) {
    for (;;) {
        std::size_t comma = text.find(',');
        if (!parse(trimmed(text.substr(0, comma), isBlank)))
            return false;
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

// Text from a font, a map or a command line as a message shows it: quoted, cut after
// shownBytes bytes with "...", its bytes as quoteControlBytes shows them.
std::string excerpt(std::string_view text);

// A C name or number, whose bytes need no quoting, as a message shows it: bare, cut after
// shownBytes bytes with "...".
std::string cutWord(std::string_view word);

// "a", "a and b", "a, b and c"; beyond shown items, the first shown and "and N more".
std::string joined(const std::vector<std::string>& items,
                   std::size_t shown = std::vector<std::string>::size_type(-1));

// The value of text as C reads an unsigned integer constant without a suffix: 0x or 0X and
// hex digits, 0 and octal digits, or decimal digits; nothing when text is none. A value
// beyond 64 bits reads as the largest, above any limit.
std::optional<std::uint64_t> cNumber(std::string_view text);

// cp in UTF-8.
std::string utf8(char32_t cp);

// Appends utf8(cp) to text.
void appendUtf8(std::string& text, char32_t cp);

// Writes utf8(cp), at most 4 bytes, at out; the end of what it wrote.
char* writeUtf8(char* out, char32_t cp);

// A code point as U+ and at least 4 uppercase hex digits: U+00B0, U+1F600.
std::string codePointName(char32_t cp);

// Appends codePointName(cp) to text.
void appendCodePointName(std::string& text, char32_t cp);

// Writes codePointName(cp), at most 10 bytes, at out; the end of what it wrote.
char* writeCodePointName(char* out, char32_t cp);

} // namespace fonttab

#endif
