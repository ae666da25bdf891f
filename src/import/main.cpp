// fonttab-import: a font or a font table in, a font description for fonttab on standard
// output.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "code_list.h"
#include "command_line.h"
#include "font_import.h"
#include "glyph_map.h"
#include "gzip_input.h"
#include "size_choice.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace {

const char* const program = "fonttab-import";

// What the command line asks for; a wrong pair of a map, or a wrong list of codes, is a
// usage error whose message needs no usage line after it.
enum class Action { import, list, sizes, help, version, usageError, mapError, failure };

const char* const usage =
    "usage: fonttab-import [--clip] [--crop] [--size PX] [--codes LIST] [--map CODE=U+XXXX,...]\n"
    "                      [--map-file FILE] [--table NAME] FONT\n"
    "       fonttab-import --list [--size PX] FONT\n"
    "       fonttab-import --sizes [--crop] [--codes LIST] [--map CODE=U+XXXX,...]\n"
    "                      [--map-file FILE] [--table NAME] FONT\n";
const char* const help =
    "Reads the font FONT (BDF, PSF, a font table in C as fonttab writes it, or any that\n"
    "FreeType reads: PCF, OpenType bitmap, TrueType, OpenType, WOFF), gzip-compressed or not\n"
    "(- is standard input), and writes a font description for fonttab to standard output: a\n"
    "block for each glyph from 0x01 to 0x7f, seven columns wide and as high as the font.\n"
    "\n"
    "  --clip           drop the pixels outside the seven columns and the font's rows, and\n"
    "                   name the glyphs that lost some, instead of failing\n"
    "  --crop           drop the rows at the top and the bottom that no glyph has ink in\n"
    "  --size PX        take the font at PX pixels per em, 1 to 255: an outline font needs\n"
    "                   it, a bitmap font of several sizes picks its strike of PX\n"
    "  --codes LIST     give only the codes of LIST (0x20-0x7e,0x01 or A-Z) the font's own\n"
    "                   glyphs; the codes of a map are taken all the same\n"
    "  --map CODE=U+XXXX,...\n"
    "                   place the font's glyph of code point U+XXXX at CODE (0x01 to 0x7f)\n"
    "  --map-file FILE  place the glyphs that FILE's CODE=U+XXXX lines name (# comments)\n"
    "  --table NAME     of an input of several font tables, read the one named NAME\n"
    "  --list           list the font's glyphs, by code point, instead of importing it\n"
    "  --sizes          list the font's sizes, each with its height and how many of the\n"
    "                   glyphs taken fit, instead of importing it\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n";

void report(const char* font, const fonttab::Diagnostic& d) {
    std::fputs(fonttab::formatDiagnostic(program, font, d).c_str(), stderr);
}

// Writes text to standard output and closes it; false, reported, when any of it failed.
bool writeOutput(std::string_view text) {
    fonttab::writeText(text);
    return fonttab::closeStdout(program);
}

// The value of the option name when arg is that option, "--map=V" or "--map" with V the next
// argument; nullptr when it is not, or when the value is missing, which sets missing.
const char* optionValue(std::string_view name, int argc, char* argv[], int& i, bool& missing) {
    std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) != name)
        return nullptr;
    if (arg.size() > name.size())
        return arg[name.size()] == '=' ? argv[i] + name.size() + 1 : nullptr;
    missing = i + 1 == argc;
    return missing ? nullptr : argv[++i];
}

// Reads the file at path whole into bytes, or standard input for the font's "-"; false,
// reported under name, when it cannot be opened or read.
bool readFile(const char* path, bool font, const char* name, std::string& bytes) {
    std::unique_ptr<std::FILE, fonttab::FileCloser> f(
        font && std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb"));
    if (!f) {
        fonttab::complain(program, "%s: %s", name, std::strerror(errno));
        return false;
    }
    fonttab::Diagnostic failure;
    if (!fonttab::readWholeInput(f.get(), bytes, failure)) {
        report(name, failure);
        return false;
    }
    return true;
}

// Adds the pairs of the map file path to map: 0 when they are good, 1 when the file could
// not be read, 2 for a wrong pair; what went wrong is reported.
int readMapFile(const char* path, fonttab::GlyphMap& map) {
    std::string text;
    if (!readFile(path, false, path, text))
        return 1;
    fonttab::Diagnostic failure;
    if (!fonttab::parseMapFile(text, map, failure)) {
        report(path, failure);
        return 2;
    }
    return 0;
}

// Imports or lists the one font, "-" for standard input; false when it could not be read,
// imported or written.
bool importFile(const char* path, Action action, const fonttab::ImportOptions& options) {
    // The name that every program gives standard input in its messages.
    const char* font = std::strcmp(path, "-") == 0 ? "standard input" : path;
    std::string bytes;
    if (!readFile(path, true, font, bytes))
        return false;
    fonttab::ImportResult result =
        action == Action::list    ? fonttab::listFont(std::move(bytes), options)
        : action == Action::sizes ? fonttab::listSizes(std::move(bytes), options)
                                  : fonttab::importFont(std::move(bytes), options);
    for (const fonttab::Diagnostic& d : result.diagnostics)
        report(font, d);
    return result.ok && writeOutput(result.description);
}

// Reads the command line into options and the font's path; the first --help or --version
// wins. A usage error is reported, and so is a map file that cannot be read (failure).
Action parseArguments(int argc, char* argv[], fonttab::ImportOptions& options, const char*& font) {
    bool list = false, sizes = false, mapped = false, missing = false;
    int operands = 0;
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (onlyOperands || arg.size() < 2 || arg[0] != '-') {
            font = argv[i];
            ++operands;
        } else if (arg == "--") {
            onlyOperands = true;
        } else if (arg == "--clip") {
            options.clip = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--sizes") {
            sizes = true;
        } else if (arg == "--crop") {
            options.crop = true;
        } else if (arg == "--help") {
            return Action::help;
        } else if (arg == "--version") {
            return Action::version;
        } else if (const char* size = optionValue("--size", argc, argv, i, missing)) {
            // The heights that a description holds.
            int pixels = 0;
            if (!fonttab::parseDecimal(size, 1, 255, pixels)) {
                fonttab::complain(program, "bad size '%s': give pixels per em, 1 to 255", size);
                return Action::usageError;
            }
            options.pixelSize = static_cast<unsigned>(pixels);
        } else if (const char* pairs = optionValue("--map", argc, argv, i, missing)) {
            std::string error;
            if (!fonttab::parseMapPairs(pairs, options.map, error)) {
                fonttab::complain(program, "--map: %s", error.c_str());
                return Action::mapError;
            }
            mapped = true;
        } else if (const char* path = optionValue("--map-file", argc, argv, i, missing)) {
            if (int status = readMapFile(path, options.map))
                return status == 1 ? Action::failure : Action::mapError;
            mapped = true;
        } else if (const char* codes = optionValue("--codes", argc, argv, i, missing)) {
            std::string error;
            if (!options.codes)
                options.codes.emplace();
            if (!fonttab::parseCodeList(codes, *options.codes, error)) {
                fonttab::complain(program, "--codes: %s", error.c_str());
                return Action::mapError;
            }
        } else if (const char* name = optionValue("--table", argc, argv, i, missing)) {
            options.table = name;
        } else if (missing) {
            fonttab::complain(program, "option '%s' needs a value", argv[i]);
            return Action::usageError;
        } else {
            fonttab::complain(program, "unknown option '%s'", argv[i]);
            return Action::usageError;
        }
    }
    if (operands != 1) {
        fonttab::complain(program, "%s",
                          operands == 0 ? "no font given" : "more than one font given");
        return Action::usageError;
    }
    if (list && (options.clip || mapped || options.codes || options.crop || sizes)) {
        fonttab::complain(program, "--list shows the font as it is, without --clip, --crop, "
                                   "--codes, --sizes or a map");
        return Action::usageError;
    }
    if (sizes && (options.clip || options.pixelSize != 0)) {
        fonttab::complain(program, "--sizes shows every size, without --size or --clip");
        return Action::usageError;
    }
    return list ? Action::list : sizes ? Action::sizes : Action::import;
}

} // namespace

int main(int argc, char* argv[]) {
    fonttab::ImportOptions options;
    const char* font = nullptr;
    switch (Action action = parseArguments(argc, argv, options, font)) {
    case Action::usageError:
        std::fputs(usage, stderr);
        return 2;
    case Action::mapError:
        return 2;
    case Action::failure:
        return 1;
    case Action::help:
        return writeOutput(std::string(usage) + help) ? 0 : 1;
    case Action::version:
        return writeOutput(std::string(program) + " " FONTTAB_VERSION "\n") ? 0 : 1;
    case Action::import:
    case Action::list:
    case Action::sizes:
        return importFile(font, action, options) ? 0 : 1;
    }
    return 1;
}
