// What the companions' command lines share: each program's grammar as a table of options,
// read by one front end over getopt_long; messages in the "program: text" form; the close
// of standard output.
#ifndef FONTTAB_COMMAND_LINE_H
#define FONTTAB_COMMAND_LINE_H

#include <cstddef>
#include <cstdio>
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

// The name that messages give the input operand: "standard input" for "-".
const char* inputName(const char* operand);

// Opens the input operand for reading: standard input for "-", else the file it names;
// null, with errno set, when the file cannot be opened. FileCloser closes it.
std::FILE* openInput(const char* operand);

// Closes standard output, as closeOutput does; false, after saying why, when any write to
// it failed.
bool closeStdout(const char* program);

// What an option did to the run: nothing that ends the reading of the command line, or
// the end of it. An error is reported by the option itself: a usage error is followed by
// the usage, an error ends the run with status 2 and a failure with status 1 without it.
enum class Parsed { more, help, version, usageError, error, failure };

// Where the usage shows a row of the grammar.
enum class InUsage {
    option, // in brackets on the first line, "[--size PX]"
    mode,   // a line of its own, the row (with its value) and the options that it takes:
            // "--list [-o FILE]", "--cell WxH [--scale N]"
    none,   // only where a mode takes it; nowhere, for --help and --version
};

// One row of a program's grammar: the parser reads it, the help and the usage show it.
struct Option {
    const char* name;      // the long name, without "--"; nullptr for a letter alone
    char letter;           // the short option's letter; 0 for a long name alone
    const char* valueName; // the value's name in the help ("N", "FILE"); nullptr: no value
    const char* help;      // its help, one line of text each, "\n" between them
    // What it does with its value (nullptr when it takes none), the program's name at hand
    // for a message: sets an option, or ends the reading.
    std::function<Parsed(const char* value, const char* program)> set;
    InUsage usage = InUsage::option;
    // Of a mode: the options that its usage line takes, as the usage spells them ("-o",
    // "--size"), shown in this order.
    std::vector<std::string_view> takes = {};
    // The option, as the usage spells it, without which this one is refused; the usage
    // shows this one inside its brackets: "[--text TEXT [--text-only]]".
    const char* needs = nullptr;
};

// A program's grammar: its options and the texts of its help and version. Its usage is
// made from the rows.
struct Grammar {
    const char* program;
    const char* about;   // the help's text before the options, ending in "\n\n"
    int helpColumn;      // where each option's help begins on its line
    const char* version; // the program's version
    const char* operand; // what the one operand is called in messages: "file"
    std::vector<Option> options;
};

// The rows that every companion has, --help and --version, with their help texts; the
// usage leaves them out.
Option helpOption(const char* help);
Option versionOption(const char* help);

// A row that sets target to true.
Option flagOption(const char* name, const char* help, bool& target);

// A row that sets target to true and picks what the program does, instead of its first
// usage line: its usage line of its own takes the options named.
Option modeOption(const char* name, const char* help, bool& target,
                  std::vector<std::string_view> takes);

// The row option, which is refused unless the option other ("--text") is given too.
Option needing(Option option, const char* other);

// The row of -o FILE, which sets target to FILE, or to nullptr, standard output, for "-".
Option outputOption(const char* help, const char*& target);

// A row that reads its value as a decimal from low to high and hands it to store, and
// otherwise says "bad WHAT 'value': " and the hint, a printf format given low and high.
Option decimalRow(const char* name, const char* valueName, const char* help, int low, int high,
                  const char* what, const char* hint, std::function<void(int)> store);

// The row of decimalRow that sets target, an integer of any type that holds low to high.
template <class Integer>
Option decimalOption(const char* name, const char* valueName, const char* help, Integer& target,
                     int low, int high, const char* what, const char* hint) {
    return decimalRow(name, valueName, help, low, high, what, hint,
                      [&target](int value) { target = static_cast<Integer>(value); });
}

// What the reading of a command line leaves: the operand, or the status to exit with.
struct CommandLine {
    bool run = false;              // go on with the operand
    int status = 0;                // else exit with this
    const char* operand = nullptr; // the one operand; "-" stays as it is
};

// Reads argv by grammar: each option in turn, in order, with operands among them and
// after "--"; the first --help or --version wins and is written to standard output. A usage
// error is reported with the usage after it, and so is a count of operands other than one,
// or an option given without the one it needs. Long names are taken whole, never
// abbreviated.
CommandLine readCommandLine(const Grammar& grammar, int argc, char* argv[]);

// The usage lines, each ending in "\n": the first with every option, then a line for each
// mode, wrapped at usageWidth columns under the first option.
std::string usageText(const Grammar& grammar);
inline constexpr std::size_t usageWidth = 90;

// Writes the usage to standard error; the status of a usage error, 2.
int usageError(const Grammar& grammar);

} // namespace fonttab

#endif
