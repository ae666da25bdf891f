#include "edit/edit_server.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "description_writer.h"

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

} // namespace
