// Feeds arbitrary bytes through the converter as one font description and checks what must
// hold for every input: one closed table whenever a valid height line was read, with every
// entry at the index of its code, and on the error stream nothing but one diagnostic that
// matches a real line, or a perror-form line. The same bytes read for the glyph sheet must
// give the same result, the same diagnostic and the glyphs of the table, and the bytes read
// from memory into the table and the glyphs at once the same table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "captured.h"
#include "font_table.h"
#include "sheet/sheet.h"
#include "text_helpers.h"

namespace {

const char* const name = "fuzz/input.txt";

[[noreturn]] void fail(const char* what, const std::string& out, const std::string& err) {
    std::fprintf(stderr, "invariant broken: %s\n--- stdout:\n%s\n--- stderr:\n%s\n", what,
                 out.c_str(), err.c_str());
    std::abort();
}

// The texts of the logical lines, read independently of the line reader: pieces end after
// a line feed or at 127 bytes, and a piece's text ends at its first CR, LF or NUL.
std::vector<std::string> logicalLines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < size) {
        std::size_t end = i;
        while (end < size && end - i < fonttab::lineSize - 1 && data[end++] != '\n') {
        }
        std::string text;
        for (std::size_t k = i; k < end && data[k] != '\r' && data[k] != '\n' && data[k] != 0; ++k)
            text += static_cast<char>(data[k]);
        lines.push_back(text);
        i = end;
    }
    return lines;
}

// The code of each entry of the table in out, in order: "/* ASCII code 0xN */" or
// "/* Char 'c', ASCII code 0xN */" each open one entry.
std::vector<unsigned long> entryCodes(const std::string& out) {
    std::vector<unsigned long> codes;
    const std::string empty = "\n    /* ASCII code 0x", glyph = "\n    /* Char '";
    for (std::size_t at = out.find("\n    /* "); at != std::string::npos;
         at = out.find("\n    /* ", at + 1)) {
        std::size_t code;
        if (out.compare(at, empty.size(), empty) == 0)
            code = at + empty.size();
        else if (out.compare(at, glyph.size(), glyph) == 0)
            code = at + glyph.size() + std::string("c', ASCII code 0x").size();
        else
            continue;
        codes.push_back(std::strtoul(out.c_str() + code, nullptr, 16));
    }
    return codes;
}

std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The height that the table in out declares, 0 for no table.
unsigned long tableHeight(const std::string& out) {
    const std::string head = "uint8_t input[128][";
    return out.compare(0, head.size(), head) == 0
               ? std::strtoul(out.c_str() + head.size(), nullptr, 10)
               : 0;
}

// The length of the well-formed UTF-8 character at text[at], by the table of well-formed
// byte sequences (Unicode's Table 3-7), or 0 when there is none.
std::size_t wellFormed(const std::string& text, std::size_t at) {
    struct Form {
        unsigned char lead[2], second[2]; // ranges; the bytes after the second are 80..bf
        std::size_t length;
    };
    static const Form forms[] = {
        {{0x00, 0x7f}, {0, 0}, 1},       {{0xc2, 0xdf}, {0x80, 0xbf}, 2},
        {{0xe0, 0xe0}, {0xa0, 0xbf}, 3}, {{0xe1, 0xec}, {0x80, 0xbf}, 3},
        {{0xed, 0xed}, {0x80, 0x9f}, 3}, {{0xee, 0xef}, {0x80, 0xbf}, 3},
        {{0xf0, 0xf0}, {0x90, 0xbf}, 4}, {{0xf1, 0xf3}, {0x80, 0xbf}, 4},
        {{0xf4, 0xf4}, {0x80, 0x8f}, 4},
    };
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (const Form& f : forms) {
        if (byte(at) < f.lead[0] || byte(at) > f.lead[1])
            continue;
        if (f.length == 1)
            return 1;
        if (at + f.length > text.size() || byte(at + 1) < f.second[0] || byte(at + 1) > f.second[1])
            return 0;
        for (std::size_t k = 2; k < f.length; ++k)
            if (byte(at + k) < 0x80 || byte(at + k) > 0xbf)
                return 0;
        return f.length;
    }
    return 0;
}

// text as a diagnostic must show it: well-formed UTF-8 as it is, but each byte of a control
// (below 0x20, 0x7f, and U+0080 to U+009F, which are c2 80 to c2 9f) and each byte of no
// well-formed character as a backslash, "x" and two lowercase hex digits.
std::string shown(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = wellFormed(text, i);
        bool control = c < ' ' || c == 0x7f ||
                       (length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0);
        if (length == 0 || control) {
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02x",
                              static_cast<unsigned char>(text[i + k]));
                s += escape;
            }
            i += std::max<std::size_t>(length, 1);
        } else {
            s += text.substr(i, length);
            i += length;
        }
    }
    return s;
}

// The diagnostic that the line lineNum deserves, judged from its text, its place and the
// code of the last glyph that the table holds: the length, then the range, then the order.
// Every block before the offending line is whole, so after the height line come blocks of
// 1 + pixelHeight lines, each a character line and its rows; a row line has only a length.
std::string diagnostic(std::size_t lineNum, const std::string& text, unsigned long prevCode,
                       unsigned long pixelHeight) {
    std::string start = "Line " + std::to_string(lineNum) + ", containing '" + shown(text) + "', ";
    if (lineNum == 1)
        return start + "gives a height of 0\n";
    bool rowLine = (lineNum - 2) % (pixelHeight + 1) != 0;
    unsigned long code = !rowLine && text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0;
    if (code > 0x7f)
        return start + "is beyond the table: code " + hex(code) + " is above 0x7f\n";
    if (code != 0 && code <= prevCode)
        return start + "is out of order: code " + hex(code) + " is not above " + hex(prevCode) +
               "\n";
    return start + "is wrong length: " + std::to_string(text.size()) + "\n";
}

// The warning that a row line of text deserves: one for a row of 7 characters with one that
// is none of "#", ".", "1" and "0", naming the first such, or the UTF-8 character that
// begins there; none for any other.
std::string warning(std::size_t lineNum, const std::string& text) {
    std::size_t column = text.find_first_not_of("#.10");
    if (text.size() != 7 || column == std::string::npos)
        return "";
    std::size_t length = wellFormed(text, column);
    std::string clear =
        column == 6 ? "column 6 counts" : "columns " + std::to_string(column) + " to 6 count";
    return "Line " + std::to_string(lineNum) + ", containing '" + shown(text) + "', has '" +
           shown(text.substr(column, std::max<std::size_t>(length, 1))) + "' in column " +
           std::to_string(column) + ": " + clear + " as clear\n";
}

// The messages must be a warning for each row read with a character that is no pixel, in
// order, and after them, for a failed conversion, the one diagnostic that its line deserves.
void checkErrors(const std::string& err, bool ok, const std::vector<std::string>& lines,
                 const std::string& out) {
    if (!err.empty() && err.back() != '\n')
        fail("a message without a line feed", out, err);
    if (err.compare(0, std::string(name).size() + 2, std::string(name) + ": ") == 0)
        return;
    std::string warnings = err;
    std::size_t lastLine = lines.size(); // the last line read as a glyph's
    unsigned long height = tableHeight(out);
    if (!ok) {
        if (err.empty())
            fail("a failure without a message", out, err);
        std::size_t start = err.rfind('\n', err.size() - 2);
        start = start == std::string::npos ? 0 : start + 1;
        std::string failure = err.substr(start);
        warnings.erase(start);
        unsigned long long lineNum = std::strtoull(failure.c_str() + 5, nullptr, 10);
        if (failure.compare(0, 5, "Line ") != 0 || lineNum == 0 || lineNum > lines.size())
            fail("neither a diagnostic for a real line nor a perror-form line", out, err);
        std::vector<unsigned long> codes = entryCodes(out);
        // The last entry is the glyph of the offending line only when a row failed, and then
        // the code does not matter.
        unsigned long prevCode = codes.empty() ? 0 : codes.back();
        if (failure != diagnostic(lineNum, lines[lineNum - 1], prevCode, height))
            fail("a diagnostic that does not match its line", out, err);
        lastLine = lineNum - 1;
    }
    // Every block before the last line read is whole: a character line and its rows.
    std::string want;
    for (std::size_t line = 2; height != 0 && line <= lastLine; ++line)
        if ((line - 2) % (height + 1) != 0)
            want += warning(line, lines[line - 1]);
    if (warnings != want)
        fail("warnings that are not those of the rows read", out, err);
}

// The format that the first bytes of data show, as the advice after a failure names it, or
// nullptr: the signatures of the formats that fonttab-import reads.
const char* signatureFormat(const std::uint8_t* data, std::size_t size) {
    static const std::pair<std::string, const char*> formats[] = {
        {"\x89PNG\r\n\x1a\n", "a PNG image"},
        {"\x1f\x8b", "a gzip-compressed file"},
        {"wOF2", "a WOFF2 font"},
        {"wOFF", "a WOFF font"},
        {"OTTO", "an OpenType font"},
        {"ttcf", "a TrueType collection"},
        {"true", "a TrueType font"},
        {std::string("\0\1\0\0", 4), "a TrueType font"},
        {"\x72\xb5\x4a\x86", "a PSF 2 font"},
        {"\x36\x04", "a PSF 1 font"},
        {"\x01"
         "fcp",
         "a PCF font"},
        {"STARTFONT ", "a BDF font"},
        {"STARTFONT\r", "a BDF font"},
        {"STARTFONT\n", "a BDF font"},
    };
    std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 16));
    for (const auto& [signature, format] : formats)
        if (head.compare(0, signature.size(), signature) == 0)
            return format;
    return nullptr;
}

// Takes from the end of err the line that a failed conversion of data adds for a font or an
// image of a format that fonttab-import reads, and checks it.
std::string withoutAdvice(const std::uint8_t* data, std::size_t size, bool ok,
                          const std::string& out, std::string err) {
    const char* format = signatureFormat(data, size);
    if (ok || format == nullptr)
        return err;
    std::string advice = std::string(name) + " is " + format +
                         ", not a font description: fonttab-import " + name + " makes one\n";
    if (err.size() < advice.size() ||
        err.compare(err.size() - advice.size(), advice.size(), advice) != 0)
        fail("no advice after a failure on a font of another format", out, err);
    return err.substr(0, err.size() - advice.size());
}

void checkTable(const std::string& out, const std::string& err, bool ok, std::size_t size) {
    // Only the height line, line 1, can fail that way; another line's text may hold the words.
    if (size == 0 || err.compare(0, 8, "Line 1, ") == 0) {
        if (!out.empty())
            fail("output without a valid height line", out, err);
        return;
    }
    const std::string head = "uint8_t input[128][";
    if (out.compare(0, head.size(), head) != 0)
        fail("a table that does not open with its declaration", out, err);
    if (out.size() < 4 || out.find("};\n") != out.size() - 4 || out.back() != '\n')
        fail("not exactly one closed table", out, err);
    if (ok && out.find("{\n    },") != std::string::npos)
        fail("a glyph block without rows in a converted table", out, err);
    for (std::size_t at = out.find("\n\t0x"); at != std::string::npos;
         at = out.find("\n\t0x", at + 1))
        if (std::strtoul(out.c_str() + at + 4, nullptr, 16) > 0x7f)
            fail("a row value with bit 7 set", out, err);
    // Strictly ascending codes at most 0x7f, each at its own index, follow from this.
    std::vector<unsigned long> codes = entryCodes(out);
    for (std::size_t index = 0; ok && index < codes.size(); ++index)
        if (codes[index] != index || index > 0x7f)
            fail("an entry that is not at the index of its code", out, err);
}

// The rows of each glyph entry of the table in out, by code.
std::map<unsigned long, std::vector<unsigned long>> tableGlyphs(const std::string& out) {
    std::map<unsigned long, std::vector<unsigned long>> glyphs;
    const std::string glyph = "\n    /* Char '", code = "', ASCII code 0x", row = "\n\t0x";
    for (std::size_t at = out.find(glyph); at != std::string::npos; at = out.find(glyph, at + 1)) {
        std::size_t codeAt = at + glyph.size() + 1;
        if (out.compare(codeAt, code.size(), code) != 0)
            continue; // a character that is a quote or a newline is never an entry
        std::vector<unsigned long>& rows =
            glyphs[std::strtoul(out.c_str() + codeAt + code.size(), nullptr, 16)];
        std::size_t end = out.find("\n    },", at);
        for (std::size_t r = out.find(row, at); r < end; r = out.find(row, r + 1))
            rows.push_back(std::strtoul(out.c_str() + r + row.size(), nullptr, 16));
    }
    return glyphs;
}

// Reads the bytes for the sheet and checks that it meets the table's result.
void checkSheet(const std::uint8_t* data, std::size_t size, bool tableOk, const std::string& out,
                const std::string& tableErr) {
    static char none;
    std::FILE* in = fmemopen(
        size != 0 ? static_cast<void*>(const_cast<std::uint8_t*>(data)) : &none, size, "r");
    auto glyphs = std::make_unique<fonttab::DescriptionGlyphs>();
    Captured err;
    std::FILE* realErr = stderr;
    stderr = err.stream;
    bool ok = fonttab::readDescription(in, name, *glyphs);
    stderr = realErr;
    std::fclose(in);
    std::string errText = err.close();
    if (ok != tableOk || errText != tableErr)
        fail("the sheet's reading ends otherwise than the table's", out, errText);
    if (glyphs->pixelHeight != tableHeight(out))
        fail("the sheet's height is not the table's", out, errText);
    auto table = tableGlyphs(out);
    for (unsigned code = 0; code < 128; ++code) {
        auto entry = table.find(code);
        if (glyphs->present[code] != (entry != table.end()))
            fail("a glyph in only one of the sheet and the table", out, errText);
        for (unsigned r = 0; r < glyphs->pixelHeight; ++r) {
            unsigned long want =
                entry != table.end() && r < entry->second.size() ? entry->second[r] : 0;
            if (glyphs->rows[code][r] != want)
                fail("a row of the sheet that differs from the table's", out, errText);
        }
    }
}

// Reads the bytes from memory into the table and the glyphs at once, with an Output of its
// own, as fonttab-edit does, and checks that it writes what the stream's reading wrote and
// reads the glyphs that the sheet's reading reads.
void checkMemoryReading(const std::uint8_t* data, std::size_t size, bool tableOk,
                        const std::string& out, const std::string& err) {
    Captured table, diagnostics;
    auto output = std::make_unique<fonttab::Output>(table.stream, diagnostics.stream);
    auto in = std::make_unique<fonttab::Input>(
        std::string_view(reinterpret_cast<const char*>(data), size), *output);
    auto glyphs = std::make_unique<fonttab::DescriptionGlyphs>();
    fonttab::TableWriter writer{*output, name};
    fonttab::ConsumerPair<fonttab::TableWriter, fonttab::DescriptionGlyphs> both{writer, *glyphs};
    bool ok = fonttab::readDescription(*in, name, both);
    bool written = output->flush();
    std::string tableText = table.close(), errText = diagnostics.close();
    if (!written || ok != tableOk || tableText != out || errText != err)
        fail("the reading from memory differs from the stream's", tableText, errText);
    auto sheet = std::make_unique<fonttab::DescriptionGlyphs>();
    std::FILE* again = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (size == 0 || again == nullptr)
        return;
    std::FILE* realErr = stderr;
    Captured ignored;
    stderr = ignored.stream;
    fonttab::readDescription(again, name, *sheet);
    stderr = realErr;
    ignored.close();
    std::fclose(again);
    if (std::memcmp(sheet->present, glyphs->present, sizeof glyphs->present) != 0 ||
        std::memcmp(sheet->rows, glyphs->rows, sizeof glyphs->rows) != 0 ||
        sheet->pixelHeight != glyphs->pixelHeight)
        fail("the glyphs read with the table differ from those read alone", tableText, errText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static char none; // a buffer for the empty input, which may come without one
    std::FILE* in = fmemopen(
        size != 0 ? static_cast<void*>(const_cast<std::uint8_t*>(data)) : &none, size, "r");

    Captured out, err;
    std::FILE* realOut = stdout;
    std::FILE* realErr = stderr;
    stdout = out.stream;
    stderr = err.stream;
    bool ok = fonttab::makeFontFromStream(in, name);
    bool written = fonttab::flushOutput();
    stdout = realOut;
    stderr = realErr;
    std::fclose(in);

    std::string outText = out.close();
    std::string errText = withoutAdvice(data, size, ok, outText, err.close());
    if (!written)
        fail("the in-memory output failed", outText, errText);
    checkErrors(errText, ok, logicalLines(data, size), outText);
    checkTable(outText, errText, ok, size);
    checkSheet(data, size, ok, outText, errText);
    checkMemoryReading(data, size, ok, outText, errText);
    return 0;
}
