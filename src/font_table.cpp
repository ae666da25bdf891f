#include "font_table.h"

#include <array>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <string>
#include <string_view>

namespace fonttab {

namespace {

// Writes a diagnostic to standard error, after the table text that comes before it.
[[gnu::format(printf, 1, 2)]] void diagnose(const char* format, ...) {
    flushOutput();
    std::va_list args;
    va_start(args, format);
    std::vfprintf(diagnosticFile(), format, args);
    va_end(args);
}

// The last component of path, as POSIX basename takes it.
std::string_view baseName(std::string_view path) {
    if (path.empty())
        return ".";
    std::size_t last = path.find_last_not_of('/');
    if (last == std::string_view::npos)
        return "/";
    path = path.substr(0, last + 1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Texts that hold a code in hexadecimal, for every code below N, made at compile time: the
// converter writes one for every row line and character line, millions for a large font.
template <std::size_t Size> struct CodeText {
    char text[Size];
    std::size_t size;
};

// before, the code's character if withChar, middle, the code in hexadecimal, after.
template <std::size_t N, std::size_t Size>
constexpr std::array<CodeText<Size>, N> codeTexts(std::string_view before, bool withChar,
                                                  std::string_view middle, std::string_view after) {
    std::array<CodeText<Size>, N> texts{};
    for (unsigned code = 0; code < N; ++code) {
        CodeText<Size>& t = texts[code];
        for (char c : before)
            t.text[t.size++] = c;
        if (withChar)
            t.text[t.size++] = static_cast<char>(code);
        for (char c : middle)
            t.text[t.size++] = c;
        if (code >= 16)
            t.text[t.size++] = hexDigits[code >> 4];
        t.text[t.size++] = hexDigits[code & 15];
        for (char c : after)
            t.text[t.size++] = c;
    }
    return texts;
}

// A row value, the empty entry of a code without a glyph, and the comment over a glyph.
constexpr auto rowTexts = codeTexts<128, 8>("", false, "\t0x", ",\n");
constexpr auto emptyTexts = codeTexts<128, 32>("", false, "    /* ASCII code 0x", " */ {0},\n");
constexpr auto charTexts = codeTexts<128, 40>("    /* Char '", true, "', ASCII code 0x", " */\n");

// Writes the font table of the description it is given, as it is read.
struct TableWriter {
    const char* name;

    void begin(std::uint8_t pixelHeight) {
        std::string arrayName(baseName(name));
        makeUsableName(makeIdentName(removeExtension(arrayName)));
        writeText("uint8_t ");
        writeText(arrayName);
        writeText("[128][");
        writeNumber(pixelHeight, 10);
        writeText("] = {\n");
        writeText("    /* ASCII code 0x0 */ {0},\n");
    }
    void glyph(std::uint8_t code, std::uint8_t prevCode) {
        for (unsigned c = prevCode + 1u; c < code; ++c)
            writeBlock(emptyTexts[c].text, emptyTexts[c].size);
        writeBlock(charTexts[code].text, charTexts[code].size);
    }
    void openBlock() {
        writeText("\t{\n");
    }
    void row(unsigned value) {
        writeBlock(rowTexts[value].text, rowTexts[value].size);
    }
    void closeBlock() {
        writeText("    },\n");
    }
    void end() {
        writeText("};\n\n");
    }
};

} // namespace

namespace detail {

bool reportLength(std::uint64_t lineNum, const char* line, std::size_t len) {
    diagnose("Line %" PRIu64 ", containing '%s', is wrong length: %zu\n", lineNum,
             quoteControlBytes(line).c_str(), len);
    return false;
}

bool reportRange(std::uint64_t lineNum, const char* line, unsigned code) {
    diagnose("Line %" PRIu64 ", containing '%s', is beyond the table: code 0x%x is above 0x7f\n",
             lineNum, quoteControlBytes(line).c_str(), code);
    return false;
}

bool reportOrder(std::uint64_t lineNum, const char* line, unsigned code, unsigned prevCode) {
    diagnose("Line %" PRIu64 ", containing '%s', is out of order: code 0x%x is not above 0x%x\n",
             lineNum, quoteControlBytes(line).c_str(), code, prevCode);
    return false;
}

bool reportHeight(const char* line) {
    diagnose("Line 1, containing '%s', gives a height of 0\n", quoteControlBytes(line).c_str());
    return false;
}

// Reducing digit by digit gives a numeral of any length the same low byte that an in-range
// one has.
std::uint8_t parseHeight(const char* s) {
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    unsigned height = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        height = (height * 10 + (*s - '0')) & 0xff;
    return static_cast<std::uint8_t>(negative ? 0x100 - height : height);
}

} // namespace detail

bool makeGlyph(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight) {
    TableWriter table{name};
    return readGlyphBlock(f, name, lineNum, pixelHeight, table);
}

bool makeFontFromStream(std::FILE* f, const char* name) {
    TableWriter table{name};
    return readDescription(f, name, table);
}

} // namespace fonttab
