// What the companions' command lines share: messages in the "program: text" form, decimal
// option values, and the close of standard output.
#ifndef FONTTAB_COMMAND_LINE_H
#define FONTTAB_COMMAND_LINE_H

#include <string_view>

namespace fonttab {

// Writes program, ": " and the formatted message as one line to standard error.
[[gnu::format(printf, 2, 3)]] void complain(const char* program, const char* format, ...);

// Reads text, all of it, as a decimal from low to high into value; false, leaving value as
// it was, when it is anything else.
bool parseDecimal(std::string_view text, int low, int high, int& value);

// Closes standard output, as closeOutput does; false, after saying why, when any write to
// it failed.
bool closeStdout(const char* program);

} // namespace fonttab

#endif
