// The codes of a font table and their names: the codes that a table has an entry for and a
// description can hold, the rows that a glyph may have, and how a code is named in a table,
// in messages and in the editor's page.
#ifndef FONTTAB_TABLE_CODES_H
#define FONTTAB_TABLE_CODES_H

#include <cstdint>
#include <optional>
#include <string>

#include "text_helpers.h"

namespace fonttab {

// Codes that a font table has an entry for: 0x00 to 0x7f.
inline constexpr unsigned tableCodes = 128;

// The most rows that a description's height line gives, and so a glyph's.
inline constexpr std::int64_t maxFontHeight = 255;

// The rows of a new font's glyphs, and of the sample font's.
inline constexpr unsigned defaultHeight = 8;

// Whether a description can hold a glyph for code: a character line holds any byte from
// 0x01 to 0x7f but the two line ends.
constexpr bool describable(unsigned code) {
    return code >= 0x01 && code < tableCodes && code != '\n' && code != '\r';
}

// Whether code is a control, which a name shows in caret notation: 0x00 to 0x1f and 0x7f.
constexpr bool isControlCode(unsigned code) {
    return code < 0x20 || code == 0x7f;
}

// The letter after the caret in a control's name: '@' for 0x00, 'A' for 0x01, '?' for 0x7f.
constexpr char caretLetter(unsigned code) {
    return static_cast<char>(code ^ 0x40);
}

// The control that "^" and letter name, for the letters from '?' (0x7f) to '_' (0x1f).
constexpr std::optional<unsigned> caretCode(char letter) {
    if (letter < '?' || letter > '_')
        return std::nullopt;
    return static_cast<unsigned>(letter ^ 0x40);
}

// A code in at least two hexadecimal digits, as messages show it: 0x0a, 0x41.
inline std::string codeHex(unsigned code) {
    return hexText(code, 2);
}

// A code as messages and the page show it: 0x41 'A', a control in caret notation (0x01 ^A,
// 0x7f ^?), a byte beyond the table in hexadecimal alone (0x80).
inline std::string codeName(unsigned code) {
    if (code >= tableCodes)
        return codeHex(code);
    if (isControlCode(code))
        return codeHex(code) + " ^" + caretLetter(code);
    return codeHex(code) + " '" + static_cast<char>(code) + "'";
}

} // namespace fonttab

#endif
