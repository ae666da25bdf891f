// fonttab-import: a font or a font table in, a font description for fonttab on standard
// output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "code_list.h"
#include "command_line.h"
#include "font_import.h"
#include "glyph_map.h"
#include "import_rows.h"
#include "import_text.h"
#include "output_file.h"
#include "provenance.h"
#include "sheet_options.h"
#include "size_choice.h"
#include "text_helpers.h"
#include "whole_input.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace {

const char* const program = "fonttab-import";

// What the command line asks for of the font.
enum class Action { import, list, sizes };

void report(const char* font, const fonttab::Diagnostic& d) {
    std::fputs(fonttab::failureMessage(program, font, d).c_str(), stderr);
}

// Writes what the successful result holds to standard output, or to the output file output
// when there is one, and closes standard output; false, reported, when any of it failed.
bool writeOutput(const fonttab::ImportResult& result, const char* output) {
    auto write = [&result](std::FILE* stream, fonttab::Failure& failure) {
        errno = 0; // fwrite need not set it
        if (fonttab::writeImportResult(result, [stream](std::string_view text) {
                return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
            }))
            return true;
        failure = fonttab::systemFailure(errno != 0 ? errno : EIO);
        return false;
    };
    return fonttab::writeResult(program, output, write) && fonttab::closeStdout(program);
}

// Reads the stream opened, which is null when it could not be opened, whole into bytes (a
// string, or the font's InputBytes) and closes it; false, reported under name, when it could
// not be opened or read.
template <typename Bytes> bool readFile(std::FILE* opened, const char* name, Bytes& bytes) {
    std::unique_ptr<std::FILE, fonttab::FileCloser> f(opened);
    if (!f) {
        fonttab::complain(program, "%s: %s", fonttab::quoteControlBytes(name).c_str(),
                          std::strerror(errno));
        return false;
    }
    fonttab::Diagnostic failure;
    bool read = false;
    if constexpr (std::is_same_v<Bytes, fonttab::InputBytes>)
        read = fonttab::readWholeInput(
            f.get(), bytes, failure,
            fonttab::failureMessage(program, name,
                                    fonttab::aboutFile("the file was cut short as it was read")));
    else
        read = fonttab::readWholeInput(f.get(), bytes, failure);
    if (!read) {
        report(name, failure);
        return false;
    }
    return true;
}

// Adds the pairs of the map file path to map: 0 when they are good, 1 when the file could
// not be read, 2 for a wrong pair; what went wrong is reported.
int readMapFile(const char* path, fonttab::GlyphMap& map) {
    std::string text;
    if (!readFile(std::fopen(path, "rb"), path, text))
        return 1;
    fonttab::Diagnostic failure;
    if (!fonttab::parseMapFile(text, map, failure)) {
        report(path, failure);
        return 2;
    }
    return 0;
}

// Imports or lists the one font, "-" for standard input, to output (nullptr: standard
// output); false when it could not be read, imported or written.
bool importFile(const char* path, Action action, fonttab::ImportOptions options,
                const char* output) {
    const char* font = fonttab::inputName(path);
    options.fontName = fonttab::fileNameOf(font);
    fonttab::InputBytes bytes;
    if (!readFile(fonttab::openInput(path), font, bytes))
        return false;
    fonttab::ImportResult result =
        action == Action::list    ? fonttab::listFont(std::move(bytes), options)
        : action == Action::sizes ? fonttab::listSizes(std::move(bytes), options)
                                  : fonttab::importFont(std::move(bytes), options);
    // The notes in one write, where standard error, unbuffered, would take several for each.
    std::string notes = fonttab::failureMessages(program, font, result.diagnostics);
    std::fwrite(notes.data(), 1, notes.size(), stderr);
    return result.ok && writeOutput(result, output);
}

// What the command line sets.
struct Arguments {
    fonttab::ImportOptions options;
    bool list = false;
    bool sizes = false;
    bool mapped = false;          // by --map or --map-file
    bool laidOut = false;         // a sheet's layout given beyond --cell
    const char* output = nullptr; // standard output
};

// A row of the sheet's layout that reads its value with read into options, and otherwise
// says "bad WHAT 'value': " and the hint; the usage shows it where usage says, a mode's
// line with the options that it takes.
fonttab::Option sheetOption(const char* name, const char* valueName, const char* help,
                            Arguments& arguments, const char* what, const char* hint,
                            bool (*read)(const char* value, fonttab::SheetOptions& sheet),
                            fonttab::InUsage usage, std::vector<std::string_view> takes = {}) {
    return {name,
            0,
            valueName,
            help,
            [&arguments, name, what, hint, read](const char* value, const char* program) {
                if (!read(value, arguments.options.sheet)) {
                    fonttab::complain(program, "bad %s %s: %s", what,
                                      fonttab::excerpt(value).c_str(), hint);
                    return fonttab::Parsed::usageError;
                }
                arguments.laidOut = arguments.laidOut || std::strcmp(name, "cell") != 0;
                return fonttab::Parsed::more;
            },
            usage,
            std::move(takes)};
}

// The largest scale, origin and gap: an image is at most this many pixels each way.
constexpr unsigned sheetPixels = 65535;

// The command line's grammar, whose options set arguments; a map file is read as its
// option comes, and a wrong pair in it, or in --map, is said without the usage after it.
fonttab::Grammar grammar(Arguments& arguments) {
    using fonttab::Parsed;
    fonttab::ImportOptions& options = arguments.options;
    return {
        program,
        "Reads the font FONT (BDF, PSF, a font table in C as fonttab writes it, a PNG glyph\n"
        "sheet, or any that FreeType reads: PCF, OpenType bitmap, TrueType, OpenType, WOFF),\n"
        "gzip-compressed or not (- is standard input), and writes a font description for fonttab\n"
        "to standard output: a block for each glyph from 0x01 to 0x7f, seven columns wide and as\n"
        "high as the font. A sheet that fonttab-sheet drew needs no --cell.\n"
        "\n",
        19,
        FONTTAB_VERSION,
        "font",
        {
            fonttab::clipRow(options),
            fonttab::cropRow(options),
            fonttab::sizeRow(options),
            fonttab::codesRow(options),
            fonttab::mapRow(arguments.options, arguments.mapped),
            {"map-file", 0, "FILE",
             "place the glyphs that FILE's CODE=U+XXXX lines name (# comments)",
             [&arguments](const char* value, const char*) {
                 if (int status = readMapFile(value, arguments.options.map))
                     return status == 1 ? Parsed::failure : Parsed::error;
                 arguments.mapped = true;
                 return Parsed::more;
             }},
            {"table", 0, "NAME", "of an input of several font tables, read the one named NAME",
             [&options](const char* value, const char*) {
                 options.table = value;
                 return Parsed::more;
             }},
            fonttab::modeOption("list",
                                "list the font's glyphs, by code point, instead of importing it",
                                arguments.list, {"--size", "-o"}),
            fonttab::modeOption("sizes",
                                "list the font's sizes, each with its height and how many of the\n"
                                "glyphs taken fit, instead of importing it",
                                arguments.sizes,
                                {"--crop", "--codes", "--map", "--map-file", "--table", "-o"}),
            sheetOption("cell", "WxH",
                        "read a PNG glyph sheet of cells of W by H font pixels, each 1 to\n"
                        "255, rather than one that fonttab-sheet drew",
                        arguments, "cell size", "give WxH, font pixels each way, 1 to 255",
                        [](const char* v, fonttab::SheetOptions& s) {
                            return fonttab::parseDecimalPair(v, 'x', 1, 255, s.cellWidth,
                                                             s.cellHeight);
                        },
                        fonttab::InUsage::mode,
                        {"--scale", "--first", "--columns", "--origin", "--gap", "--invert",
                         "--clip", "--crop", "--codes", "-o"}),
            sheetOption(
                "scale", "N", "of a sheet: image pixels a side of a font pixel, 1 by default",
                arguments, "scale", "give image pixels, 1 to 65535",
                [](const char* v, fonttab::SheetOptions& s) {
                    int n = 0;
                    bool ok = fonttab::parseDecimal(v, 1, sheetPixels, n);
                    s.scale = ok ? static_cast<unsigned>(n) : s.scale;
                    return ok;
                },
                fonttab::InUsage::none),
            sheetOption(
                "first", "CODE", "of a sheet: the code of the top left cell, 0x20 by default",
                arguments, "code", "give a code from 0x00 to 0x7f (0x20, 32 or A)",
                [](const char* v, fonttab::SheetOptions& s) {
                    return fonttab::parseSheetCode(v, s.first);
                },
                fonttab::InUsage::none),
            sheetOption(
                "columns", "N", "of a sheet: cells a row, by default as many as its width holds",
                arguments, "columns", "give cells, 1 to 128",
                [](const char* v, fonttab::SheetOptions& s) {
                    int n = 0;
                    bool ok = fonttab::parseDecimal(v, 1, 128, n);
                    s.columns = ok ? static_cast<unsigned>(n) : s.columns;
                    return ok;
                },
                fonttab::InUsage::none),
            sheetOption(
                "origin", "X,Y",
                "of a sheet: image pixels left of and above the first cell, 0,0\n"
                "by default",
                arguments, "origin", "give X,Y in image pixels, 0 to 65535",
                [](const char* v, fonttab::SheetOptions& s) {
                    return fonttab::parseDecimalPair(v, ',', 0, sheetPixels, s.originX, s.originY);
                },
                fonttab::InUsage::none),
            sheetOption(
                "gap", "X,Y", "of a sheet: image pixels between two cells each way, 0,0 by default",
                arguments, "gap", "give X,Y in image pixels, 0 to 65535",
                [](const char* v, fonttab::SheetOptions& s) {
                    return fonttab::parseDecimalPair(v, ',', 0, sheetPixels, s.gapX, s.gapY);
                },
                fonttab::InUsage::none),
            {"invert", 0, nullptr,
             "of a sheet: its glyphs are light on dark, or its clear pixels opaque",
             [&arguments](const char*, const char*) {
                 arguments.options.sheet.invert = true;
                 arguments.laidOut = true;
                 return Parsed::more;
             },
             fonttab::InUsage::none},
            fonttab::outputOption(
                "write to FILE, which appears only when whole, not standard output",
                arguments.output),
            fonttab::helpOption("print this help and exit"),
            fonttab::versionOption("print the version and exit"),
        }};
}

} // namespace

// An allocation that fails anywhere ends the program here, cleanly.
int main(int argc, char* argv[]) try {
    Arguments arguments;
    fonttab::Grammar rules = grammar(arguments);
    fonttab::CommandLine line = fonttab::readCommandLine(rules, argc, argv);
    if (!line.run)
        return line.status;
    const fonttab::ImportOptions& options = arguments.options;
    if (arguments.list &&
        (options.clip || arguments.mapped || options.codes || options.crop || arguments.sizes)) {
        fonttab::complain(program, "--list shows the font as it is, without --clip, --crop, "
                                   "--codes, --sizes or a map");
        return fonttab::usageError(rules);
    }
    if (arguments.laidOut && options.sheet.cellWidth == 0) {
        fonttab::complain(program, "--scale, --first, --columns, --origin, --gap and --invert "
                                   "lay out a sheet of the cells that --cell gives");
        return fonttab::usageError(rules);
    }
    if (arguments.sizes && (options.clip || options.pixelSize != 0)) {
        fonttab::complain(program, "--sizes shows every size, without --size or --clip");
        return fonttab::usageError(rules);
    }
    Action action = arguments.list    ? Action::list
                    : arguments.sizes ? Action::sizes
                                      : Action::import;
    return importFile(line.operand, action, options, arguments.output) ? 0 : 1;
} catch (const std::bad_alloc&) {
    fonttab::complain(program, "out of memory");
    return 1;
}
