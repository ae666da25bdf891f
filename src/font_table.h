// The font description format: its reading, which reports what it reads to a consumer,
// and the consumer that writes a font table.
#ifndef FONTTAB_FONT_TABLE_H
#define FONTTAB_FONT_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "table_codes.h"
#include "table_text.h"
#include "text_helpers.h"

namespace fonttab {

// Converts the font description read from f into a font table on out's text stream; false
// after a malformed line or a read error, each reported once to out. name is the path given
// for f: it names f in messages and is the source of the array name.
bool makeFontFromStream(Output& out, std::FILE* f, const char* name);
// The same, on standardOutput().
bool makeFontFromStream(std::FILE* f, const char* name);

// Converts the pixelHeight row lines of one glyph block, counting each line read in
// lineNum, to f.output; false after a row line of the wrong length or a read error.
bool makeGlyph(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight);

// The reading of a description reports to a Consumer, which has these members, called in
// this order and only for what the reading accepts:
//   begin(std::uint8_t pixelHeight)          the height line, 1 to 255
//   glyph(std::uint8_t code, std::uint8_t prevCode)
//                                            a character line, 0x01 to 0x7f, above prevCode,
//                                            the code of the last glyph (0 before the first)
//   openBlock()                              the glyph block's rows follow
//   row(unsigned value)                      one row, 0x0 to 0x7f, leftmost pixel in bit 0
//   closeBlock()                             the block has ended
//   end()                                    the description has ended, also after an error
// A failure is reported to the input's Output when it is found; the result says whether
// there was one.
template <class Consumer> bool readDescription(Input& in, const char* name, Consumer& consumer);
// The same for a stream, reporting to standardOutput().
template <class Consumer> bool readDescription(std::FILE* f, const char* name, Consumer& consumer);
template <class Consumer>
bool readGlyphBlock(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight,
                    Consumer& consumer);

// The glyphs of a description as the reading reports them, held whole: a consumer for
// readDescription, about 32 KiB.
struct DescriptionGlyphs {
    std::uint8_t pixelHeight = 0;                      // 0 while no height line has been read
    bool present[tableCodes] = {};                     // the code has a glyph block
    std::uint8_t rows[tableCodes][maxFontHeight] = {}; // rows not read stay 0, as in the table
    std::uint8_t code = 0;                             // the block being read
    std::uint8_t rowsRead = 0;                         // and its rows so far

    void begin(std::uint8_t height) {
        pixelHeight = height;
    }
    void glyph(std::uint8_t glyphCode, std::uint8_t) {
        code = glyphCode;
        present[code] = true;
        rowsRead = 0;
    }
    void openBlock() {}
    void row(unsigned value) {
        if (rowsRead < pixelHeight)
            rows[code][rowsRead++] = static_cast<std::uint8_t>(value);
    }
    void closeBlock() {}
    void end() {}
};

// A consumer that hands everything to two others, first to first: one reading feeds both.
template <class First, class Second> struct ConsumerPair {
    First& first;
    Second& second;

    void begin(std::uint8_t height) {
        first.begin(height);
        second.begin(height);
    }
    void glyph(std::uint8_t code, std::uint8_t prevCode) {
        first.glyph(code, prevCode);
        second.glyph(code, prevCode);
    }
    void openBlock() {
        first.openBlock();
        second.openBlock();
    }
    void row(unsigned value) {
        first.row(value);
        second.row(value);
    }
    void closeBlock() {
        first.closeBlock();
        second.closeBlock();
    }
    void end() {
        first.end();
        second.end();
    }
};

namespace detail {

// Texts that hold a code in hexadecimal, for every code below N, made at compile time: the
// converter writes one for every row line and character line, millions for a large font.
template <std::size_t Size> struct CodeText {
    char text[Size];
    std::size_t size;
};

using Pieces = std::initializer_list<std::string_view>;

template <std::size_t Size> constexpr void append(CodeText<Size>& t, Pieces pieces) {
    for (std::string_view piece : pieces)
        for (char c : piece)
            t.text[t.size++] = c;
}

// before, the code's character if withChar, middle, the code in hexadecimal, after.
template <std::size_t N, std::size_t Size>
constexpr std::array<CodeText<Size>, N> codeTexts(Pieces before, bool withChar, Pieces middle,
                                                  Pieces after) {
    std::array<CodeText<Size>, N> texts{};
    for (unsigned code = 0; code < N; ++code) {
        CodeText<Size>& t = texts[code];
        append(t, before);
        if (withChar)
            t.text[t.size++] = static_cast<char>(code);
        append(t, middle);
        if (code >= 16)
            t.text[t.size++] = hexDigits[code >> 4];
        t.text[t.size++] = hexDigits[code & 15];
        append(t, after);
    }
    return texts;
}

// A row value, the empty entry of a code without a glyph, and the comment over a glyph.
inline constexpr auto rowTexts =
    codeTexts<tableCodes, 8>({}, false, {tableText::rowOpen}, {tableText::rowClose});
inline constexpr auto emptyTexts = codeTexts<tableCodes, 32>(
    {tableText::commentOpen, tableText::codeWords, " ", tableText::hexPrefix}, false, {},
    {tableText::commentClose, tableText::emptyValues, "\n"});
inline constexpr auto charTexts = codeTexts<tableCodes, 40>(
    {tableText::commentOpen, tableText::charWord, " '"}, true,
    {"', ", tableText::codeWords, " ", tableText::hexPrefix}, {tableText::commentClose, "\n"});

// Writes the table's first lines, with the array name that path gives.
void beginTable(Output& out, const char* path, std::uint8_t pixelHeight);

} // namespace detail

// A consumer that writes the font table of the description it is given to out, as it is
// read; name is the path that gives the array name.
struct TableWriter {
    Output& out;
    const char* name;

    void begin(std::uint8_t pixelHeight) {
        detail::beginTable(out, name, pixelHeight);
    }
    void glyph(std::uint8_t code, std::uint8_t prevCode) {
        for (unsigned c = prevCode + 1u; c < code; ++c)
            out.writeBlock(detail::emptyTexts[c].text, detail::emptyTexts[c].size);
        out.writeBlock(detail::charTexts[code].text, detail::charTexts[code].size);
    }
    void openBlock() {
        out.write(tableText::entryOpen);
    }
    void row(unsigned value) {
        out.writeBlock(detail::rowTexts[value].text, detail::rowTexts[value].size);
    }
    void closeBlock() {
        out.write(tableText::entryClose);
    }
    void end() {
        out.write(tableText::tableClose);
    }
};

namespace detail {

// The diagnostics, to out, for a line of lineNum that the reading does not accept; each
// returns false.
[[gnu::cold]] bool reportLength(Output& out, std::uint64_t lineNum, const char* line,
                                std::size_t len);
[[gnu::cold]] bool reportRange(Output& out, std::uint64_t lineNum, const char* line, unsigned code);
[[gnu::cold]] bool reportOrder(Output& out, std::uint64_t lineNum, const char* line, unsigned code,
                               unsigned prevCode);
[[gnu::cold]] bool reportHeight(Output& out, const char* line);

// The leading decimal numeral of s, read as atoi reads it, modulo 256.
std::uint8_t parseHeight(const char* s);

// The value of a row line of 7 characters, read with its terminator.
inline unsigned rowValue(char* line, std::size_t len) {
    // The row goes to the helpers with its terminator, which is neither a pixel nor a digit
    // and so changes nothing, to make it one whole word for them.
    return static_cast<unsigned>(
        convertReverseBinaryStringToInt(replaceWithOnesAndZeros(line, len + 1), len + 1));
}

} // namespace detail

template <class Consumer>
bool readGlyphBlock(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight,
                    Consumer& consumer) {
    bool ok = true;
    consumer.openBlock();
    std::uint64_t characterLine = lineNum;
    for (std::uint8_t i = 0; i < pixelHeight; ++i) {
        char* line = readLine(f, name);
        if (line == nullptr) {
            ok = !f.failed; // the input may end inside a block
            // No glyph's entry may be empty: C before C23 takes no empty braces.
            if (lineNum == characterLine)
                consumer.row(0);
            break;
        }
        std::size_t len = f.length;
        ++lineNum;
        if (len != 7) {
            ok = detail::reportLength(f.output, lineNum, line, len);
            break;
        }
        consumer.row(detail::rowValue(line, len));
    }
    consumer.closeBlock();
    return ok;
}

template <class Consumer> bool readDescription(Input& in, const char* name, Consumer& consumer) {
    std::uint64_t lineNum = 0;
    char* line = readLine(in, name);
    if (line == nullptr)
        return !in.failed;
    ++lineNum;
    std::uint8_t pixelHeight = detail::parseHeight(line);
    // A zero-length array is no C: such a description reaches no consumer.
    if (pixelHeight == 0)
        return detail::reportHeight(in.output, line);
    consumer.begin(pixelHeight);

    bool ok = true;
    std::uint8_t prevAsciiCode = 0;
    while (ok && (line = readLine(in, name)) != nullptr) {
        ++lineNum;
        // Every glyph sits in the table at the index of its code.
        auto asciiCode = static_cast<std::uint8_t>(line[0]);
        if (in.length != 1)
            ok = detail::reportLength(in.output, lineNum, line, in.length);
        else if (asciiCode >= tableCodes)
            ok = detail::reportRange(in.output, lineNum, line, asciiCode);
        else if (asciiCode <= prevAsciiCode)
            ok = detail::reportOrder(in.output, lineNum, line, asciiCode, prevAsciiCode);
        else {
            consumer.glyph(asciiCode, prevAsciiCode);
            ok = readGlyphBlock(in, name, lineNum, pixelHeight, consumer);
            prevAsciiCode = asciiCode;
        }
    }
    if (in.failed)
        ok = false;
    consumer.end();
    return ok;
}

template <class Consumer> bool readDescription(std::FILE* f, const char* name, Consumer& consumer) {
    Input in(f);
    return readDescription(in, name, consumer);
}

} // namespace fonttab

#endif
