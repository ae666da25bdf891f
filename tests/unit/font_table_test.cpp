/*
 * Checks how a font description becomes a C table, first one glyph's block through makeGlyph, then
 * whole descriptions through makeFontFromStream. Most conversions write to the standard streams,
 * which the tests capture; flushOutput has to run before a capture is read, or bytes still
 * buffered would be missing from it. The last test converts two descriptions alone to get the
 * expected bytes, then repeats them in threads, each writing through an Output of its own, and
 * counts the runs that differ.
 */
#include "font_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "run_together.h"
#include "test_stream.h"

namespace {

struct GlyphCase {
    const char* what;
    std::string rows;
    std::uint8_t pixelHeight;
    bool ok;
    std::uint64_t linesRead;
    std::string out;
    std::string err;
};

const GlyphCase glyphCases[] = {
    {"reads exactly pixelHeight rows", "#......\n......#\nC\n", 2, true, 2,
     "\t{\n\t0x1,\n\t0x40,\n    },\n", ""},
    {"the input may end inside a block", "#######\n", 3, true, 1, "\t{\n\t0x7f,\n    },\n", ""},
    {"a row of the wrong length stops the block", "#######\n###\n#######\n", 3, false, 2,
     "\t{\n\t0x7f,\n    },\n", "Line 12, containing '###', is wrong length: 3\n"},
    {"a block cut before its first row gets one empty row", "", 2, true, 0, "\t{\n\t0x0,\n    },\n",
     ""},
};

TEST(MakeGlyph, ConvertsOneBlockAndCountsItsLines) {
    for (const GlyphCase& c : glyphCases) {
        Stream s = openBytes(c.rows);
        auto in = std::make_unique<fonttab::Input>(s.get());
        // A start other than 0 shows that makeGlyph adds to the count it is given.
        std::uint64_t lineNum = 10;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool ok = fonttab::makeGlyph(*in, "mem", lineNum, c.pixelHeight);
        fonttab::flushOutput();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(lineNum, 10 + c.linesRead) << c.what;
    }
}

TEST(MakeFontFromStream, ClosesTheOpenBlockAndTableAfterAReadErrorAndFails) {
    // Two rows are due, but the stream fails within the second: the part read, '#....', makes
    // neither a row nor a complaint about its length.
    std::string bytes = "2\nA\n#......\n#....";
    Stream s = openFailingAfter(bytes);
    ASSERT_NE(s, nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fonttab::makeFontFromStream(s.get(), "disk/f.txt"));
    fonttab::flushOutput();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "disk/f.txt: Input/output error\n");
    std::string emptyEntries;
    // The codes before 'A' get empty entries; the loop starts at 1 because the expected text below
    // has code 0 written out with the table's head.
    for (int code = 0x1; code < 0x41; ++code) {
        char entry[40];
        std::snprintf(entry, sizeof entry, "    /* ASCII code 0x%x */ {0},\n", code);
        emptyEntries += entry;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "uint8_t f[128][2] = {\n    /* ASCII code 0x0 */ {0},\n" + emptyEntries +
                  "    /* Char 'A', ASCII code 0x41 */\n\t{\n\t0x1,\n    },\n};\n\n");
}

// A description of every printable code with rows of pixelHeight that differ from glyph to
// glyph, then the given last line.
std::string description(unsigned pixelHeight, const std::string& last) {
    std::string text = std::to_string(pixelHeight) + "\n";
    for (unsigned code = 0x21; code < 0x7f; ++code) {
        text += static_cast<char>(code);
        text += '\n';
        for (unsigned row = 0; row < pixelHeight; ++row) {
            // Code 0x21 in row 0 has bits 0 and 5 set and gives '#....#.'; the next code starts
            // one step further on, so a row taken from a neighbouring glyph shows.
            for (unsigned column = 0; column < 7; ++column)
                text += (code + row) >> column & 1 ? '#' : '.';
            text += '\n';
        }
    }
    return text + last;
}

struct Converted {
    bool ok = false;
    std::string table;
    std::string diagnostics;
};

// What the program writes for text read from the file at name, on the standard streams.
Converted convertOnStandardStreams(const std::string& text, const char* name) {
    Stream s = openBytes(text);
    Converted c;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    c.ok = fonttab::makeFontFromStream(s.get(), name);
    fonttab::flushOutput();
    c.diagnostics = testing::internal::GetCapturedStderr();
    c.table = testing::internal::GetCapturedStdout();
    return c;
}

// Conversions in threads at once, each with an Output of its own, write what the program
// writes for each alone: they share no buffer, no line and no error.
TEST(MakeFontFromStream, ConversionsAtOnceEachWriteTheirOwnBytes) {
    const struct {
        const char* name;
        std::string text;
    } fonts[] = {
        {"tall.txt", description(255, "")},
        {"dir/low.txt", description(254, "##\n")},
    };
    Converted alone[2];
    for (int i = 0; i < 2; ++i)
        alone[i] = convertOnStandardStreams(fonts[i].text, fonts[i].name);
    ASSERT_TRUE(alone[0].ok);
    ASSERT_EQ(alone[0].diagnostics, "");
    ASSERT_FALSE(alone[1].ok);
    // The height line and 94 glyphs of 1 + 254 lines make 1 + 94 * 255 = 23971 lines, so the
    // faulty one is 23972.
    ASSERT_EQ(alone[1].diagnostics, "Line 23972, containing '##', is wrong length: 2\n");
    ASSERT_EQ(alone[1].table.substr(0, 26), "uint8_t low[128][254] = {\n");

    int mismatches[2] = {0, 0};
    runTogether(
        30,
        [&](int i) {
            Stream s = openBytes(fonts[i].text);
            // Capturing the standard streams works for the whole process and cannot tell threads
            // apart, so each run collects its output separately.
            Collected table, diagnostics;
            auto out = std::make_unique<fonttab::Output>(table.file, diagnostics.file);
            bool ok = fonttab::makeFontFromStream(*out, s.get(), fonts[i].name);
            bool written = out->flush();
            return ok == alone[i].ok && written && table.text() == alone[i].table &&
                   diagnostics.text() == alone[i].diagnostics;
        },
        mismatches);
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

} // namespace
