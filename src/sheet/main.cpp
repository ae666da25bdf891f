// fonttab-sheet: draws a font description as a PNG glyph sheet.
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "command_line.h"
#include "font_table.h"
#include "label_font.h"
#include "output_file.h"
#include "sheet.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace fonttab {

namespace {

const char program[] = "fonttab-sheet";
const char usage[] =
    "usage: fonttab-sheet [--scale N] [--text TEXT [--text-only]] [-o FILE] DESCRIPTION\n";
const char help[] = "Draws the font description DESCRIPTION ('-' for standard input) as a PNG\n"
                    "glyph sheet: the 128 codes in 8 rows of 16 cells.\n"
                    "\n"
                    "  --scale N   draw each glyph pixel as N by N pixels, 1 to 32 (default 4)\n"
                    "  --text TEXT draw TEXT in the font under the sheet; \\xHH is the code\n"
                    "              0xHH, \\\\ a backslash\n"
                    "  --text-only draw the text alone, without the sheet\n"
                    "  -o FILE     write the PNG to FILE instead of standard output\n"
                    "  --help      show this help and exit\n"
                    "  --version   show the version and exit\n";

struct Options {
    int scale = defaultScale;
    const char* output = nullptr; // standard output
    const char* description = nullptr;
    const char* text = nullptr; // no line of text
    bool textOnly = false;
};

enum class Action { draw, help, version, usageError };

// Reads the command line into options; the first --help or --version wins.
Action parseArguments(int argc, char* argv[], Options& options) {
    int operands = 0;
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (onlyOperands || arg == "-" || arg.substr(0, 1) != "-") {
            options.description = argv[i];
            ++operands;
            continue;
        }
        if (arg == "--") {
            onlyOperands = true;
            continue;
        }
        if (arg == "--help")
            return Action::help;
        if (arg == "--version")
            return Action::version;
        if (arg == "--text-only") {
            options.textOnly = true;
            continue;
        }
        if (arg == "--text" || arg.substr(0, 7) == "--text=") {
            if (arg == "--text" && i + 1 == argc) {
                complain(program, "option '--text' needs a value");
                return Action::usageError;
            }
            options.text = arg == "--text" ? argv[++i] : argv[i] + 7;
            continue;
        }
        bool scale = arg == "--scale" || arg.substr(0, 8) == "--scale=";
        if (!scale && arg.substr(0, 2) != "-o") {
            complain(program, "unknown option '%s'", argv[i]);
            return Action::usageError;
        }
        const char* value = argv[i] + (scale ? 8 : 2); // after "--scale=" or "-o"
        if (arg == "--scale" || arg == "-o") {
            if (i + 1 == argc) {
                complain(program, "option '%s' needs a value", argv[i]);
                return Action::usageError;
            }
            value = argv[++i];
        }
        if (!scale)
            options.output = std::strcmp(value, "-") == 0 ? nullptr : value;
        else if (!parseDecimal(value, minScale, maxScale, options.scale)) {
            complain(program, "bad scale '%s': give an integer from %d to %d", value, minScale,
                     maxScale);
            return Action::usageError;
        }
    }
    if (operands != 1) {
        complain(program, "%s",
                 operands == 0 ? "no description given" : "more than one description given");
        return Action::usageError;
    }
    if (options.textOnly && options.text == nullptr) {
        complain(program, "option '--text-only' needs '--text'");
        return Action::usageError;
    }
    return Action::draw;
}

// Reads the description and writes its sheet; false after a failure, which is reported.
bool drawSheet(const Options& options) {
    bool toStdout = options.output == nullptr;
    // Checked before anything is read, as a compressor does: the bytes would only garble
    // the terminal.
    if (toStdout && isatty(STDOUT_FILENO)) {
        complain(program,
                 "standard output: is a terminal, where a PNG is not written; give -o FILE or "
                 "redirect it");
        return false;
    }
    bool fromStdin = std::strcmp(options.description, "-") == 0;
    const char* name = fromStdin ? "standard input" : options.description;
    std::FILE* in = fromStdin ? stdin : std::fopen(options.description, "r");
    if (in == nullptr) {
        reportError(name); // as fonttab reports it
        return false;
    }
    auto glyphs = std::make_unique<SheetGlyphs>();
    bool read = readDescription(in, name, *glyphs);
    if (!fromStdin)
        std::fclose(in); // only read: a failure to close it loses nothing
    if (!read)
        return false;

    std::string text = options.text ? textCodes(options.text) : std::string();
    SheetLayout layout =
        sheetLayout(glyphs->pixelHeight, options.scale, text.size(), options.textOnly);
    if (!fitsSheetLimit(layout)) {
        int largest =
            largestFittingScale(glyphs->pixelHeight, options.scale, text.size(), options.textOnly);
        if (largest == 0) {
            complain(program,
                     "%s: the text of %zu codes is too long for a picture of at most %zu "
                     "pixels each way",
                     name, text.size(), maxSheetSide);
            return false;
        }
        complain(program,
                 "%s: at --scale %d the sheet would be %zu x %zu pixels, more than %zu each way; "
                 "--scale %d is the largest that fits",
                 name, options.scale, layout.width, layout.height, maxSheetSide, largest);
        return false;
    }

    std::string reason;
    if (toStdout) {
        if (writeSheetPng(stdout, *glyphs, layout, basic_8, reason, text))
            return true;
        complain(program, "standard output: %s", reason.c_str());
        return false;
    }
    OutputFile out;
    if (!openOutputFile(out, options.output)) {
        complain(program, "%s: %s", options.output, out.reason.c_str());
        return false;
    }
    if (!writeSheetPng(out.file, *glyphs, layout, basic_8, reason, text)) {
        complain(program, "%s: %s", options.output, reason.c_str());
        return false;
    }
    if (!commitOutputFile(out)) {
        complain(program, "%s: %s", options.output, out.reason.c_str());
        return false;
    }
    return true;
}

} // namespace

} // namespace fonttab

int main(int argc, char* argv[]) {
    using namespace fonttab;
    Options options;
    switch (parseArguments(argc, argv, options)) {
    case Action::usageError:
        std::fputs(usage, stderr);
        return 2;
    case Action::help:
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return closeStdout(program) ? 0 : 1;
    case Action::version:
        std::fputs("fonttab-sheet " FONTTAB_VERSION "\n", stdout);
        return closeStdout(program) ? 0 : 1;
    case Action::draw:
        break;
    }
    if (!drawSheet(options))
        return 1;
    return closeStdout(program) ? 0 : 1;
}
