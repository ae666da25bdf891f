#include "edit/edit_server.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "description_writer.h"
#include "run_together.h"

namespace {

using fonttab::DescriptionGlyphs;

struct Glyph {
    unsigned code;
    std::vector<std::uint8_t> rows;
};

std::unique_ptr<DescriptionGlyphs> makeGlyphs(std::uint8_t height, const std::vector<Glyph>& list) {
    auto glyphs = std::make_unique<DescriptionGlyphs>();
    glyphs->pixelHeight = height;
    for (const Glyph& g : list) {
        glyphs->present[g.code] = true;
        for (std::size_t row = 0; row < g.rows.size(); ++row)
            glyphs->rows[g.code][row] = g.rows[row];
    }
    return glyphs;
}

struct RoundTrip {
    const char* what;
    std::uint8_t height;
    std::vector<Glyph> glyphs;
};

// Each pixel column alone and all together, the first and last codes, a blank glyph and the
// largest height: what the page draws is what fonttab reads back from the description that
// the writer makes of it, and what the page's JSON carries.
class EditRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(EditRoundTrip, DrawnGlyphsAreReadBack) {
    const RoundTrip& c = GetParam();
    auto drawn = makeGlyphs(c.height, c.glyphs);
    std::string text = fonttab::writeDescription(fonttab::toBitmapFont(*drawn));
    auto read = std::make_unique<fonttab::Rendering>();
    ASSERT_TRUE(fonttab::renderDescription(text, "f.txt", *read));
    EXPECT_TRUE(read->accepted) << read->diagnostics;
    EXPECT_EQ(read->diagnostics, "");
    EXPECT_EQ(read->glyphs.pixelHeight, c.height);
    EXPECT_EQ(std::memcmp(read->glyphs.present, drawn->present, sizeof drawn->present), 0);
    EXPECT_EQ(std::memcmp(read->glyphs.rows, drawn->rows, sizeof drawn->rows), 0);

    auto fromJson = std::make_unique<DescriptionGlyphs>();
    std::string reason;
    ASSERT_TRUE(fonttab::glyphsFromJson(fonttab::glyphsToJson(*drawn), *fromJson, reason))
        << reason;
    EXPECT_EQ(std::memcmp(fromJson->present, drawn->present, sizeof drawn->present), 0);
    EXPECT_EQ(std::memcmp(fromJson->rows, drawn->rows, sizeof drawn->rows), 0);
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
    [](const testing::TestParamInfo<RoundTrip>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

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
        {"tall.txt", fonttab::writeDescription(fonttab::toBitmapFont(*makeGlyphs(255, tall)))},
        // A row too long at the end, for a diagnostic.
        {"d/low.txt", fonttab::writeDescription(fonttab::toBitmapFont(*makeGlyphs(200, low))) +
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
