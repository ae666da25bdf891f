// The table codes that --codes names: a list such as 0x20-0x7e,0x01-0x02 or A-Z, of the
// codes that take the glyphs of a font's own rule (see FontBuilder::takeCodes).
#ifndef FONTTAB_CODE_LIST_H
#define FONTTAB_CODE_LIST_H

#include <cstdint>
#include <string>
#include <string_view>

#include "import_options.h"

namespace fonttab {

// Adds to codes the items of text, separated by commas, blanks around each allowed: a code,
// or two joined by '-' for the codes from the first to the second. A code is a C number
// (0x41, 65, 0101) or a single character other than a digit, standing for its own code
// ('A', '~'); each is from 0x01 to 0x7f, and a code alone is one that a description holds:
// a range passes over the line ends 0x0a and 0x0d. False, with failure saying which item is
// wrong and why, when one is.
bool parseCodeList(std::string_view text, CodeSet& codes, Failure& failure);

// Why code, written as text, cannot take a glyph of a description, as --codes and --map say
// it: "the code 0x0a is a line end, which no description can hold", "the code 0x80 is not
// from 0x01 to 0x7f"; empty for a code that can.
std::string codeRefusal(std::uint64_t code, std::string_view text);

// The codes of codes as messages name them: "0x09", "0x20 to 0x7e", "0x01, 0x03 and 0x41 to
// 0x5a"; a run is not broken by a code that no description holds.
std::string codeListText(const CodeSet& codes);

} // namespace fonttab

#endif
