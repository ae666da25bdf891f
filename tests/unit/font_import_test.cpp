// The description writer and the import as a whole: where each pixel lands, which glyphs
// fit, what is left out, and the messages.
#include "import/font_import.h"
#include "import/gzip_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "description_writer.h"
#include "font_bytes.h"

namespace {

fonttab::ImportOptions clipped(bool clip) {
    fonttab::ImportOptions options;
    options.clip = clip;
    return options;
}

using namespace std::string_literals;

// A description block: the character line, then the rows.
std::string block(char c, const std::vector<std::string>& rows) {
    // Braces make a string of these two characters; parentheses would take c as a count and give
    // 65 line ends for 'A'.
    std::string text{c, '\n'};
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// A clear row of the cell's 7 columns. It stands before importCases because these objects are
// built in the order of their definitions, and the cases use it.
const std::string blank = ".......";

// Blocks of height clear rows for the describable codes from first to last.
std::string blankBlocks(unsigned first, unsigned last, std::size_t height) {
    // The codes 0x0a and 0x0d are passed over, so 0x01 to 0x1f make 29 blocks, not 31.
    std::string text;
    for (unsigned code = first; code <= last; ++code)
        if (fonttab::describable(code))
            text += block(static_cast<char>(code), std::vector<std::string>(height, blank));
    return text;
}

// One font's bytes with what its import returns. In the cases that fail the description is empty,
// even for the PSF font in which 255 of 256 glyphs fit: one misfit holds back the whole output.
struct ImportCase {
    const char* what;
    std::string font;
    bool clip;
    bool ok;
    std::string description;
    std::vector<std::string> diagnostics; // as formatted for the program p and the font f
};

// bdfHead gives an ascent of 4 and a descent of 2, so the cell has 6 rows, and bitmap row j lands
// in cell row ascent - 1 - (yOffset + height - 1 - j). The box "16 10 -4 -3" puts its row 3 at 3 -
// (-3 + 10 - 1 - 3) = 0, where 0x0800 is pixel 4, column -4 + 4 = 0; 0x0020 in row 8 is pixel 10,
// so column 6 of row 5. A misfit is judged by ink, not by the box. In the PSF font of width 3,
// 0xff gives three pixels.
const ImportCase importCases[] = {
    {"a box below the baseline, one above it, one left of the origin whose ink fits",
     bdfHead(3) + bdfGlyph("39", "1 2 2 2", "80\n80\n") +
         bdfGlyph("103", "3 4 1 -2", "E0\nA0\nE0\n20\n") + bdfGlyph("106", "4 2 -1 0", "30\n10\n") +
         "ENDFONT\n",
     false,
     true,
     "6\n" + block('\'', {"..#....", "..#....", blank, blank, blank, blank}) +
         block('g', {blank, blank, ".###...", ".#.#...", ".###...", "...#..."}) +
         block('j', {blank, blank, ".##....", "..#....", blank, blank}),
     {}},
    {"a box larger than the cell whose ink fits, its corners on the cell's corners",
     bdfHead(1) +
         bdfGlyph("65", "16 10 -4 -3",
                  "0000\n0000\n0000\n0800\n0000\n0000\n0000\n0000\n0020\n0000\n") +
         "ENDFONT\n",
     false,
     true,
     "6\n" + block('A', {"#......", blank, blank, blank, blank, "......#"}),
     {}},
    {"ink right of, above, left of and below the cell: every such glyph named, nothing written",
     bdfHead(4) + bdfGlyph("66", "8 1 0 0", "81\n") + bdfGlyph("67", "1 1 3 4", "80\n") +
         bdfGlyph("68", "2 1 -1 0", "C0\n") + bdfGlyph("69", "1 3 0 -3", "80\n80\n80\n") +
         "ENDFONT\n",
     false,
     false,
     "",
     {"p: f: glyph 0x42 'B' does not fit the 7 by 6 cell: ink in columns 0 to 7, rows 3 to 3\n",
      "p: f: glyph 0x43 'C' does not fit the 7 by 6 cell: ink in columns 3 to 3, rows -1 to -1\n",
      "p: f: glyph 0x44 'D' does not fit the 7 by 6 cell: ink in columns -1 to 0, rows 3 to 3\n",
      "p: f: glyph 0x45 'E' does not fit the 7 by 6 cell: ink in columns 0 to 0, rows 4 to 6\n",
      "p: f: 4 glyphs do not fit; --clip drops the pixels outside the cell\n"}},
    {"with --clip the same glyphs lose the pixels outside and are named",
     bdfHead(4) + bdfGlyph("66", "8 1 0 0", "81\n") + bdfGlyph("67", "1 1 3 4", "80\n") +
         bdfGlyph("68", "2 1 -1 0", "C0\n") + bdfGlyph("69", "1 3 0 -3", "80\n80\n80\n") +
         "ENDFONT\n",
     true,
     true,
     "6\n" + block('B', {blank, blank, blank, "#......", blank, blank}) +
         block('C', {blank, blank, blank, blank, blank, blank}) +
         block('D', {blank, blank, blank, "#......", blank, blank}) +
         block('E', {blank, blank, blank, blank, "#......", "#......"}),
     {"p: f: glyph 0x42 'B' clipped to the 7 by 6 cell: ink in columns 0 to 7, rows 3 to 3\n",
      "p: f: glyph 0x43 'C' clipped to the 7 by 6 cell: ink in columns 3 to 3, rows -1 to -1\n",
      "p: f: glyph 0x44 'D' clipped to the 7 by 6 cell: ink in columns -1 to 0, rows 3 to 3\n",
      "p: f: glyph 0x45 'E' clipped to the 7 by 6 cell: ink in columns 0 to 0, rows 4 to 6\n"}},
    {"a misfit among the codes a description cannot hold does not count; they are left out, with a "
     "note",
     bdfHead(5) + bdfGlyph("0", "8 1 0 0", "FF\n") + bdfGlyph("1", "1 1 0 0", "80\n") +
         bdfGlyph("10", "1 1 0 0", "80\n") + bdfGlyph("13", "1 1 0 0", "80\n") +
         bdfGlyph("127", "1 1 6 -2", "80\n") + "ENDFONT\n",
     false,
     true,
     "6\n" + block('\x01', {blank, blank, blank, "#......", blank, blank}) +
         block('\x7f', {blank, blank, blank, blank, blank, "......#"}),
     {"p: f: left out the glyphs for 0x00, 0x0a and 0x0d, which a description cannot hold\n"}},
    {"a font without a glyph from 0x01 to 0x7f gives the height line alone, with a note",
     bdfHead(1) + bdfGlyph("0", "1 1 0 0", "80\n") + "ENDFONT\n",
     false,
     true,
     "6\n",
     {"p: f: left out the glyph for 0x00, which a description cannot hold\n",
      "p: f: the font has no glyph for the codes 0x01 to 0x7f\n"}},
    {"a PSF font: rows as stored, columns beyond the width clear, ' ' and '#' as characters; its "
     "height is its size",
     Psf2{36, 2, 3, 0, 0, 32, 0, std::string(64, '\0') + "\xe0\x80\xa0\x40\xff\xff\xff\xff"s}
         .bytes(),
     false,
     true,
     "2 at 2 px\n" + blankBlocks(0x01, 0x1f, 2) + block(' ', {"###....", "#......"}) +
         block('!', {"#.#....", ".#....."}) + block('"', {"###....", "###...."}) +
         block('#', {"###....", "###...."}),
     {"p: f: left out the glyphs for 0x00, 0x0a and 0x0d, which a description cannot hold\n"}},
    {"a PSF font wider than the cell fails by its ink",
     psf1(0x00, 1, std::string(65, '\0') + "\x01"s + std::string(190, '\0')),
     false,
     false,
     "",
     {"p: f: glyph 0x41 'A' does not fit the 7 by 1 cell: ink in columns 7 to 7, rows 0 to 0\n",
      "p: f: 1 glyph does not fit; --clip drops the pixels outside the cell\n"}},
    {"a reader's failure is the only message",
     bdfHead(1) + "ENDFONT\n",
     false,
     false,
     "",
     {"p: f:10: ENDFONT after 0 glyphs, but CHARS on line 9 says 1\n"}},
    {"a PSF reader's failure names the offset",
     Psf2{1, 300, 8}.bytes(),
     true,
     false,
     "",
     {"p: f: offset 24: a glyph height of 300 rows: a font description holds 1 to 255\n"}},
    {"neither format",
     "STARTFONTS\n",
     false,
     false,
     "",
     {"p: f: neither a BDF font (which begins with STARTFONT), a PSF font, a font table nor a "
      "font that FreeType reads\n"}},
    {"a PCF header cut before the tables it lists, which FreeType takes for no font",
     "\1fcp\x0d\0\0\0"s,
     false,
     false,
     "",
     {"p: f: neither a BDF font (which begins with STARTFONT), a PSF font, a font table nor a "
      "font that FreeType reads\n"}},
    {"empty",
     "",
     false,
     false,
     "",
     {"p: f: neither a BDF font (which begins with STARTFONT), a PSF font, a font table nor a "
      "font that FreeType reads\n"}},
    {"a gzip stream's fault names its offset",
     "\x1f\x8b\x08"s,
     false,
     false,
     "",
     {"p: f: offset 3: the gzip stream is cut short\n"}},
};

TEST(ImportFont, PlacesEveryPixelOrNamesTheGlyphsThatDoNotFit) {
    for (const ImportCase& c : importCases) {
        fonttab::ImportResult r = fonttab::importFont(c.font, clipped(c.clip));
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.description, c.description) << c.what;
        std::vector<std::string> got;
        for (const fonttab::Diagnostic& d : r.diagnostics)
            got.push_back(fonttab::failureMessage("p", "f", d));
        EXPECT_EQ(got, c.diagnostics) << c.what;
    }
}

TEST(ImportFont, ReadsAGzipStreamAsWhatItHolds) {
    for (const std::string& font :
         {bdfHead(1) + bdfGlyph("65", "8 2 0 0", "81\n7E\n") + "ENDFONT\n",
          psf1(0x00, 2, numberedGlyphs(256, 2))}) {
        for (bool clip : {false, true}) {
            fonttab::ImportResult plain = fonttab::importFont(font, clipped(clip));
            fonttab::ImportResult unzipped = fonttab::importFont(gzipped(font), clipped(clip));
            EXPECT_EQ(unzipped.ok, plain.ok);
            EXPECT_EQ(unzipped.description, plain.description);
            ASSERT_EQ(unzipped.diagnostics.size(), plain.diagnostics.size());
            for (std::size_t i = 0; i < plain.diagnostics.size(); ++i)
                EXPECT_EQ(unzipped.diagnostics[i].text, plain.diagnostics[i].text);
            // In the BDF glyph 0x81 sets pixels 0 and 7; in the PSF font glyph 1 has 0x01 in each
            // row, which is pixel 7. The cell ends at column 6, so the loop compares a failing
            // import as well as a clipped one.
            EXPECT_EQ(plain.ok, clip); // both have ink in column 7
        }
    }
}

// The span of g's set pixels taken pixel by pixel, as the cell places them.
fonttab::InkSpan spanByPixel(const fonttab::BitmapFont& font, const fonttab::GlyphBitmap& g) {
    // The bounds start as InkSpan constructs them and move only at a set pixel, so a glyph without
    // ink returns the untouched span, which inkOutside has to leave in got as well.
    fonttab::InkSpan span;
    for (std::int64_t j = 0; j < g.height; ++j)
        for (std::int64_t i = 0; i < g.width; ++i)
            if (fonttab::pixelSet(g, static_cast<std::size_t>(i), static_cast<std::size_t>(j))) {
                std::int64_t column = g.xOffset + i;
                // yOffset places the lowest bitmap row relative to the baseline, while cell rows
                // count down from the top. With ascent 6, three rows at yOffset 0 go to 6 - 1 - (0
                // + 3 - 1 - 0) = 3 for j = 0 and to 5 for j = 2, the last row above the baseline.
                std::int64_t row = font.ascent - 1 - (g.yOffset + g.height - 1 - j);
                span.left = std::min(span.left, column);
                span.right = std::max(span.right, column);
                span.top = std::min(span.top, row);
                span.bottom = std::max(span.bottom, row);
            }
    return span;
}

TEST(InkOutside, SpansTheSetPixelsAloneNotTheBitsBeyondTheWidth) {
    fonttab::BitmapFont font;
    font.ascent = 6;
    font.descent = 2;
    // Glyphs of every width to 17 and of a few heights, each row's bytes a pattern that sets
    // some pixels, the bits past the width always, and leaves some rows empty.
    std::uint32_t seed = 1;
    // Widths up to 17 need up to three bytes a row, so the last column falls at each place within
    // a byte and on both sides of a byte's edge.
    for (std::int32_t width = 0; width <= 17; ++width)
        for (std::int32_t height : {0, 1, 3, 9}) {
            // The offsets follow from the size: xOffset runs from -2 to 2, and yOffset is -3, -2,
            // 0 and -2 for the four heights, so some boxes cross the cell's left, right or top
            // edge.
            fonttab::GlyphBitmap g{width, height, width % 5 - 2, height % 4 - 3, {}};
            std::size_t stride = fonttab::rowBytes(width);
            for (std::int32_t j = 0; j < height; ++j)
                for (std::size_t b = 0; b < stride; ++b) {
                    // Unsigned arithmetic wraps by definition, and the fixed start gives the same
                    // bitmaps in each run. The byte is taken from bit 16 up because the low bits
                    // of such a generator repeat after few steps.
                    seed = seed * 1103515245 + 12345;
                    std::uint8_t bits = j % 3 == 1 ? 0 : static_cast<std::uint8_t>(seed >> 16);
                    // width - 8 * b is the number of pixels in the last byte: for width 10 it is
                    // 2, and 0xff >> 2 = 0x3f sets the six bits beyond. For width 8 the shift by 8
                    // leaves 0, since that byte has no spare bits.
                    if (b + 1 == stride)
                        bits |= static_cast<std::uint8_t>(0xff >> (width - 8 * b));
                    g.bits.push_back(bits);
                }
            fonttab::InkSpan got, want = spanByPixel(font, g);
            bool outside = fonttab::inkOutside(font, g, got);
            std::string what = std::to_string(width) + " by " + std::to_string(height);
            EXPECT_EQ(std::tie(got.left, got.right, got.top, got.bottom),
                      std::tie(want.left, want.right, want.top, want.bottom))
                << what;
            EXPECT_EQ(outside, want.left < 0 || want.right >= fonttab::cellWidth || want.top < 0 ||
                                   want.bottom >= 8)
                << what;
        }
}

TEST(WriteDescription, WritesNoCellOfAHeightItCannotHold) {
    // An ascent and descent whose sum is the height; a glyph at 'A' with one set pixel.
    const struct {
        // INT32_MAX twice makes a sum that an int32_t cannot hold, so it covers the heights where
        // adding in the fields' own type would overflow. Height 0, which FontBuilder refuses, is
        // written here as a height line and a character line without rows.
        std::int32_t ascent, descent;
        std::string description;
    } cases[] = {
        {-1, 0, ""},
        {200, 56, ""},
        {INT32_MAX, INT32_MAX, ""},
        {0, 0, "0\nA\n"},
        {1, 0, "1\nA\n#......\n"},
    };
    for (const auto& c : cases) {
        fonttab::BitmapFont font;
        font.ascent = c.ascent;
        font.descent = c.descent;
        // The font is filled by hand because FontBuilder would refuse most of these heights. The
        // pixel lies in the row just above the baseline, so an ascent of 1 puts it in row 0.
        font.glyphs.push_back({'A', {1, 1, 0, 0, {0x80}}, std::nullopt});
        font.table['A'] = 0;
        EXPECT_EQ(fonttab::writeDescription(font), c.description) << c.ascent << "+" << c.descent;
    }
}

TEST(Describable, IsEveryTableCodeButNulAndTheLineEnds) {
    // The underscore is there because "not" is an operator token in C++. The codes are gathered in
    // ascending order, and want is built in the same order for the comparison.
    std::vector<unsigned> not_;
    for (unsigned code = 0; code < 0x100; ++code)
        if (!fonttab::describable(code))
            not_.push_back(code);
    std::vector<unsigned> want = {0x00, 0x0a, 0x0d};
    for (unsigned code = 0x80; code < 0x100; ++code)
        want.push_back(code);
    EXPECT_EQ(not_, want);
}

TEST(FormatDiagnostic, PutsTheLineOrOffsetAfterTheFont) {
    EXPECT_EQ(fonttab::failureMessage("p", "a.bdf", fonttab::atLine(7, "bad")),
              "p: a.bdf:7: bad\n");
    // Offset 0 is still printed: the kind of place decides, not whether the number is zero.
    EXPECT_EQ(fonttab::failureMessage("p", "a.psf", fonttab::atOffset(0, "bad")),
              "p: a.psf: offset 0: bad\n");
    EXPECT_EQ(fonttab::failureMessage("p", "-", fonttab::aboutFile("bad")), "p: -: bad\n");
}

} // namespace

namespace {

// Reads the file as binary, so that no line ends are translated. A file that cannot be opened
// gives an empty string, which the caller has to check for.
std::string fixture(const char* name) {
    std::FILE* f = std::fopen((std::string(FONTTAB_TEST_FIXTURES "/") + name).c_str(), "rb");
    std::string bytes;
    if (f) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace

// A TrueType font, whose first byte is 0, is read by FreeType from a GzipStream: the same
// import as from the font itself, also where the trailer claims another size than the data
// has (two members); a corrupt or cut stream fails as gunzip says it, alone.
TEST(ImportFont, ReadsAGzipCompressedTrueTypeFontFromItsStream) {
    const std::string font = fixture("tiny.ttf");
    // Element 0 of an empty string is '\0' too, so the next check alone would let an unreadable
    // fixture pass.
    ASSERT_FALSE(font.empty());
    ASSERT_EQ(font[0], '\0');
    // Clipping keeps glyphs too large for the cell from failing the import, and the pixel size
    // settles how many rows the scalable outlines are drawn in.
    fonttab::ImportOptions options = clipped(true);
    options.pixelSize = 8;
    fonttab::ImportResult plain = fonttab::importFont(font, options);
    ASSERT_TRUE(plain.ok);
    const std::string member = gzipped(font);
    std::string corrupt = member;
    corrupt[member.size() / 2] = static_cast<char>(~corrupt[member.size() / 2]);
    // A gzip member ends with a 4-byte checksum and a 4-byte size. Dropping 3 bytes cuts into that
    // size and leaves the compressed data whole; with two members the last size counts the bytes
    // after the first 700 alone.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one member", member},
        {"two members", gzipped(font.substr(0, 700)) + gzipped(font.substr(700))},
        {"a corrupt stream", corrupt},
        {"a stream cut short", member.substr(0, member.size() - 3)},
    };
    for (const auto& c : cases) {
        fonttab::ImportResult got = fonttab::importFont(c.bytes, options);
        std::string data;
        fonttab::Diagnostic failure;
        // gunzip on the same bytes decides which outcome is due, so the test need not know where
        // the inverted byte is noticed; importFont must agree with it either way.
        if (fonttab::gunzip(c.bytes, data, failure)) {
            EXPECT_TRUE(got.ok) << c.what;
            EXPECT_EQ(got.description, plain.description) << c.what;
            ASSERT_EQ(got.diagnostics.size(), plain.diagnostics.size()) << c.what;
            for (std::size_t i = 0; i < plain.diagnostics.size(); ++i)
                EXPECT_EQ(got.diagnostics[i].text, plain.diagnostics[i].text) << c.what;
        } else {
            EXPECT_FALSE(got.ok) << c.what;
            ASSERT_EQ(got.diagnostics.size(), 1u) << c.what;
            EXPECT_EQ(got.diagnostics[0].text, failure.text) << c.what;
            EXPECT_EQ(got.diagnostics[0].place, failure.place) << c.what;
            EXPECT_EQ(got.diagnostics[0].at, failure.at) << c.what;
        }
    }
}
