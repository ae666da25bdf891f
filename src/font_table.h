// The font description format: its reading, which reports what it reads to a consumer,
// and the consumer that writes a font table.
#ifndef FONTTAB_FONT_TABLE_H
#define FONTTAB_FONT_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// The rules of a description's lines, by which the reading below takes them and the
// editor's document places them; the division into lines is firstPiece's (text_helpers).

// The height that the text of a height line gives: its leading decimal numeral, read as
// atoi reads it (white space, a sign, digits), modulo 256; 0 without digits. numeralEnd, if
// given, gets where the numeral ends: what follows is free text, 0 when there are no digits.
std::uint8_t parseHeight(std::string_view text, std::size_t* numeralEnd = nullptr);

// Whether the reading takes a height: a height of 0 would make an array of no C.
constexpr bool heightAccepted(std::uint8_t height) {
    return height != 0;
}

// What a line of text is where a character line is due after the glyph of prevCode (0
// before the first): the character line of a glyph, or which rule it breaks.
enum class CharLine { glyph, wrongLength, beyondTable, outOfOrder };
constexpr CharLine charLine(std::string_view text, unsigned prevCode) {
    if (text.size() != 1)
        return CharLine::wrongLength;
    auto code = static_cast<unsigned char>(text[0]);
    if (code >= tableCodes)
        return CharLine::beyondTable; // every glyph sits in the table at the index of its code
    if (code <= prevCode)
        return CharLine::outOfOrder;
    return CharLine::glyph;
}

// The characters of a row line, one for each pixel column; "#" and "1" mark a set pixel,
// "." and "0" a clear one.
inline constexpr std::size_t rowLength = 7;

// A row line's pixels as the reading takes them: the row's value, the leftmost pixel in
// bit 0, and the column of its first character that is none of "#", ".", "1" and "0"
// (rowLength when there is none), from which on its pixels count as clear.
struct RowPixels {
    unsigned value = 0;
    std::size_t stray = rowLength;
};
// text is the text of a row line, of rowLength characters.
RowPixels readRow(std::string_view text);

// The format of a file that begins with head, as a message names it ("a PCF font"), when it
// is one that fonttab-import reads: BDF, PCF, PSF 1 or 2, TrueType, OpenType, WOFF, gzip or
// PNG; nullptr for any other. Only the signature is looked at, in the first 16 bytes.
const char* importFormat(std::string_view head);

// For a file that the reading rejects and that begins with head: the line that points to
// fonttab-import, without its line end, "NAME is a PCF font, not a font description:
// fonttab-import OPERAND makes one", name shown as messages show it, and operand the
// file as fonttab-import is given it (name itself, or "-" for standard input); empty where
// head is of no format that importFormat names.
std::string importAdvice(std::string_view head, const char* name, const char* operand = nullptr);

// The reading of a description reports to a Consumer, which has these members, called in
// this order and only for what the reading accepts:
//   begin(std::uint8_t pixelHeight)          the height line, 1 to 255
//   glyph(std::uint8_t code, std::uint8_t prevCode)
//                                            a character line, 0x01 to 0x7f, above prevCode,
//                                            the code of the last glyph (0 before the first)
//   openBlock()                              the glyph block's rows follow
//   stray(std::size_t column)                the row that follows has in column a character
//                                            that is no pixel, from which on it is clear
//   row(unsigned value)                      one row, 0x0 to 0x7f, leftmost pixel in bit 0
//   closeBlock()                             the block has ended
//   end()                                    the description has ended, also after an error
// A failure is reported to the input's Output when it is found, and so is a warning, for a
// row with a character that is no pixel; the result says whether there was a failure.
template <class Consumer> bool readDescription(Input& in, const char* name, Consumer& consumer);
// The same for a stream, reporting to standardOutput().
template <class Consumer> bool readDescription(std::FILE* f, const char* name, Consumer& consumer);
template <class Consumer>
bool readGlyphBlock(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight,
                    Consumer& consumer);

// A row of a glyph with a character that is no pixel in column, from which on it is clear.
struct StrayPixel {
    std::uint8_t code = 0;
    std::uint8_t row = 0;
    std::uint8_t column = 0;
};

// The glyphs of a description as the reading reports them, held whole: a consumer for
// readDescription, about 32 KiB.
struct DescriptionGlyphs {
    std::uint8_t pixelHeight = 0;                      // 0 while no height line has been read
    bool present[tableCodes] = {};                     // the code has a glyph block
    std::uint8_t rows[tableCodes][maxFontHeight] = {}; // rows not read stay 0, as in the table
    std::uint8_t code = 0;                             // the block being read
    std::uint8_t rowsRead = 0;                         // and its rows so far
    std::vector<StrayPixel> strays;                    // in the order of the rows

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
    void stray(std::size_t column) {
        strays.push_back({code, rowsRead, static_cast<std::uint8_t>(column)});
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
    void stray(std::size_t column) {
        first.stray(column);
        second.stray(column);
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
    void stray(std::size_t) {} // the warning says it; the table has the value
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
// The warning for a row line of lineNum that has in column a character that is no pixel.
[[gnu::cold]] void reportStray(Output& out, std::uint64_t lineNum, const char* line,
                               std::size_t column);

// Warns of a row line of lineNum with a character that is no pixel in column, and gives
// consumer the row, of value; kept out of the loop over the rows, which it would crowd.
template <class Consumer>
[[gnu::cold, gnu::noinline]] void strayRow(Output& out, std::uint64_t lineNum, const char* line,
                                           std::size_t column, unsigned value, Consumer& consumer) {
    reportStray(out, lineNum, line, column);
    consumer.stray(column);
    consumer.row(value);
}

// The value of a row line of rowLength characters, read with its terminator (which the
// buffer of a line always has), and in stray the column where its pixels end.
inline unsigned rowValue(const char* line, std::size_t& stray) {
    // The helpers get a copy, which leaves the line as read for a warning, with the
    // terminator, which is neither a pixel nor a digit and so changes nothing, to make it one
    // whole word for them.
    char digits[rowLength + 1];
    std::memcpy(digits, line, sizeof digits);
    replaceWithOnesAndZeros(digits, sizeof digits);
    return static_cast<unsigned>(convertReverseBinaryStringToInt(digits, rowLength, stray));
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
        if (len != rowLength) {
            ok = detail::reportLength(f.output, lineNum, line, len);
            break;
        }
        std::size_t stray;
        unsigned value = detail::rowValue(line, stray);
        // Here, where the value's scan has just said it, the check of a row read whole
        // costs nothing; the other rows take a path of their own.
        if (stray != rowLength) {
            detail::strayRow(f.output, lineNum, line, stray, value, consumer);
            continue;
        }
        consumer.row(value);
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
    std::uint8_t pixelHeight = parseHeight({line, in.length});
    // Such a description reaches no consumer.
    if (!heightAccepted(pixelHeight))
        return detail::reportHeight(in.output, line);
    consumer.begin(pixelHeight);

    bool ok = true;
    std::uint8_t prevAsciiCode = 0;
    while (ok && (line = readLine(in, name)) != nullptr) {
        ++lineNum;
        auto asciiCode = static_cast<std::uint8_t>(line[0]);
        switch (charLine({line, in.length}, prevAsciiCode)) {
        case CharLine::wrongLength:
            ok = detail::reportLength(in.output, lineNum, line, in.length);
            break;
        case CharLine::beyondTable:
            ok = detail::reportRange(in.output, lineNum, line, asciiCode);
            break;
        case CharLine::outOfOrder:
            ok = detail::reportOrder(in.output, lineNum, line, asciiCode, prevAsciiCode);
            break;
        case CharLine::glyph:
            consumer.glyph(asciiCode, prevAsciiCode);
            ok = readGlyphBlock(in, name, lineNum, pixelHeight, consumer);
            prevAsciiCode = asciiCode;
            break;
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
