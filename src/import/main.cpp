// fonttab-import: a BDF or PSF font or a font table in, a font description for fonttab out.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "font_import.h"
#include "gzip_input.h"
#include "text_helpers.h"

#ifndef FONTTAB_VERSION
#define FONTTAB_VERSION "unknown"
#endif

namespace {

const char* const program = "fonttab-import";
const char* const usage = "usage: fonttab-import [--clip] [--table NAME] FONT\n";
const char* const help =
    "Reads the BDF or PSF font FONT, or a font table that fonttab wrote, gzip-compressed or\n"
    "not (- is standard input), and writes a font description for fonttab to standard output:\n"
    "a block for each glyph from 0x01 to 0x7f, seven columns wide and as high as the font.\n"
    "\n"
    "  --clip     drop the pixels outside the seven columns and the font's rows, and name\n"
    "             the glyphs that lost some, instead of failing\n"
    "  --table NAME\n"
    "             of an input of several font tables, read the one named NAME\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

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

// Converts the one font, "-" for standard input; false when it could not be read, imported
// or written.
bool importFile(const char* path, bool clip, const char* table) {
    bool fromStdin = std::strcmp(path, "-") == 0;
    // The name that every program gives standard input in its messages.
    const char* font = fromStdin ? "standard input" : path;
    std::unique_ptr<std::FILE, fonttab::FileCloser> f(fromStdin ? stdin : std::fopen(path, "rb"));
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
    fonttab::ImportResult result = fonttab::importFont(bytes, clip, table);
    for (const fonttab::Diagnostic& d : result.diagnostics)
        report(font, d);
    return result.ok && writeOutput(result.description);
}

} // namespace

int main(int argc, char* argv[]) {
    bool clip = false;
    const char* table = "";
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
            } else if (arg == "--table") {
                if (i + 1 == argc) {
                    std::fprintf(stderr, "%s: option '--table' needs a NAME\n%s", program, usage);
                    return 2;
                }
                table = argv[++i];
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
        std::fprintf(stderr, "%s: %s\n%s", program,
                     operands == 0 ? "no font given" : "more than one font given", usage);
        return 2;
    }
    return importFile(font, clip, table) ? 0 : 1;
}
