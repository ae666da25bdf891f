/*
 * Holds the parts of the description format that need no template: the table's opening lines, the
 * wording of diagnostics, the parsing of heights and rows, and the recognition of font and image
 * files. makeFontFromStream joins them: readDescription drives a TableWriter that writes while the
 * reading goes on, so a description refused halfway may have part of its table written already.
 * Only after a refusal is the start of the input compared with the known signatures.
 */
#include "font_table.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <string_view>

namespace fonttab {

namespace {

// The last component of path, as POSIX basename takes it.
std::string_view baseName(std::string_view path) {
    if (path.empty())
        return ".";
    // Trailing slashes are dropped first: "fonts/a.txt/" becomes "fonts/a.txt", and the part after
    // its last slash is "a.txt".
    std::size_t last = path.find_last_not_of('/');
    if (last == std::string_view::npos)
        return "/";
    path = path.substr(0, last + 1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

namespace detail {

void beginTable(Output& out, const char* path, std::uint8_t pixelHeight) {
    std::string arrayName(baseName(path));
    makeUsableName(makeIdentName(removeExtension(arrayName)));
    out.write(tableText::byteType);
    out.write(" ");
    out.write(arrayName);
    out.write(tableText::sizesOpen);
    out.writeNumber(pixelHeight, 10);
    out.write(tableText::sizesClose);
    // No glyph can have code 0, since a character line must be above the previous code, which
    // starts at 0. Its empty entry is therefore written here, and TableWriter::glyph fills gaps
    // from prevCode + 1.
    out.writeBlock(emptyTexts[0].text, emptyTexts[0].size);
}

bool reportLength(Output& out, std::uint64_t lineNum, const char* line, std::size_t len) {
    out.diagnose("Line %" PRIu64 ", containing '%s', is wrong length: %zu\n", lineNum,
                 quoteControlBytes(line).c_str(), len);
    // The constant result lets the reading report and set its own outcome in one statement.
    return false;
}

bool reportRange(Output& out, std::uint64_t lineNum, const char* line, unsigned code) {
    out.diagnose("Line %" PRIu64
                 ", containing '%s', is beyond the table: code 0x%x is above 0x7f\n",
                 lineNum, quoteControlBytes(line).c_str(), code);
    return false;
}

bool reportOrder(Output& out, std::uint64_t lineNum, const char* line, unsigned code,
                 unsigned prevCode) {
    out.diagnose("Line %" PRIu64
                 ", containing '%s', is out of order: code 0x%x is not above 0x%x\n",
                 lineNum, quoteControlBytes(line).c_str(), code, prevCode);
    return false;
}

bool reportHeight(Output& out, const char* line) {
    out.diagnose("Line 1, containing '%s', gives a height of 0\n", quoteControlBytes(line).c_str());
    return false;
}

void reportStray(Output& out, std::uint64_t lineNum, const char* line, std::size_t column) {
    // The character named is the UTF-8 character that begins in the column, or its byte.
    std::string_view row(line, rowLength);
    std::size_t length = 1;
    if (!decodeUtf8(row, column, length))
        length = 1;
    // A stray in column 4 gives "columns 4 to 6 count", one in column 6, the last, "column 6
    // counts".
    std::string columns = column + 1 == rowLength ? "column " + std::to_string(column) + " counts"
                                                  : "columns " + std::to_string(column) + " to " +
                                                        std::to_string(rowLength - 1) + " count";
    out.diagnose("Line %" PRIu64 ", containing '%s', has '%s' in column %zu: %s as clear\n",
                 lineNum, quoteControlBytes(row).c_str(),
                 quoteControlBytes(row.substr(column, length)).c_str(), column, columns.c_str());
}

} // namespace detail

// Reducing digit by digit gives a numeral of any length the same low byte that an in-range
// one has.
std::uint8_t parseHeight(std::string_view text, std::size_t* numeralEnd) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = i;
    unsigned height = 0;
    // The mask also keeps the sum from overflowing: "300" goes 3, 30, then 300 & 0xff, which is
    // 44. "256" comes to 0, which heightAccepted refuses.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        height = (height * 10 + static_cast<unsigned>(text[i] - '0')) & 0xff;
    // A sign without digits counts as no numeral, so "+x" gives 0 and not the position after the
    // sign.
    if (numeralEnd)
        *numeralEnd = i > digits ? i : 0;
    // "-1" gives 0x100 - 1, which is 255; "-0" gives 0x100, which the cast brings back to 0.
    return static_cast<std::uint8_t>(negative ? 0x100 - height : height);
}

RowPixels readRow(std::string_view text) {
    // One byte longer than a row and filled with zeros, because rowValue copies the terminator
    // along with the pixels; a text shorter than a row is thus terminated as well.
    char line[rowLength + 1] = {};
    std::memcpy(line, text.data(), std::min(text.size(), rowLength));
    RowPixels pixels;
    pixels.value = detail::rowValue(line, pixels.stray);
    return pixels;
}

namespace {

struct Signature {
    // A view made from a plain literal ends at its first zero byte, so the TrueType signature,
    // which begins with one, states its length; without it the view would be empty and match every
    // file. The PCF literal is split because "f" and "c" would otherwise count as digits of the
    // hexadecimal escape.
    std::string_view bytes;
    const char* format;
};

// The signatures of the formats that fonttab-import reads. A BDF font's keyword must end
// there, which the reader checks too.
constexpr Signature signatures[] = {
    {"STARTFONT ", "a BDF font"},
    {"STARTFONT\r", "a BDF font"},
    {"STARTFONT\n", "a BDF font"},
    {"\x01"
     "fcp",
     "a PCF font"},
    {"\x36\x04", "a PSF 1 font"},
    {"\x72\xb5\x4a\x86", "a PSF 2 font"},
    {{"\x00\x01\x00\x00", 4}, "a TrueType font"},
    {"true", "a TrueType font"},
    {"ttcf", "a TrueType collection"},
    {"OTTO", "an OpenType font"},
    {"wOFF", "a WOFF font"},
    {"wOF2", "a WOFF2 font"},
    {"\x1f\x8b", "a gzip-compressed file"},
    {"\x89PNG\r\n\x1a\n", "a PNG image"},
};

} // namespace

const char* importFormat(std::string_view head) {
    for (const Signature& s : signatures)
        if (head.substr(0, s.bytes.size()) == s.bytes)
            return s.format;
    return nullptr;
}

std::string importAdvice(std::string_view head, const char* name, const char* operand) {
    const char* format = importFormat(head);
    if (format == nullptr)
        return {};
    return quoteControlBytes(name) + " is " + format + ", not a font description: fonttab-import " +
           quoteControlBytes(operand ? operand : name) + " makes one";
}

bool makeGlyph(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight) {
    // Neither begin nor end is called, so only the entry's braces and rows are written. lineNum
    // must come in as the character line's number: readGlyphBlock compares with it to see whether
    // any row was read.
    TableWriter table{f.output, name};
    return readGlyphBlock(f, name, lineNum, pixelHeight, table);
}

bool makeFontFromStream(Output& out, std::FILE* f, const char* name) {
    Input in(f, out);
    TableWriter table{out, name};
    // An empty input succeeds as well, and nothing is written for it.
    if (readDescription(in, name, table))
        return true;
    // A font or an image given in place of a description: one line after the diagnostic
    // says which program reads it.
    if (std::string advice = importAdvice({in.head, in.headLength}, name); !advice.empty())
        out.diagnose("%s\n", advice.c_str());
    return false;
}

bool makeFontFromStream(std::FILE* f, const char* name) {
    return makeFontFromStream(standardOutput(), f, name);
}

} // namespace fonttab
