// The height line's note of where a description comes from: what it names, what it leaves
// out of a font's text, and where it is cut.
#include "import/provenance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Builds a font with a known source. The whole height goes into the ascent, and the height in
// pixels that the note names is passed separately; without a value, the note leaves out its "at
// ... px" part.
fonttab::BitmapFont sourced(std::int32_t height, std::optional<unsigned> pixels,
                            std::vector<std::string> notices) {
    fonttab::BitmapFont font;
    font.ascent = height;
    font.source = fonttab::FontSource{pixels, std::move(notices)};
    return font;
}

TEST(HeightNote, NamesTheFileTheSizeAndEachNoticeOnce) {
    // Text that is left out still separates what stands around it: "B", a stray byte and "z" give
    // "B z", and an escape character goes while the "[31m" after it stays. At either end nothing
    // remains of it, not even a blank. The default BitmapFont has no source, which gives an empty
    // note whatever the file name.
    const struct {
        const char* what;
        fonttab::BitmapFont font;
        std::string name;
        std::string note;
    } cases[] = {
        {"a file, its size and its notices", sourced(14, 14, {"Copyright (c) A", "OFL 1.1"}),
         "t.otb", "from t.otb at 14 px; Copyright (c) A; OFL 1.1"},
        {"a font that states nothing", sourced(8, std::nullopt, {}), "6x13.bdf", "from 6x13.bdf"},
        {"a notice given twice, and an empty one, once and not at all",
         sourced(8, 8, {"PD", "", " \t", "PD"}), "f", "from f at 8 px; PD"},
        {"line ends, tabs, controls and runs of blanks are one space, none at the ends",
         sourced(8, std::nullopt, {"\n Copyright\r\n(c)\t\x1b[31m  A\x7f \x01"}), "f",
         "from f; Copyright (c) [31m A"},
        {"C1 controls and bytes of no UTF-8 character are left out, UTF-8 kept",
         sourced(8, std::nullopt,
                 {"\xc2\x85\xc2\xa9 B\xe9z\xc3\x28 \xe2\x82\xac \xf0\x9f\x98\x80 \xed\xa0\x80."}),
         "f", "from f; \xc2\xa9 B z ( \xe2\x82\xac \xf0\x9f\x98\x80 ."},
        {"the file name is cleaned as notices are", sourced(8, std::nullopt, {}),
         "a\x1b"
         "b\xc2\x9b"
         "c\xff.bdf",
         "from a b c .bdf"},
        {"a table keeps nothing", fonttab::BitmapFont{}, "t.inc", ""},
        {"without a name, the size and notices alone", sourced(2, 2, {"PD"}), "", "at 2 px; PD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonttab::heightNote(c.font, c.name), c.note) << c.what;
}

TEST(HeightNote, CutsAtACharacterSoThatTheLineFitsTheConvertersLine) {
    // Each case fills the line up to its last bytes with a character of 1 to 4 bytes.
    for (std::size_t width = 1; width <= 4; ++width) {
        // The four characters lie one after another in the string, at offsets 0, 1, 3 and 6, which
        // is width * (width - 1) / 2 for widths of 1 to 4.
        const std::string character = std::string("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")
                                          .substr(width * (width - 1) / 2, width);
        // Heights of one, two and three digits, since the number takes up part of the same line.
        for (std::int32_t height : {1, 14, 255}) {
            std::string digits = std::to_string(height);
            for (std::size_t length = 100; length < 140; ++length) {
                std::string notice;
                // Only whole characters are added, so the notice may run past length: with 3-byte
                // characters, 100 becomes 102.
                while (notice.size() < length)
                    notice += character;
                fonttab::BitmapFont font = sourced(height, std::nullopt, {notice});
                std::string note = fonttab::heightNote(font, "f");
                std::string line = digits + " " + note;
                std::string whole = digits + " from f; " + notice;
                std::string label = std::to_string(width) + "-byte characters, height " + digits +
                                    ", " + std::to_string(length) + " bytes";
                // A line that just fits must stay as it is, without dots.
                if (whole.size() <= fonttab::heightLineBytes) {
                    EXPECT_EQ(line, whole) << label;
                    continue;
                }
                // Cut: at most the line, ending in "..." after a whole character, and as long
                // as that allows.
                ASSERT_LE(line.size(), fonttab::heightLineBytes) << label;
                ASSERT_EQ(line.substr(line.size() - 3), "...") << label;
                std::string kept = line.substr(0, line.size() - 3);
                EXPECT_EQ(whole.substr(0, kept.size()), kept) << label;
                // The 9 bytes are " from f; " between the height and the notice. What is kept
                // after them must be a multiple of the character's width, or a character was
                // split.
                EXPECT_EQ((kept.size() - (digits.size() + 9)) % width, 0u) << label;
                // One more character would not have fitted in front of the three dots, so the cut
                // is no earlier than needed.
                EXPECT_GT(kept.size() + width, fonttab::heightLineBytes - 3) << label;
            }
        }
    }
}

TEST(FileNameOf, IsThePathsLastComponent) {
    // A slash at the end does not count, so "fonts/" gives "fonts", but a path that is nothing but
    // a slash stays as it is. A name without slashes passes unchanged, blanks included.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "6x13.pcf.gz"},
        {"6x13.bdf", "6x13.bdf"},
        {"fonts/", "fonts"},
        {"standard input", "standard input"},
        {"/", "/"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(fonttab::fileNameOf(path), name) << path;
}

} // namespace
