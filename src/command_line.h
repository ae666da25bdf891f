// What the companions' command lines share: each program's grammar as a table of options,
// read by one front end over getopt_long; messages in the "program: text" form; the close
// of standard output.
#ifndef FONTTAB_COMMAND_LINE_H
#define FONTTAB_COMMAND_LINE_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fonttab {

// Writes program, ": " and the formatted message as one line to standard error.
[[gnu::format(printf, 2, 3)]] void complain(const char* program, const char* format, ...);

// Reads text, all of it, as a decimal from low to high into value; false, leaving value as
// it was, when it is anything else.
bool parseDecimal(std::string_view text, int low, int high, int& value);

// Closes standard output, as closeOutput does; false, after saying why, when any write to
// it failed.
bool closeStdout(const char* program);

// What an option did to the run: nothing that ends the reading of the command line, or
// the end of it. An error is reported by the option itself: a usage error is followed by
// the usage, an error ends the run with status 2 and a failure with status 1 without it.
enum class Parsed { more, help, version, usageError, error, failure };

// One row of a program's grammar.
struct Option {
    const char* name;      // the long name, without "--"; nullptr for a letter alone
    char letter;           // the short option's letter; 0 for a long name alone
    const char* valueName; // the value's name in the help ("N", "FILE"); nullptr: no value
    const char* help;      // its help, one line of text each, "\n" between them
    // What it does with its value (nullptr when it takes none), the program's name at hand
    // for a message: sets an option, or ends the reading.
    std::function<Parsed(const char* value, const char* program)> set;
};

// A program's grammar: its options and the texts of its usage, help and version.
struct Grammar {
    const char* program;
    const char* usage;   // the usage lines, each ending in "\n"
    const char* about;   // the help's text before the options, ending in "\n\n"
    int helpColumn;      // where each option's help begins on its line
    const char* version; // the program's version
    const char* operand; // what the one operand is called in messages: "file"
    std::vector<Option> options;
};

// The rows that every companion has, --help and --version, with their help texts.
Option helpOption(const char* help);
Option versionOption(const char* help);

// A row that sets target to true.
Option flagOption(const char* name, const char* help, bool& target);

// A row that reads its value as a decimal from low to high into target, and otherwise says
// "bad WHAT 'value': " and the hint, a printf format given low and high.
Option decimalOption(const char* name, const char* valueName, const char* help, int& target,
                     int low, int high, const char* what, const char* hint);

// What the reading of a command line leaves: the operand, or the status to exit with.
struct CommandLine {
    bool run = false;              // go on with the operand
    int status = 0;                // else exit with this
    const char* operand = nullptr; // the one operand; "-" stays as it is
};

// Reads argv by grammar: each option in turn, in order, with operands among them and
// after "--"; the first --help or --version wins and is written to standard output. A usage
// error is reported with the usage after it, and so is a count of operands other than one.
// Long names are taken whole, never abbreviated.
CommandLine readCommandLine(const Grammar& grammar, int argc, char* argv[]);

// Writes the usage to standard error; the status of a usage error, 2.
int usageError(const Grammar& grammar);

} // namespace fonttab

#endif
