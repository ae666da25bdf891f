/*
 * Checks that gzip data can be unpacked in one go or read at chosen offsets, that the magic number
 * is recognised, and that a whole stream is read into a string. Texts are compressed with gzipped,
 * damaged where a case calls for it and read back; the result is compared with the text, or with
 * the message and offset of the failure. The two global tables are built at start-up from font and
 * member, which must therefore stay defined above them. A GzipStream is opened, read and finished
 * in that order, and can still be read afterwards.
 */
#include "import/gzip_input.h"
#include "import/whole_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "font_bytes.h"
#include "test_stream.h"

namespace {

// Text that compresses well but is longer than the reader's chunks.
std::string longText() {
    std::string text;
    // The row numbers bring this to 388890 bytes: 5 fixed bytes for each of the 40000 rows, and
    // 188890 digits.
    for (int i = 0; i < 40000; ++i)
        text += "row " + std::to_string(i) + "\n";
    return text;
}

const std::string font = "STARTFONT 2.1\nCHARS 0\nENDFONT\n";

struct GoodCase {
    const char* what;
    std::string bytes;
    std::string data;
};

const GoodCase goodCases[] = {
    {"one member", gzipped(font), font},
    {"members follow each other", gzipped(font) + gzipped("more\n") + gzipped(""), font + "more\n"},
    {"more than one chunk of output", gzipped(longText()), longText()},
    {"an empty member", gzipped(""), ""},
};

TEST(Gunzip, GivesTheDataOfEveryMember) {
    for (const GoodCase& c : goodCases) {
        std::string out;
        fonttab::Diagnostic failure;
        EXPECT_TRUE(fonttab::gunzip(c.bytes, out, failure)) << c.what << ": " << failure.text;
        EXPECT_EQ(out, c.data) << c.what;
    }
}

struct BadCase {
    const char* what;
    std::string bytes;
    std::size_t offset; // how far zlib had read when the fault showed
    std::string message;
};

// Takes the string by value, so the shared member stays intact for the other cases. The index must
// be below the size.
std::string withByte(std::string s, std::size_t at, char c) {
    s[at] = c;
    return s;
}

const std::string member = gzipped(font);

// A member ends in 8 trailer bytes: a check value, then the data's length, 4 bytes each with the
// low byte first. A fault in the check value shows once its 4 bytes are read, at size - 4. The low
// length byte is 30 for font, so setting it to 1 is a mismatch, which shows only at the very end.
const BadCase badCases[] = {
    {"a stream cut inside its data", member.substr(0, 12), 12, "the gzip stream is cut short"},
    {"a stream cut inside its trailer", member.substr(0, member.size() - 1), member.size() - 1,
     "the gzip stream is cut short"},
    {"the magic number alone", "\x1f\x8b", 2, "the gzip stream is cut short"},
    {"a method that is not deflate", withByte(member, 2, 9), 4,
     "corrupt gzip stream: unknown compression method"},
    {"a wrong check value", withByte(member, member.size() - 8, ~member[member.size() - 8]),
     member.size() - 4, "corrupt gzip stream: incorrect data check"},
    {"a wrong length", withByte(member, member.size() - 4, 1), member.size(),
     "corrupt gzip stream: incorrect length check"},
    {"bytes after the last member", member + "xyz", member.size(),
     "bytes after the end of the gzip stream"},
    {"a second member cut short", member + "\x1f\x8b", member.size() + 2,
     "the gzip stream is cut short"},
};

TEST(Gunzip, NamesTheOffsetOfACorruptOrCutStream) {
    for (const BadCase& c : badCases) {
        std::string out;
        fonttab::Diagnostic failure;
        EXPECT_FALSE(fonttab::gunzip(c.bytes, out, failure)) << c.what;
        EXPECT_EQ(failure.text, c.message) << c.what;
        EXPECT_EQ(failure.place, fonttab::Diagnostic::Place::offset) << c.what;
        EXPECT_EQ(failure.at, c.offset) << c.what;
    }
}

// Data of more than two of the stream's spans, each line of which differs.
std::string spanningText() {
    std::string text;
    // The size is tested before each line is added, so the text ends with a whole line, at or just
    // past 1536000 bytes. That takes about 141000 lines, which keeps i * 7919 near 1.1 billion and
    // inside an int.
    for (int i = 0; text.size() < (std::size_t{1500} << 10); ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + "\n";
    return text;
}

TEST(GzipStream, ReadsAnyOffsetInAnyOrder) {
    const std::string data = spanningText();
    const std::string half = data.substr(0, data.size() / 2);
    const struct {
        const char* what;
        std::string bytes;
        std::string data;
        // With two members this is the length of the second alone, since each trailer counts only
        // its own member's data.
        std::size_t claimed; // the size that the trailer claims
    } cases[] = {
        {"one member", gzipped(data), data, data.size()},
        {"two members", gzipped(half) + gzipped(data.substr(half.size())), data,
         data.size() - half.size()},
    };
    // Forward, back to the start, across a piece and a span, far ahead, and back again.
    const std::pair<std::size_t, std::size_t> reads[] = {
        {0, 100},         {200000, 5000}, {10, 70000},      {524200, 300},
        {1500000, 30000}, {65530, 12},    {600000, 300000}, {1048570, 10},
    };
    for (const auto& c : cases) {
        fonttab::GzipStream stream;
        ASSERT_TRUE(stream.open(c.bytes)) << c.what;
        EXPECT_EQ(stream.size(), c.claimed) << c.what;
        for (auto [at, count] : reads) {
            // Reads past the claimed size are left out, as size() does not yet know of more. With
            // two members it is about 768000, so the reads at 1500000, 600000 and 1048570 are
            // skipped.
            if (at + count > std::min(c.claimed, c.data.size()))
                continue;
            std::string got(count, '\0');
            EXPECT_TRUE(stream.read(at, got.data(), count)) << c.what << " at " << at;
            EXPECT_EQ(got, c.data.substr(at, count)) << c.what << " at " << at;
        }
        fonttab::Diagnostic failure;
        EXPECT_TRUE(stream.finish(failure)) << c.what << ": " << failure.text;
        // Finishing has gone through all members, so the size is now that of the whole data, even
        // where the trailer claimed half.
        EXPECT_EQ(stream.size(), c.data.size()) << c.what;
        std::string last(10, '\0');
        EXPECT_TRUE(stream.read(c.data.size() - 10, last.data(), 10)) << c.what;
        EXPECT_EQ(last, c.data.substr(c.data.size() - 10)) << c.what;
        // The offset just past the last byte is already out of range, even for a single byte.
        char beyond = 0;
        EXPECT_FALSE(stream.read(c.data.size(), &beyond, 1)) << c.what;
    }
}

TEST(GzipStream, FinishFailsOnACorruptOrCutStream) {
    const std::string member = gzipped(spanningText());
    // One copy has its middle byte inverted, the other lacks the last trailer byte. Opening must
    // succeed for both; the damage is reported by finish.
    for (const std::string& bytes :
         {withByte(member, member.size() / 2, static_cast<char>(~member[member.size() / 2])),
          member.substr(0, member.size() - 1)}) {
        fonttab::GzipStream stream;
        ASSERT_TRUE(stream.open(bytes));
        fonttab::Diagnostic failure;
        EXPECT_FALSE(stream.finish(failure));
        EXPECT_FALSE(failure.text.empty());
    }
}

TEST(LooksLikeGzip, WantsTheMagicNumber) {
    EXPECT_TRUE(fonttab::looksLikeGzip(member));
    EXPECT_FALSE(fonttab::looksLikeGzip("\x1f"));
    EXPECT_FALSE(fonttab::looksLikeGzip(font));
}

TEST(ReadWholeInput, ReadsEveryByteAcrossChunks) {
    // The zero byte in the middle would end the text early if any step treated it as a C string.
    std::string bytes = longText() + '\0' + longText();
    Stream s = openBytes(bytes);
    // Old contents must be replaced, not added to.
    std::string got = "left over";
    fonttab::Diagnostic failure;
    EXPECT_TRUE(fonttab::readWholeInput(s.get(), got, failure)) << failure.text;
    EXPECT_EQ(got, bytes);
}

TEST(ReadWholeInput, ReportsAReadErrorAfterSomeBytes) {
    std::string rest = longText();
    Stream s = openFailingAfter(rest);
    ASSERT_NE(s, nullptr);
    std::string got;
    fonttab::Diagnostic failure;
    EXPECT_FALSE(fonttab::readWholeInput(s.get(), got, failure));
    // A read error belongs to the file as a whole, unlike the faults of gunzip, which carry an
    // offset.
    EXPECT_EQ(failure.place, fonttab::Diagnostic::Place::file);
    EXPECT_EQ(fonttab::reasonOf(failure), "Input/output error");
}

} // namespace
