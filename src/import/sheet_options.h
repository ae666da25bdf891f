// The values of the options that lay out a PNG glyph sheet: --cell WxH, --origin X,Y and
// --gap X,Y, and --first CODE.
#ifndef FONTTAB_SHEET_OPTIONS_H
#define FONTTAB_SHEET_OPTIONS_H

#include <string_view>

namespace fonttab {

// Reads text, all of it, as two decimals from low to high joined by separator ("8x16",
// "2,1") into first and second; false, leaving both as they were, for anything else.
bool parseDecimalPair(std::string_view text, char separator, unsigned low, unsigned high,
                      unsigned& first, unsigned& second);

// Reads text as a code from 0x00 to 0x7f, a C number (0x20, 32, 040) or a character other
// than a digit that stands for its own code ('A'); false, leaving code as it was, for
// anything else.
bool parseSheetCode(std::string_view text, unsigned& code);

} // namespace fonttab

#endif
