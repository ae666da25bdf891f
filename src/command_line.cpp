#include "command_line.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <utility>

#include "text_helpers.h"

namespace fonttab {

void complain(const char* program, const char* format, ...) {
    std::fprintf(stderr, "%s: ", program);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

bool parseDecimal(std::string_view text, int low, int high, int& value) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < low || number > high)
        return false;
    value = number;
    return true;
}

namespace {

// Whether a file operand or value names the standard stream instead.
bool namesStandardStream(const char* operand) {
    return std::strcmp(operand, "-") == 0;
}

// Text from the command line as a message quotes it, cut after shownBytes.
std::string quotedArgument(std::string_view text) {
    return quoted(text, shownBytes);
}

} // namespace

const char* inputName(const char* operand) {
    return namesStandardStream(operand) ? "standard input" : operand;
}

std::FILE* openInput(const char* operand) {
    return namesStandardStream(operand) ? stdin : std::fopen(operand, "rb");
}

bool closeStdout(const char* program) {
    if (closeOutput())
        return true;
    complain(program, "standard output: %s", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

Option helpOption(const char* help) {
    Option row{"help", 0, nullptr, help, [](const char*, const char*) { return Parsed::help; }};
    row.usage = InUsage::none;
    return row;
}

Option versionOption(const char* help) {
    Option row{"version", 0, nullptr, help,
               [](const char*, const char*) { return Parsed::version; }};
    row.usage = InUsage::none;
    return row;
}

Option flagOption(const char* name, const char* help, bool& target) {
    return {name, 0, nullptr, help, [&target](const char*, const char*) {
                target = true;
                return Parsed::more;
            }};
}

Option modeOption(const char* name, const char* help, bool& target,
                  std::vector<std::string_view> takes) {
    Option mode = flagOption(name, help, target);
    mode.usage = InUsage::mode;
    mode.takes = std::move(takes);
    return mode;
}

Option needing(Option option, const char* other) {
    option.needs = other;
    return option;
}

Option outputOption(const char* help, const char*& target) {
    return {nullptr, 'o', "FILE", help, [&target](const char* value, const char*) {
                target = namesStandardStream(value) ? nullptr : value;
                return Parsed::more;
            }};
}

Option decimalRow(const char* name, const char* valueName, const char* help, int low, int high,
                  const char* what, const char* hint, std::function<void(int)> store) {
    return {name, 0, valueName, help,
            [low, high, what, hint, store](const char* value, const char* program) {
                int number = 0;
                if (parseDecimal(value, low, high, number)) {
                    store(number);
                    return Parsed::more;
                }
                char advice[200];
                std::snprintf(advice, sizeof advice, hint, low, high);
                complain(program, "bad %s %s: %s", what, quotedArgument(value).c_str(), advice);
                return Parsed::usageError;
            }};
}

namespace {

// The codes that getopt_long returns for the long names: above every letter's.
constexpr int firstRowCode = 256;

// How the usage spells an option: "-o", "--port".
std::string spelling(const Option& option) {
    return option.letter != 0 ? std::string{'-', option.letter} : "--" + std::string(option.name);
}

// Whether text is how the usage spells option, without making the spelling.
bool spelledAs(const Option& option, std::string_view text) {
    if (option.letter != 0)
        return text.size() == 2 && text[0] == '-' && text[1] == option.letter;
    return text.substr(0, 2) == "--" && text.substr(2) == option.name;
}

// How the usage shows an option: "[-o FILE]", and the options that need it inside its
// brackets, "[--text TEXT [--text-only]]".
std::string bracketed(const Grammar& grammar, const Option& option) {
    std::string text = "[" + spelling(option);
    if (option.valueName != nullptr)
        text += " " + std::string(option.valueName);
    for (const Option& inner : grammar.options)
        if (inner.needs != nullptr && spelledAs(option, inner.needs))
            text += " " + bracketed(grammar, inner);
    return text + "]";
}

// How the help names an option: "-o FILE", "--port N".
std::string synopsis(const Option& option) {
    std::string text;
    if (option.letter != 0)
        text = {'-', option.letter};
    if (option.name != nullptr)
        text += (text.empty() ? "--" : ", --") + std::string(option.name);
    if (option.valueName != nullptr)
        text += " " + std::string(option.valueName);
    return text;
}

// The usage, the help's text and a line for each option, its help at the grammar's column
// or, after a synopsis too long for it, on the next line there.
std::string helpText(const Grammar& grammar) {
    std::string text = usageText(grammar) + grammar.about;
    auto column = static_cast<std::size_t>(grammar.helpColumn);
    std::string indent(column, ' ');
    for (const Option& option : grammar.options) {
        std::string line = "  " + synopsis(option);
        if (line.size() + 2 > column)
            line += "\n" + indent;
        else
            line = padRight(std::move(line), column);
        for (std::string_view help = option.help;;) {
            std::size_t end = help.find('\n');
            line.append(help.substr(0, end)) += '\n';
            if (end == std::string_view::npos)
                break;
            help.remove_prefix(end + 1);
            line += indent;
        }
        text += line;
    }
    return text;
}

// Whether the command-line element that getopt_long read as the option name spells its
// name whole: "--name" or "--name=VALUE", not an abbreviation of it.
bool wholeName(std::string_view element, std::string_view name) {
    if (element.substr(0, 2) != "--" || element.substr(2, name.size()) != name)
        return false;
    return element.size() == name.size() + 2 || element[name.size() + 2] == '=';
}

// The row given without the option that it needs; nullptr when there is none. given says
// which rows the command line gave.
const Option* givenAlone(const Grammar& grammar, const std::vector<bool>& given) {
    auto isGiven = [&](std::string_view spelled) {
        for (std::size_t i = 0; i < grammar.options.size(); ++i)
            if (given[i] && spelling(grammar.options[i]) == spelled)
                return true;
        return false;
    };
    for (std::size_t i = 0; i < grammar.options.size(); ++i)
        if (given[i] && grammar.options[i].needs != nullptr && !isGiven(grammar.options[i].needs))
            return &grammar.options[i];
    return nullptr;
}

CommandLine exitWith(int status) {
    CommandLine end;
    end.status = status;
    return end;
}

// Writes text to standard output and closes it; the status to exit with.
CommandLine writeAndExit(const char* program, const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return exitWith(closeStdout(program) ? 0 : 1);
}

} // namespace

std::string usageText(const Grammar& grammar) {
    std::string operand = grammar.operand;
    for (char& c : operand)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Continued lines begin under the first option.
    std::string indent(std::strlen("usage: ") + std::strlen(grammar.program) + 1, ' ');
    // The words of each line: the first, of every option, then one for each mode.
    std::vector<std::vector<std::string>> lines(1);
    for (const Option& option : grammar.options)
        if (option.usage == InUsage::option && option.needs == nullptr)
            lines[0].push_back(bracketed(grammar, option));
    for (const Option& mode : grammar.options) {
        if (mode.usage != InUsage::mode)
            continue;
        std::string spelled = spelling(mode);
        if (mode.valueName != nullptr)
            spelled += " " + std::string(mode.valueName);
        std::vector<std::string>& words = lines.emplace_back(1, spelled);
        for (std::string_view taken : mode.takes)
            for (const Option& option : grammar.options)
                if (spelledAs(option, taken))
                    words.push_back(bracketed(grammar, option));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = (i == 0 ? "usage: " : "       ") + std::string(grammar.program);
        lines[i].push_back(operand);
        for (const std::string& word : lines[i]) {
            if (line.size() + 1 + word.size() > usageWidth) {
                text += line + "\n";
                line = indent + word;
            } else {
                line += " " + word;
            }
        }
        text += line + "\n";
    }
    return text;
}

int usageError(const Grammar& grammar) {
    std::fputs(usageText(grammar).c_str(), stderr);
    return 2;
}

CommandLine readCommandLine(const Grammar& grammar, int argc, char* argv[]) {
    // Operands are returned in order, as code 1 ("-"), and getopt_long's own messages,
    // which would not quote the text, are off (":").
    std::string letters = "-:";
    std::vector<option> names;
    for (std::size_t i = 0; i < grammar.options.size(); ++i) {
        const Option& row = grammar.options[i];
        int argument = row.valueName != nullptr ? required_argument : no_argument;
        if (row.name != nullptr)
            names.push_back({row.name, argument, nullptr, firstRowCode + static_cast<int>(i)});
        if (row.letter != 0)
            letters +=
                row.valueName != nullptr ? std::string{row.letter, ':'} : std::string{row.letter};
    }
    names.push_back({});

    const char* program = grammar.program;
    CommandLine result;
    int operands = 0;
    std::vector<bool> given(grammar.options.size());
    opterr = 0;
    optind = 0; // a scan from the start, whatever came before
    for (;;) {
        int at = optind == 0 ? 1 : optind; // the element that this call reads first
        int code = getopt_long(argc, argv, letters.c_str(), names.data(), nullptr);
        if (code == -1)
            break;
        if (code == 1) {
            result.operand = optarg;
            ++operands;
            continue;
        }
        // The row read: of a value missing (':'), optopt tells which.
        int read = code == ':' ? optopt : code;
        const Option* row = nullptr;
        if (read >= firstRowCode)
            row = &grammar.options[static_cast<std::size_t>(read - firstRowCode)];
        for (const Option& option : grammar.options)
            if (code != '?' && option.letter == read)
                row = &option;
        const char* element = argv[at];
        if (row == nullptr || (read >= firstRowCode && !wholeName(element, row->name))) {
            complain(program, "unknown option %s", quotedArgument(element).c_str());
            return exitWith(usageError(grammar));
        }
        if (code == ':') {
            complain(program, "option %s needs a value", quotedArgument(element).c_str());
            return exitWith(usageError(grammar));
        }
        given[static_cast<std::size_t>(row - grammar.options.data())] = true;
        switch (row->set(optarg, program)) {
        case Parsed::more:
            continue;
        case Parsed::help:
            return writeAndExit(program, helpText(grammar));
        case Parsed::version:
            return writeAndExit(program, std::string(program) + " " + grammar.version + "\n");
        case Parsed::usageError:
            return exitWith(usageError(grammar));
        case Parsed::error:
            return exitWith(2);
        case Parsed::failure:
            return exitWith(1);
        }
    }
    // After "--", getopt_long leaves the rest to its caller.
    for (; optind < argc; ++optind, ++operands)
        result.operand = argv[optind];
    if (operands != 1) {
        complain(program, operands == 0 ? "no %s given" : "more than one %s given",
                 grammar.operand);
        return exitWith(usageError(grammar));
    }
    if (const Option* alone = givenAlone(grammar, given)) {
        complain(program, "option %s needs %s", quoted(spelling(*alone)).c_str(),
                 quoted(alone->needs).c_str());
        return exitWith(usageError(grammar));
    }
    result.run = true;
    return result;
}

} // namespace fonttab
