#include "command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <getopt.h>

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

bool closeStdout(const char* program) {
    if (closeOutput())
        return true;
    complain(program, "standard output: %s", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

Option helpOption(const char* help) {
    return {"help", 0, nullptr, help, [](const char*, const char*) { return Parsed::help; }};
}

Option versionOption(const char* help) {
    return {"version", 0, nullptr, help, [](const char*, const char*) { return Parsed::version; }};
}

Option flagOption(const char* name, const char* help, bool& target) {
    return {name, 0, nullptr, help, [&target](const char*, const char*) {
                target = true;
                return Parsed::more;
            }};
}

Option decimalOption(const char* name, const char* valueName, const char* help, int& target,
                     int low, int high, const char* what, const char* hint) {
    return {name, 0, valueName, help,
            [&target, low, high, what, hint](const char* value, const char* program) {
                if (parseDecimal(value, low, high, target))
                    return Parsed::more;
                char advice[200];
                std::snprintf(advice, sizeof advice, hint, low, high);
                complain(program, "bad %s %s: %s", what, quoted(value).c_str(), advice);
                return Parsed::usageError;
            }};
}

namespace {

// The codes that getopt_long returns for the long names: above every letter's.
constexpr int firstRowCode = 256;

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
    std::string text = std::string(grammar.usage) + grammar.about;
    auto column = static_cast<std::size_t>(grammar.helpColumn);
    std::string indent(column, ' ');
    for (const Option& option : grammar.options) {
        std::string line = "  " + synopsis(option);
        if (line.size() + 2 > column)
            line += "\n" + indent;
        else
            line.append(column - line.size(), ' ');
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

int usageError(const Grammar& grammar) {
    std::fputs(grammar.usage, stderr);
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
            complain(program, "unknown option %s", quoted(element).c_str());
            return exitWith(usageError(grammar));
        }
        if (code == ':') {
            complain(program, "option %s needs a value", quoted(element).c_str());
            return exitWith(usageError(grammar));
        }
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
    result.run = true;
    return result;
}

} // namespace fonttab
