#include "text_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_stream.h"

using namespace std::string_literals;
using fonttab::Input;

namespace {

std::vector<std::string> readAll(const std::string& bytes) {
    Stream s = openBytes(bytes);
    auto in = std::make_unique<Input>(s.get());
    std::vector<std::string> lines;
    while (const char* line = fonttab::readLine(*in, "mem"))
        lines.emplace_back(line);
    EXPECT_FALSE(in->failed);
    return lines;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

const std::string s126(126, 'a'), s127(127, 'b');

const ReadCase readCases[] = {
    {"126 characters come back whole", s126 + "\n", {s126}},
    {"127 characters leave the line feed to the next read", s127 + "\n", {s127, ""}},
    {"a longer line arrives in pieces of 127",
     std::string(300, 'c') + "\n",
     {std::string(127, 'c'), std::string(127, 'c'), std::string(46, 'c')}},
    {"CR LF is stripped", "a\r\nb\r\n", {"a", "b"}},
    {"a CR in the middle cuts the line", "ab\rcd\nef\n", {"ab", "ef"}},
    {"a NUL ends the text, the rest of the read is skipped", "ab\0cd\nef\n"s, {"ab", "ef"}},
    {"the last line needs no line feed", "one\nlast", {"one", "last"}},
    {"empty lines are lines", "\n\n", {"", ""}},
    {"an empty stream has no line", "", {}},
    {"a CR inside a long line cuts its piece only",
     "A\r" + std::string(125, 'x') + "#.#.#.#\r" + std::string(119, 'y') + "zz\n",
     {"A", "#.#.#.#", "zz"}},
};

TEST(ReadLine, DeliversLogicalLines) {
    for (const ReadCase& c : readCases)
        EXPECT_EQ(readAll(c.bytes), c.lines) << c.what;
}

// Shifting each case by whole lines moves its bytes across every position of the read-ahead.
TEST(ReadLine, DeliversTheSameLinesAtEveryOffset) {
    for (const ReadCase& c : readCases)
        for (int shift = 1; shift < 300; shift += 7) {
            std::string filler;
            std::vector<std::string> want;
            for (int i = 0; i < shift; ++i) {
                filler += "#.#.#.#\n";
                want.emplace_back("#.#.#.#");
            }
            want.insert(want.end(), c.lines.begin(), c.lines.end());
            EXPECT_EQ(readAll(filler + c.bytes), want) << c.what << ", shifted by " << shift;
        }
}

TEST(ReadLine, ReportsAReadErrorOnce) {
    std::FILE* dir = std::fopen(".", "r");
    ASSERT_NE(dir, nullptr);
    auto in = std::make_unique<Input>(dir);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fonttab::readLine(*in, "here"), nullptr);
    EXPECT_EQ(fonttab::readLine(*in, "here"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "here: Is a directory\n");
    EXPECT_TRUE(in->failed);
    std::fclose(dir);
}

// The bytes that come before a read error: each line they complete is delivered, and so is
// each whole piece of 127 of a line without its line feed; only the piece that the error cut
// short is lost, when the error is reported.
TEST(ReadLine, DeliversWhatComesBeforeAReadError) {
    const std::string d200(200, 'd'), e254(254, 'e'), e127(127, 'e');
    const ReadCase cases[] = {
        {"a line cut short is lost", "ab\ncd", {"ab"}},
        {"a line that ends before the error is delivered", "ab\n", {"ab"}},
        {"127 characters are a whole piece", s127, {s127}},
        {"so are the first 127 of a longer line", d200, {std::string(127, 'd')}},
        {"and the second 127", e254, {e127, e127}},
        {"the line feed after 127 characters is a line", s127 + "\n", {s127, ""}},
        {"nothing at all", "", {}},
    };
    for (const ReadCase& c : cases) {
        std::string rest = c.bytes;
        Stream s = openFailingAfter(rest);
        ASSERT_NE(s, nullptr);
        Collected diagnostics;
        fonttab::Output out(stdout, diagnostics.file);
        auto in = std::make_unique<Input>(s.get(), out);
        std::vector<std::string> lines;
        while (const char* line = fonttab::readLine(*in, "disk"))
            lines.emplace_back(line);
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_TRUE(in->failed) << c.what;
        EXPECT_EQ(fonttab::readLine(*in, "disk"), nullptr) << c.what;
        EXPECT_EQ(diagnostics.text(), "disk: Input/output error\n") << c.what;
    }
}

// Bytes in memory read as a stream of the same bytes reads: the read-ahead is filled from
// them as from a stream, across its end at every shift.
TEST(ReadLine, ReadsBytesInMemoryAsAStreamOfThem) {
    for (const ReadCase& c : readCases)
        for (int shift = 0; shift < 300; shift += 13) {
            std::string bytes = std::string(shift, 'x') + "\n" + c.bytes;
            fonttab::Output out;
            auto in = std::make_unique<Input>(std::string_view(bytes), out);
            std::vector<std::string> lines;
            while (const char* line = fonttab::readLine(*in, "mem"))
                lines.emplace_back(line);
            EXPECT_FALSE(in->failed);
            EXPECT_EQ(lines, readAll(bytes)) << c.what << ", shifted by " << shift;
        }
}

// The piece rule on bytes in memory, which the editor divides a file by, gives the lines
// that readLine gives; only a last piece without its line feed, short of the limit, is open.
TEST(FirstPiece, DividesBytesAsReadLineDoes) {
    for (const ReadCase& c : readCases) {
        std::vector<std::string> lines;
        std::string_view rest = c.bytes;
        while (!rest.empty()) {
            fonttab::Piece piece = fonttab::firstPiece(rest);
            ASSERT_GT(piece.size, 0u) << c.what;
            lines.emplace_back(rest.substr(0, piece.length));
            bool last = piece.size == rest.size();
            EXPECT_EQ(piece.ended, !last || rest.back() == '\n' || piece.size == 127) << c.what;
            rest.remove_prefix(piece.size);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
    }
    EXPECT_FALSE(fonttab::firstPiece(std::string(126, 'x')).ended);
    EXPECT_TRUE(fonttab::firstPiece(std::string(127, 'x')).ended);
}

TEST(Chomp, CutsAtTheFirstLineEndCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc\n", "abc"},
        {"abc\r\n", "abc"},
        {"a\rb\n", "a"},
        {"\r\r", ""},
        {"abc", "abc"},
        {"ab\0c\r"s, "ab"},
        {"#.#.#.#\n", "#.#.#.#"},
        {"twelve chars", "twelve chars"},
        {"0123456789\r\n", "0123456789"},
    };
    for (const auto& [given, want] : cases) {
        std::string s = given;
        EXPECT_EQ(fonttab::chomp(s.data(), s.size()), want.size()) << given;
        EXPECT_EQ(std::string(s.c_str()), want) << given;
    }
}

// The height line is read as atoi reads it, whose white space is the "C" locale's.
TEST(IsSpace, IsTheCLocalesIsspace) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(fonttab::isSpace(static_cast<char>(c)), std::isspace(c) != 0) << c;
}

TEST(RemoveExtension, CutsAtTheLastDot) {
    const std::pair<std::string, std::string> cases[] = {
        {"a.b.c", "a.b"},
        {"noext", "noext"},
        {".font", ""},
        {"font.", "font"},
    };
    for (const auto& [given, want] : cases) {
        std::string s = given;
        EXPECT_EQ(fonttab::removeExtension(s), want) << given;
    }
}

TEST(MakeIdentName, ReplacesEveryNonIdentifierByte) {
    const std::pair<std::string, std::string> cases[] = {
        {"my-font 2", "my_font_2"}, {"8x8", "8x8"},       {"snake_Case9", "snake_Case9"},
        {"f\xc3\xa9nix", "f__nix"}, {"a\tb\x7f", "a_b_"}, {"", ""},
    };
    for (const auto& [given, want] : cases) {
        std::string s = given;
        EXPECT_EQ(fonttab::makeIdentName(s), want) << given;
    }
}

TEST(MakeUsableName, MendsOnlyNamesThatCannotNameAnArray) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "font"},
        {"5x7", "font_5x7"},
        {"0", "font_0"},
        {"default", "default_"},
        {"and", "and_"},
        {"_Bool", "_Bool_"},
        {"typeof_unqual", "typeof_unqual_"},
        {"co_await", "co_await_"},
        {"xor_eq", "xor_eq_"},
        {"font", "font"},
        {"Default", "Default"},
        {"defaults", "defaults"},
        {"_8x8", "_8x8"},
        {"main", "main"},
    };
    for (const auto& [given, want] : cases) {
        std::string s = given;
        EXPECT_EQ(fonttab::makeUsableName(s), want) << given;
    }
}

TEST(ReplaceWithOnesAndZeros, ChangesOnlyPixelsWithinLen) {
    const struct {
        std::string row;
        std::size_t len;
        std::string want;
    } cases[] = {
        {"#.#x.#.", 7, "101x010"},       {"##..", 2, "11.."},
        {"10#. ", 5, "1010 "},           {"#.#x.#.\0"s, 8, "101x010\0"s},
        {"##..##..##", 8, "11001100##"},
    };
    for (const auto& c : cases) {
        std::string s = c.row;
        EXPECT_EQ(fonttab::replaceWithOnesAndZeros(s.data(), c.len), s.data()) << c.row;
        EXPECT_EQ(s, c.want) << c.row;
    }
}

TEST(ConvertReverseBinaryStringToInt, ReadsTheFirstCharacterAsBitZero) {
    const std::pair<std::string, int> cases[] = {
        {"1010000", 5}, {"0000001", 64},   {"1111111", 127},  {"", 0},
        {"1 111", 1},   {"01", 2},         {"0000000", 0},    {"10x0001", 1},
        {"11x1", 3},    {"11111111", 255}, {"1010101x1", 85}, {std::string(40, '1'), 0x7fffffff},
    };
    for (const auto& [given, want] : cases) {
        EXPECT_EQ(fonttab::convertReverseBinaryStringToInt(given.c_str()), want) << given;
        // The row of a line goes in with its terminator: eight bytes, scanned as one word.
        std::string row = given + '\0';
        EXPECT_EQ(fonttab::convertReverseBinaryStringToInt(row.data(), row.size()), want) << given;
        // And with the length of its text, which also says where the scan stopped: at the
        // first character that is no digit, or at the end.
        std::size_t stop = 99;
        EXPECT_EQ(fonttab::convertReverseBinaryStringToInt(row.data(), given.size(), stop), want)
            << given;
        EXPECT_EQ(stop, std::min(given.find_first_not_of("01"), given.size())) << given;
    }
}

TEST(RowValue, DrawnRowsGiveTheirPixelsLeftmostInBitZero) {
    const std::pair<std::string, int> rows[] = {
        {"#.....#", 0x41}, {".#####.", 0x3e}, {"#.#1.0#", 0x4d}, {".......", 0x0},
        {"#######", 0x7f}, {"1111111", 0x7f}, {"#. ####", 0x1},  {"......#", 0x40},
    };
    for (auto [drawn, want] : rows) {
        std::string word = drawn + '\0';
        EXPECT_EQ(fonttab::convertReverseBinaryStringToInt(
                      fonttab::replaceWithOnesAndZeros(drawn.data(), drawn.size())),
                  want)
            << drawn;
        EXPECT_EQ(fonttab::convertReverseBinaryStringToInt(
                      fonttab::replaceWithOnesAndZeros(word.data(), word.size()), word.size()),
                  want)
            << drawn;
    }
}

// Within one Output the first write error stands; it leaves every other Output alone.
TEST(Output, AFailedStreamIsReportedAndAFreshOutputWorks) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Collected diagnostics;
    auto failing = std::make_unique<fonttab::Output>(full, diagnostics.file);
    failing->write("a table");
    errno = 0;
    EXPECT_FALSE(failing->flush());
    EXPECT_EQ(errno, ENOSPC);
    failing->write("more");
    errno = 0;
    EXPECT_FALSE(failing->flush());
    EXPECT_EQ(errno, ENOSPC);
    errno = ENOENT;
    failing->reportError("f.txt");
    EXPECT_EQ(diagnostics.text(), "f.txt: No such file or directory\n");
    std::fclose(full);

    Collected text;
    auto fresh = std::make_unique<fonttab::Output>(text.file, diagnostics.file);
    std::string longText(3 * FONTTAB_WRITE_BUFFER + 5, 'q');
    fresh->write(longText);
    fresh->diagnose("after %d\n", 1);
    fresh->write("tail");
    EXPECT_TRUE(fresh->flush());
    EXPECT_EQ(text.text(), longText + "tail");
    EXPECT_EQ(diagnostics.text(), "f.txt: No such file or directory\nafter 1\n");
}

TEST(WriteText, PassesTextOfAnyLengthThroughInOrder) {
    testing::internal::CaptureStdout();
    std::string longText(3 * FONTTAB_WRITE_BUFFER + 5, 'q');
    fonttab::Output& out = fonttab::standardOutput();
    fonttab::writeText("head ");
    out.writeNumber(255, 16);
    fonttab::writeText(" ");
    out.writeNumber(18446744073709551615ull, 10);
    fonttab::writeText(longText);
    out.write("tail");
    EXPECT_TRUE(fonttab::flushOutput());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "head ff 18446744073709551615" + longText + "tail");
}

} // namespace

namespace {

// Text from outside as every message shows it: UTF-8 characters as they are; controls and
// bytes of no well-formed character as \xHH, byte by byte.
TEST(QuoteControlBytes, ShowsWellFormedCharactersAndEscapesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"x\x1b]0;t\x07", "x\\x1b]0;t\\x07"},
        {"\x7f\t", "\\x7f\\x09"},
        {"\x89PNG", "\\x89PNG"},                                 // a lone byte from 0x80
        {"\xc2\x85 \xc2\x9b", "\\xc2\\x85 \\xc2\\x9b"},          // C1 controls, NEL and CSI
        {"\xc2\xa0", "\xc2\xa0"},                                // U+00A0, the first after them
        {"\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"}, // overlong forms of '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},                     // a surrogate
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},                // U+10FFFF, the last
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},            // beyond it
        {"a\xe2\x82", "a\\xe2\\x82"},                            // cut off by the end
        {"\xe2\x82"
         "A\xc3\xa9",
         "\\xe2\\x82A\xc3\xa9"}, // and by the next character
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const auto& [given, want] : cases)
        EXPECT_EQ(fonttab::quoteControlBytes(given), want) << want;
}

TEST(Quoted, CutsWhereACharacterEnds) {
    EXPECT_EQ(fonttab::quoted("abcdef", 3), "'abc...'");
    EXPECT_EQ(fonttab::quoted("\xc3\xa9\xc3\xa9", 3), "'\xc3\xa9...'");
    EXPECT_EQ(fonttab::quoted("\x01\x02", 1), "'\\x01...'");
    EXPECT_EQ(fonttab::quoted("abc"), "'abc'");
}

// Every byte string of up to two bytes, and the escapes themselves, come back from the text
// that shows them; that text is well-formed UTF-8 without controls, but line feeds kept.
TEST(EscapeText, GivesBackEveryByte) {
    auto check = [](const std::string& bytes, bool keepLineFeeds) {
        std::string text = fonttab::escapeText(bytes, keepLineFeeds);
        EXPECT_EQ(fonttab::unescapeText(text), bytes) << text;
        for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
            std::optional<char32_t> cp = fonttab::decodeUtf8(text, i, length);
            ASSERT_TRUE(cp) << text;
            EXPECT_TRUE(*cp >= 0x20 || (keepLineFeeds && *cp == '\n')) << text;
        }
    };
    for (int a = 0; a < 256; ++a) {
        for (int b = -1; b < 256; ++b) {
            std::string bytes(1, static_cast<char>(a));
            if (b >= 0)
                bytes += static_cast<char>(b);
            check(bytes, b == '\n');
        }
    }
    for (const char* bytes : {"\\x41", "\\\\", "\\", "a\\xzz\\x4", "\\\\x41\\"})
        check(bytes, false);
    EXPECT_EQ(fonttab::escapeText("caf\xc3\xa9\n\\\xe9"), "caf\xc3\xa9\\x0a\\\\\\xe9");
    EXPECT_EQ(fonttab::escapeText("a\nb", true), "a\nb");
    EXPECT_EQ(fonttab::unescapeText("\\x41\\X41\\xA9\\q\\"), "A\\X41\xa9\\q\\");
}

} // namespace
