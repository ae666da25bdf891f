// The text of a font table, as fonttab writes it and the table reader looks for it:
//
//     uint8_t NAME[128][H] = {
//         /* ASCII code 0x0 */ {0},
//         /* Char 'A', ASCII code 0x41 */
//     \t{
//     \t0x41,
//         },
//     };
//
// The converter writes each line from the pieces below, around the values it puts in them.
#ifndef FONTTAB_TABLE_TEXT_H
#define FONTTAB_TABLE_TEXT_H

#include <string_view>

namespace fonttab::tableText {

// The type of the array's bytes, before its name.
inline constexpr std::string_view byteType = "uint8_t";

// The words that begin the comment over a glyph's entry ("Char 'A'"), and the words before
// the code in it and in the comment of an empty entry ("ASCII code 0x41").
inline constexpr std::string_view charWord = "Char";
inline constexpr std::string_view codeWords = "ASCII code";

// The array's first line: byteType, a space, the name, sizesOpen, the height, sizesClose.
inline constexpr std::string_view sizesOpen = "[128][";
inline constexpr std::string_view sizesClose = "] = {\n";

// A comment's delimiters as an entry's line begins and ends it; a code in it follows
// codeWords and a space as 0x and lowercase hex digits without leading zeros.
inline constexpr std::string_view commentOpen = "    /* ";
inline constexpr std::string_view commentClose = " */";
inline constexpr std::string_view hexPrefix = "0x";

// An empty entry's values, after its comment: "    /* ASCII code 0x1 */ {0},".
inline constexpr std::string_view emptyValues = " {0},";

// A glyph's entry after its comment: its opening line, a line for each row value
// ("\t0x41,"), its closing line; and the line that closes the array, with an empty line.
inline constexpr std::string_view entryOpen = "\t{\n";
inline constexpr std::string_view rowOpen = "\t0x";
inline constexpr std::string_view rowClose = ",\n";
inline constexpr std::string_view entryClose = "    },\n";
inline constexpr std::string_view tableClose = "};\n\n";

} // namespace fonttab::tableText

#endif
