// The table codes that --codes names: a list such as 0x20-0x7e,0x01-0x02 or A-Z, of the
// codes that take the glyphs of a font's own rule (see FontBuilder::takeCodes).
#ifndef FONTTAB_CODE_LIST_H
#define FONTTAB_CODE_LIST_H

#include <string>
#include <string_view>

#include "import_options.h"

namespace fonttab {

// Adds to codes the items of text, separated by commas, blanks around each allowed: a code,
// or two joined by '-' for the codes from the first to the second. A code is a C number
// (0x41, 65, 0101) or a single character other than a digit, standing for its own code
// ('A', '~'); each is from 0x01 to 0x7f. False, with error saying which item is wrong and
// why, when one is.
bool parseCodeList(std::string_view text, CodeSet& codes, std::string& error);

} // namespace fonttab

#endif
