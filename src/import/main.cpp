// fonttab-import: a font in, a font description for fonttab on standard output.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "font_import.h"
#include "glyph_map.h"
#include "gzip_input.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace {

const char* const program = "fonttab-import";
const char* const usage =
    "usage: fonttab-import [--clip] [--size PX] [--map CODE=U+XXXX,...] [--map-file FILE] FONT\n"
    "       fonttab-import --list [--size PX] FONT\n";
const char* const help =
    "Reads the font FONT (BDF, PSF, or any that FreeType reads: PCF, OpenType bitmap,\n"
    "TrueType, OpenType, WOFF), gzip-compressed or not (- is standard input), and writes a\n"
    "font description for fonttab to standard output: a block for each glyph from 0x01 to\n"
    "0x7f, seven columns wide and as high as the font.\n"
    "\n"
    "  --clip           drop the pixels outside the seven columns and the font's rows, and\n"
    "                   name the glyphs that lost some, instead of failing\n"
    "  --size PX        take the font at PX pixels per em, 1 to 255: an outline font needs\n"
    "                   it, a bitmap font of several sizes picks its strike of PX\n"
    "  --map CODE=U+XXXX,...\n"
    "                   place the font's glyph of code point U+XXXX at CODE (0x01 to 0x7f)\n"
    "  --map-file FILE  place the glyphs that FILE's CODE=U+XXXX lines name (# comments)\n"
    "  --list           list the font's glyphs, by code point, instead of importing it\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n";

void report(const char* font, const fonttab::Diagnostic& d) {
    std::fputs(fonttab::formatDiagnostic(program, font, d).c_str(), stderr);
}

// Writes text to standard output and closes it; false, reported, when any of it failed.
bool writeOutput(std::string_view text) {
    fonttab::writeText(text);
    if (fonttab::closeOutput())
        return true;
    std::fprintf(stderr, "%s: standard output: %s\n", program, std::strerror(errno));
    return false;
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

// Adds the pairs of the map file path to map: 0 when they are good, 1 when the file could
// not be read, 2 for a wrong pair; what went wrong is reported.
int readMapFile(const char* path, fonttab::GlyphMap& map) {
    std::unique_ptr<std::FILE, fonttab::FileCloser> f(std::fopen(path, "rb"));
    if (!f) {
        std::fprintf(stderr, "%s: %s: %s\n", program, path, std::strerror(errno));
        return 1;
    }
    std::string text;
    fonttab::Diagnostic failure;
    if (!fonttab::readWholeInput(f.get(), text, failure)) {
        report(path, failure);
        return 1;
    }
    if (!fonttab::parseMapFile(text, map, failure)) {
        report(path, failure);
        return 2;
    }
    return 0;
}

// Imports or lists the one font; false when it could not be read, imported or written.
bool importFile(const char* font, bool clip, unsigned size, bool list,
                const fonttab::GlyphMap& map) {
    std::unique_ptr<std::FILE, fonttab::FileCloser> f(
        std::strcmp(font, "-") == 0 ? stdin : std::fopen(font, "rb"));
    if (!f) {
        std::fprintf(stderr, "%s: %s: %s\n", program, font, std::strerror(errno));
        return false;
    }
    std::string bytes;
    fonttab::Diagnostic failure;
    if (!fonttab::readWholeInput(f.get(), bytes, failure)) {
        report(font, failure);
        return false;
    }
    f.reset();
    fonttab::ImportResult result = list ? fonttab::listFont(std::move(bytes), size)
                                        : fonttab::importFont(std::move(bytes), clip, size, map);
    for (const fonttab::Diagnostic& d : result.diagnostics)
        report(font, d);
    return result.ok && writeOutput(result.description);
}

// The PX of --size PX: a decimal from 1 to 255, the heights that a description holds.
bool parseSize(std::string_view text, unsigned& size) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 255)
        return false;
    size = value;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    bool clip = false, list = false, mapped = false, missing = false;
    unsigned size = 0;
    fonttab::GlyphMap map;
    const char* font = nullptr;
    int operands = 0;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--") {
                options = false;
            } else if (arg == "--clip") {
                clip = true;
            } else if (arg == "--size" || arg.substr(0, 7) == "--size=") {
                if (arg == "--size" && i + 1 == argc) {
                    std::fprintf(stderr, "%s: option '--size' needs a value\n%s", program, usage);
                    return 2;
                }
                const char* value = arg == "--size" ? argv[++i] : argv[i] + 7;
                if (!parseSize(value, size)) {
                    std::fprintf(stderr, "%s: bad size '%s': give pixels per em, 1 to 255\n%s",
                                 program, value, usage);
                    return 2;
                }
            } else if (arg == "--list") {
                list = true;
            } else if (const char* pairs = optionValue("--map", argc, argv, i, missing)) {
                std::string error;
                if (!fonttab::parseMapPairs(pairs, map, error)) {
                    std::fprintf(stderr, "%s: --map: %s\n", program, error.c_str());
                    return 2;
                }
                mapped = true;
            } else if (const char* path = optionValue("--map-file", argc, argv, i, missing)) {
                if (int status = readMapFile(path, map))
                    return status;
                mapped = true;
            } else if (missing) {
                std::fprintf(stderr, "%s: option '%s' needs a value\n%s", program, argv[i], usage);
                return 2;
            } else if (arg == "--help") {
                return writeOutput(std::string(usage) + help) ? 0 : 1;
            } else if (arg == "--version") {
                return writeOutput(std::string(program) + " " FONTTAB_VERSION "\n") ? 0 : 1;
            } else {
                std::fprintf(stderr, "%s: unknown option '%s'\n%s", program, argv[i], usage);
                return 2;
            }
            continue;
        }
        font = argv[i];
        ++operands;
    }
    if (operands != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (list && (clip || mapped)) {
        std::fprintf(stderr, "%s: --list shows the font as it is, without --clip or a map\n%s",
                     program, usage);
        return 2;
    }
    return importFile(font, clip, size, list, map) ? 0 : 1;
}
