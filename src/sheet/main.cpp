// fonttab-sheet: draws a font description as a PNG glyph sheet.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "command_line.h"
#include "font_table.h"
#include "label_font.h"
#include "output_file.h"
#include "sheet_png.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace fonttab {

namespace {

const char program[] = "fonttab-sheet";

struct Options {
    int scale = defaultScale;
    const char* output = nullptr; // standard output
    const char* description = nullptr;
    const char* text = nullptr; // no line of text
    bool textOnly = false;
};

// The command line's grammar, whose options set options.
Grammar grammar(Options& options) {
    return {program,
            "Draws the font description DESCRIPTION ('-' for standard input) as a PNG\n"
            "glyph sheet: the 128 codes in 8 rows of 16 cells.\n"
            "\n",
            14,
            FONTTAB_VERSION,
            "description",
            {
                decimalOption(
                    "scale", "N", "draw each glyph pixel as N by N pixels, 1 to 32 (default 4)",
                    options.scale, minScale, maxScale, "scale", "give an integer from %d to %d"),
                {"text", 0, "TEXT",
                 "draw TEXT in the font under the sheet; \\xHH is the code\n"
                 "0xHH, \\\\ a backslash",
                 [&options](const char* value, const char*) {
                     options.text = value;
                     return Parsed::more;
                 }},
                needing(flagOption("text-only", "draw the text alone, without the sheet",
                                   options.textOnly),
                        "--text"),
                outputOption("write the PNG to FILE instead of standard output", options.output),
                helpOption("show this help and exit"),
                versionOption("show the version and exit"),
            }};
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
    const char* name = inputName(options.description);
    std::unique_ptr<std::FILE, FileCloser> in(openInput(options.description));
    if (!in) {
        complain(program, "%s: %s", quoteControlBytes(name).c_str(), std::strerror(errno));
        return false;
    }
    // The reading names the description in its read errors, which then start with the
    // program's name as its other messages do; its diagnostics of the format are fonttab's.
    std::string readName = std::string(program) + ": " + name;
    auto glyphs = std::make_unique<DescriptionGlyphs>();
    auto input = std::make_unique<Input>(in.get());
    bool read = readDescription(*input, readName.c_str(), *glyphs);
    in.reset();
    if (!read) {
        // A font or an image given in place of a description: which program reads it.
        std::string advice =
            importAdvice({input->head, input->headLength}, name, options.description);
        if (!advice.empty())
            complain(program, "%s", advice.c_str());
        return false;
    }

    std::string text = options.text ? textCodes(options.text) : std::string();
    SheetLayout layout =
        sheetLayout(glyphs->pixelHeight, options.scale, text.size(), options.textOnly);
    if (!fitsSheetLimit(layout)) {
        int largest =
            largestFittingScale(glyphs->pixelHeight, options.scale, text.size(), options.textOnly);
        if (largest == 0) {
            complain(program,
                     "%s: the text of %zu codes is too long for a picture of at most %zu pixels "
                     "each way",
                     quoteControlBytes(name).c_str(), text.size(), maxSheetSide);
            return false;
        }
        complain(program,
                 "%s: at --scale %d the sheet would be %zu x %zu pixels, more than %zu each way; "
                 "--scale %d is the largest that fits",
                 quoteControlBytes(name).c_str(), options.scale, layout.width, layout.height,
                 maxSheetSide, largest);
        return false;
    }

    return writeResult(program, options.output, [&](std::FILE* out, Failure& failure) {
        return writeSheetPng(out, *glyphs, layout, basic_8, failure, text);
    });
}

} // namespace

} // namespace fonttab

// An allocation that fails anywhere ends the program here, cleanly.
int main(int argc, char* argv[]) try {
    using namespace fonttab;
    Options options;
    Grammar rules = grammar(options);
    CommandLine line = readCommandLine(rules, argc, argv);
    if (!line.run)
        return line.status;
    options.description = line.operand;
    if (!drawSheet(options))
        return 1;
    return closeStdout(program) ? 0 : 1;
} catch (const std::bad_alloc&) {
    fonttab::complain(fonttab::program, "out of memory");
    return 1;
}
