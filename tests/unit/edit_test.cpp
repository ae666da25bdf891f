#include "edit/edit_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "run_together.h"

namespace {

using fonttab::Document;
using fonttab::DocumentRow;

struct Glyph {
    unsigned code;
    std::vector<std::uint8_t> rows;
};

Document makeDocument(std::uint8_t height, const std::vector<Glyph>& list) {
    Document doc;
    doc.height = height;
    doc.heightLine = std::to_string(height);
    for (const Glyph& g : list) {
        auto& glyph = doc.glyphs.emplace_back();
        glyph.code = g.code;
        for (std::uint8_t bits : g.rows)
            glyph.rows.push_back({DocumentRow::drawn, bits, {}});
    }
    return doc;
}

struct RoundTrip {
    const char* what;
    std::uint8_t height;
    std::vector<Glyph> glyphs;
};

// Each pixel column alone and all together, the first and last codes, a blank glyph and the
// largest height: what the page draws is what fonttab reads back from the description made
// of it, and what the page's JSON carries.
class EditRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(EditRoundTrip, DrawnGlyphsAreReadBack) {
    const RoundTrip& c = GetParam();
    Document drawn = makeDocument(c.height, c.glyphs);
    std::string text = fonttab::composeDocument(drawn, Document{}, true, nullptr);
    auto read = std::make_unique<fonttab::Rendering>();
    ASSERT_TRUE(fonttab::renderDescription(text, "f.txt", *read));
    EXPECT_TRUE(read->accepted) << read->diagnostics;
    EXPECT_EQ(read->diagnostics, "");
    EXPECT_EQ(read->glyphs.pixelHeight, c.height);
    for (unsigned code = 0; code < 128; ++code) {
        auto g = std::find_if(c.glyphs.begin(), c.glyphs.end(),
                              [code](const Glyph& glyph) { return glyph.code == code; });
        ASSERT_EQ(read->glyphs.present[code], g != c.glyphs.end()) << code;
        for (std::size_t row = 0; g != c.glyphs.end() && row < c.height; ++row)
            EXPECT_EQ(read->glyphs.rows[code][row], row < g->rows.size() ? g->rows[row] : 0);
    }

    Document fromJson;
    std::string reason;
    ASSERT_TRUE(fonttab::documentFromJson(fonttab::documentToJson(drawn), fromJson, reason))
        << reason;
    EXPECT_EQ(fonttab::composeDocument(fromJson, Document{}, true, nullptr), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditRoundTrip,
    testing::Values(
        RoundTrip{"columns", 8, {{0x41, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x7f}}}},
        RoundTrip{"first and last codes, a blank glyph",
                  2,
                  {{0x01, {0x55, 0x2a}}, {0x20, {0, 0}}, {0x7f, {0x7f, 0x00}}}},
        RoundTrip{"one row", 1, {{0x09, {0x03}}, {0x0b, {0x60}}}}, RoundTrip{"no glyphs", 5, {}},
        RoundTrip{"the largest height",
                  255,
                  {{0x30, std::vector<std::uint8_t>(255, 0x7f)},
                   {0x31, std::vector<std::uint8_t>(254, 0)}}}),
    CaseName());

struct Mend {
    const char* what;
    const char* file;
    void (*edit)(Document&);
    const char* saved;                // the whole document composed after the edit
    const char* kept;                 // what a save that drops keeps
    std::vector<std::string> dropped; // and what it names
};

DocumentRow& row(Document& doc, unsigned code, std::size_t r) {
    for (auto& g : doc.glyphs)
        if (g.code == code)
            return g.rows[r];
    throw std::logic_error("no such glyph");
}

// Files that fonttab rejects, as the editor loads them and a user mends them: every line
// of the file stays where it stood unless the edit changes it, in the file's own line ends;
// a save that keeps only what fonttab reads names each glyph block and line that it leaves
// out, by the lines of the file.
class EditMend : public testing::TestWithParam<Mend> {};

TEST_P(EditMend, KeepsEveryLineItDoesNotChange) {
    const Mend& c = GetParam();
    Document loaded = fonttab::parseDocument(c.file);
    Document doc = loaded;
    c.edit(doc);
    EXPECT_EQ(fonttab::composeDocument(doc, loaded, true, nullptr), c.saved);
    std::vector<fonttab::Dropped> dropped;
    EXPECT_EQ(fonttab::composeDocument(doc, loaded, false, &dropped), c.kept);
    std::vector<std::string> names;
    for (const auto& d : dropped)
        names.push_back(d.what);
    EXPECT_EQ(names, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditMend,
    testing::Values(
        Mend{"a typo mended as text, in CRLF lines",
             "2\r\nA\r\n1.....1\r\n#..#..\r\nB\r\n##.....\r\n.......",
             [](Document& doc) {
                 ASSERT_EQ(row(doc, 'A', 1).kind, DocumentRow::text);
                 EXPECT_EQ(row(doc, 'A', 1).line, "#..#..\r\n");
                 row(doc, 'A', 1) = {DocumentRow::text, 0, "#..#..#"};
             },
             "2\r\nA\r\n1.....1\r\n#..#..#\r\nB\r\n##.....\r\n.......",
             "2\r\nA\r\n1.....1\r\n#..#..#\r\nB\r\n##.....\r\n.......",
             {}},
        Mend{"a typo left, and a pixel drawn in the next glyph",
             "2\nA\n1.....1\n#..#..\nB\n##.....\n.......\n",
             [](Document& doc) { row(doc, 'B', 1).bits = 0x40; },
             "2\nA\n1.....1\n#..#..\nB\n##.....\n......#\n",
             "2\nB\n##.....\n......#\n",
             {"glyph block 0x41 'A' (lines 2 to 4)"}},
        Mend{"blocks one row short of the height, and the height mended",
             "3\nA\n#......\n.#.....\nB\n..#....\n...#...\n",
             [](Document& doc) {
                 EXPECT_EQ(row(doc, 'A', 2).kind, DocumentRow::missing);
                 doc.height = 2;
                 doc.heightLine = "2";
             },
             "2\nA\n#......\n.#.....\nB\n..#....\n...#...\n",
             "2\nA\n#......\n.#.....\nB\n..#....\n...#...\n",
             {}},
        Mend{"lines where no block can begin, and a block cut short by the next",
             "1\nB\n#......\nA\n.#.....\n\nC\nD\n.......\n",
             [](Document& doc) { EXPECT_EQ(doc.texts.size(), 1u); },
             "1\nB\n#......\nA\n.#.....\n\nC\nD\n.......\n",
             "1\nB\n#......\nD\n.......\n",
             {"lines 4 to 6: 'A' and more", "glyph block 0x43 'C' (line 7)"}},
        Mend{"a raised height: the last block gets its new rows, unless the file cut it short",
             "1\nA\n#......\n",
             [](Document& doc) {
                 doc.height = 2;
                 doc.heightLine = "2";
             },
             "2\nA\n#......\n.......\n",
             "2\nA\n#......\n.......\n",
             {}},
        Mend{"a last block cut short by the end of the file stays as short",
             "2\nA\n#......\n.#.....\nB\n#......\n",
             [](Document&) {},
             "2\nA\n#......\n.#.....\nB\n#......\n",
             "2\nA\n#......\n.#.....\nB\n#......\n",
             {}},
        Mend{"a height line without a height, and a last line without its end",
             "eight\nA\n#......\n#......\nB\n.......\n#......",
             [](Document& doc) {
                 EXPECT_FALSE(doc.heightRead);
                 EXPECT_EQ(doc.height, 2);
                 doc.glyphs.push_back({'C', {{DocumentRow::drawn, 0x7f, {}}}, {}});
             },
             "eight\nA\n#......\n#......\nB\n.......\n#......\nC\n#######\n.......\n",
             "2\nA\n#......\n#......\nB\n.......\n#......\nC\n#######\n.......\n",
             {"line 1: 'eight', written as '2'"}}),
    CaseName());

struct LinesCase {
    const char* what;
    std::string file;
    std::vector<unsigned> glyphs; // the codes of the glyph blocks the document finds
    std::size_t texts;            // and the runs of lines where no block can begin
};

// The document divides a file into lines and character lines as fonttab's reading does: a
// line ends at its line feed or after 127 bytes, its text at a CR, LF or NUL; a character
// line is one byte from 0x01 to 0x7f above the last code. Whatever it finds, the file
// composes back byte for byte.
TEST(EditDocument, FindsTheLinesAndCharacterLinesThatFonttabReads) {
    using namespace std::string_literals;
    const std::string long126(126, '#');
    const LinesCase cases[] = {
        {"the first and last codes", "1\n\x01\n#......\n\x7f\n.......\n", {0x01, 0x7f}, 0},
        {"a byte beyond the table", "1\nA\n#......\n\x80\n#......\n", {0x41}, 1},
        {"a code out of order, and one repeated",
         "1\nB\n#......\nA\n#......\nB\n.......\n",
         {0x42},
         1},
        {"a line of two bytes", "1\nAB\n#......\n", {}, 1},
        {"a character line cut by a CR, by a NUL",
         "1\nA\rjunk\n#......\nB\0x\n.......\n"s,
         {0x41, 0x42},
         0},
        {"a line of 127 bytes ends its piece, and the next begins a line",
         "1\nA\n" + long126 + "#B\n#......\n",
         {0x41, 0x42},
         0},
        {"a line of 128 bytes goes on into a second piece", "1\nA\n" + long126 + "##\n", {0x41}, 1},
        {"a last line without its line feed", "1\nA\n#......\nB", {0x41, 0x42}, 0},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc = fonttab::parseDocument(c.file);
        std::vector<unsigned> codes;
        for (const auto& g : doc.glyphs)
            codes.push_back(g.code);
        EXPECT_EQ(codes, c.glyphs);
        EXPECT_EQ(doc.texts.size(), c.texts);
        EXPECT_EQ(fonttab::composeDocument(doc, doc, true, nullptr), c.file);
    }
}

// The page's JSON carries bytes as text the page shows: UTF-8 as it is, each other byte and
// each control as \xHH, a backslash doubled; what the page sends back is read as the same
// form, so that typed text is UTF-8 and \xHH any byte.
TEST(EditDocument, CarriesBytesToThePageAndBack) {
    const std::pair<std::string, std::string> shown[] = {
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"caf\xe9", "caf\\xe9"},
        {"a\\b", "a\\\\b"},
        {"\x01\t\x7f", "\\x01\\x09\\x7f"},
        {"\xc2\x85", "\\xc2\\x85"},
        {"\xf0\x9f\x98\x80 \xed\xa0\x80", "\xf0\x9f\x98\x80 \\xed\\xa0\\x80"},
    };
    for (const auto& [bytes, text] : shown) {
        SCOPED_TRACE(text);
        Document doc = fonttab::parseDocument("1\nA\n" + bytes + "\n");
        nlohmann::json font = fonttab::documentToJson(doc);
        EXPECT_EQ(font["glyphs"][0]["rows"][0], text);
        Document back;
        std::string reason;
        ASSERT_TRUE(fonttab::documentFromJson(font, back, reason)) << reason;
        EXPECT_EQ(back.glyphs[0].rows[0].line, bytes);
    }
    const std::pair<std::string, std::string> typed[] = {
        {"n\xc3\xa9", "n\xc3\xa9"},
        {"\\x41\\xFF", "A\xff"},
        {"\\q\\x4", "\\q\\x4"},
        {"\\\\x41", "\\x41"},
    };
    auto fontOfRow = [](const std::string& text) {
        nlohmann::json glyph = {{"code", 0x41u}, {"rows", nlohmann::json::array({text})}};
        return nlohmann::json{{"height", 1u}, {"glyphs", nlohmann::json::array({glyph})}};
    };
    for (const auto& [text, bytes] : typed) {
        SCOPED_TRACE(text);
        Document doc;
        std::string reason;
        ASSERT_TRUE(fonttab::documentFromJson(fontOfRow(text), doc, reason)) << reason;
        EXPECT_EQ(doc.glyphs[0].rows[0].line, bytes);
    }
    // A line feed is no part of a row, also where the page gives it as \x0a.
    Document doc;
    std::string reason;
    EXPECT_FALSE(fonttab::documentFromJson(fontOfRow("a\\x0ab"), doc, reason));
}

// A rendering captures fonttab's output and diagnostics whole, and leaves the standard
// streams to the program: nothing of it reaches them.
TEST(EditRendering, DiagnosticsGoToTheRenderingAlone) {
    auto r = std::make_unique<fonttab::Rendering>();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool rendered = fonttab::renderDescription("1\nA\n#......\nB\n##\n", "dir/x-y.txt", *r);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_FALSE(r->accepted);
    // The table is named after the file and closed after the failure, as fonttab's is.
    EXPECT_EQ(r->table.substr(0, 24), "uint8_t x_y[128][1] = {\n");
    EXPECT_EQ(r->table.substr(r->table.size() - 4), "};\n\n");
    EXPECT_EQ(r->diagnostics, "Line 5, containing '##', is wrong length: 2\n");
    EXPECT_TRUE(r->glyphs.present[0x41] && r->glyphs.present[0x42]);
    EXPECT_EQ(r->glyphs.rows[0x41][0], 0x01);
}

// A rendering whose table cannot be written fails with the reason, and leaves the next
// rendering whole: each has a context, and so a write error, of its own.
TEST(EditRendering, AFailedRenderingLeavesTheNextWhole) {
    const std::string text = "1\nA\n#......\n";
    std::FILE* full = std::fopen("/dev/full", "w");
    std::FILE* diagnostics = std::tmpfile();
    ASSERT_TRUE(full != nullptr && diagnostics != nullptr);
    auto failed = std::make_unique<fonttab::Rendering>();
    errno = 0;
    EXPECT_FALSE(fonttab::renderDescription(text, "f.txt", *failed, full, diagnostics));
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(full);
    std::fclose(diagnostics);

    std::string table = "uint8_t f[128][1] = {\n    /* ASCII code 0x0 */ {0},\n";
    for (int code = 0x1; code < 0x41; ++code) {
        char entry[40];
        std::snprintf(entry, sizeof entry, "    /* ASCII code 0x%x */ {0},\n", code);
        table += entry;
    }
    table += "    /* Char 'A', ASCII code 0x41 */\n\t{\n\t0x1,\n    },\n};\n\n";
    for (int again = 0; again < 2; ++again) {
        auto r = std::make_unique<fonttab::Rendering>();
        ASSERT_TRUE(fonttab::renderDescription(text, "f.txt", *r)) << std::strerror(errno);
        EXPECT_TRUE(r->accepted);
        EXPECT_EQ(r->table, table);
        EXPECT_EQ(r->glyphs.rows[0x41][0], 0x01);
    }
}

// Renderings in threads at once, as a server with threads would run them, each give what one
// gives alone: the table, the diagnostics and the glyphs.
TEST(EditRendering, RenderingsAtOnceEachGetTheirOwn) {
    std::vector<Glyph> tall, low;
    for (unsigned code = 0x21; code < 0x7f; ++code) {
        tall.push_back({code, std::vector<std::uint8_t>(255, static_cast<std::uint8_t>(code))});
        low.push_back(
            {code, std::vector<std::uint8_t>(200, static_cast<std::uint8_t>(~code & 0x7f))});
    }
    const struct {
        const char* path;
        std::string text;
    } fonts[] = {
        {"tall.txt", fonttab::composeDocument(makeDocument(255, tall), Document{}, true, nullptr)},
        // A row too long at the end, for a diagnostic.
        {"d/low.txt", fonttab::composeDocument(makeDocument(200, low), Document{}, true, nullptr) +
                          "\x7f\n########\n"},
    };
    std::unique_ptr<fonttab::Rendering> alone[2];
    for (int i = 0; i < 2; ++i) {
        alone[i] = std::make_unique<fonttab::Rendering>();
        ASSERT_TRUE(fonttab::renderDescription(fonts[i].text, fonts[i].path, *alone[i]));
    }
    ASSERT_TRUE(alone[0]->accepted);
    ASSERT_FALSE(alone[1]->accepted);
    ASSERT_EQ(alone[1]->diagnostics, "Line 18897, containing '########', is wrong length: 8\n");
    ASSERT_NE(alone[0]->table, alone[1]->table);

    int mismatches[2] = {0, 0};
    runTogether(
        20,
        [&](int i) {
            auto r = std::make_unique<fonttab::Rendering>();
            return fonttab::renderDescription(fonts[i].text, fonts[i].path, *r) &&
                   r->accepted == alone[i]->accepted && r->table == alone[i]->table &&
                   r->diagnostics == alone[i]->diagnostics &&
                   std::memcmp(r->glyphs.rows, alone[i]->glyphs.rows, sizeof r->glyphs.rows) == 0;
        },
        mismatches);
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

} // namespace
