/*
 * Checks the reader of PSF 1 and PSF 2 console fonts: the glyph each table code gets, the code
 * points it takes from the Unicode table, and the message and byte offset of each fault. Fonts are
 * put together in memory by psf1 and Psf2, and each numbered glyph has its own number as its bits,
 * so a test can tell from a bitmap which glyph of the file it came from. Three tables drive three
 * loops, each of which reads every case into a fresh font. psf1Table is shared by two of them and
 * has to be defined first.
 */
#include "import/psf_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "font_bytes.h"

namespace {

using namespace std::string_literals;

// Entries of a PSF 1 Unicode table for glyphs first to last - 1 that list nothing.
std::string emptyPsf1Entries(unsigned first, unsigned last) {
    // 0xffff closes a glyph's entry, so an entry that lists nothing is just those two bytes. The
    // glyph numbered last is not included.
    std::string table;
    for (unsigned g = first; g < last; ++g)
        table += le16(0xffff);
    return table;
}

struct GoodCase {
    const char* what;
    std::string bytes;
    std::int32_t height, width;
    std::map<unsigned, std::vector<std::uint8_t>> glyphs; // code: bits, for every code kept
};

// Glyph g of numberedGlyphs, two rows high.
std::vector<std::uint8_t> numbered(unsigned g) {
    // The cast keeps the low 8 bits, so only glyphs 0 to 255 can be told apart: glyph 256 would
    // look like glyph 0.
    return {static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(g)};
}

// The expected result for a font without a Unicode table, where each code simply takes the glyph
// of the same number.
std::map<unsigned, std::vector<std::uint8_t>> glyphsByNumber(unsigned count) {
    std::map<unsigned, std::vector<std::uint8_t>> glyphs;
    for (unsigned code = 0; code < count; ++code)
        glyphs[code] = numbered(code);
    return glyphs;
}

// 0xfffe starts a sequence, which runs to the end of the entry. The last line pads the table with
// empty entries for glyphs 3 to 255, since a table needs one for each of the 256 glyphs.
const std::string psf1Table = le16('A') + le16(0x391) + le16(0xffff) + // glyph 0: A and Alpha
                              le16(0xfffe) + le16('B') + le16(0x301) +
                              le16(0xffff) +                         // 1: B only in a sequence
                              le16('C') + le16('A') + le16(0xffff) + // 2: C, and A again
                              emptyPsf1Entries(3, 256);

// The first six numbers of a Psf2 are the glyph count, height, width, flags, version and header
// size. A row takes whole bytes, so a width of 10 needs 2 bytes and a glyph of two such rows 4;
// three glyphs make up the 12 bytes given. Code points outside the table codes, such as Alpha or
// the euro sign, are missing from the expected glyphs, and a code listed twice stays with the
// first glyph.
const GoodCase goodCases[] = {
    {"PSF 1 without a table: code c is glyph c, 8 pixels wide",
     psf1(0x00, 2, numberedGlyphs(256, 2)), 2, 8, glyphsByNumber(128)},
    {"PSF 1 of 512 glyphs without a table", psf1(0x01, 2, numberedGlyphs(512, 2)), 2, 8,
     glyphsByNumber(128)},
    {"PSF 1 with a table: the first glyph that lists a code alone, not in a sequence",
     psf1(0x02, 2, numberedGlyphs(256, 2) + psf1Table),
     2,
     8,
     {{'A', numbered(0)}, {'C', numbered(2)}}},
    {"PSF 1 with a table of sequences reads it alike",
     psf1(0x04, 2, numberedGlyphs(256, 2) + psf1Table),
     2,
     8,
     {{'A', numbered(0)}, {'C', numbered(2)}}},
    {"PSF 2 without a table, a longer header, two bytes to a row, fewer glyphs than codes",
     Psf2{3, 2, 10, 0, 0, 40, 0, "\x00\x00\x00\x00\xff\xc0\x80\x40\x01\x02\x03\x04"s, ""}.bytes(),
     2,
     10,
     {{0, {0, 0, 0, 0}}, {1, {0xff, 0xc0, 0x80, 0x40}}, {2, {1, 2, 3, 4}}}},
    {"PSF 2 with a UTF-8 table: characters of two, three and four bytes pass, those either side "
     "of the surrogates too, sequences do not count",
     Psf2{4, 2, 8, 1, 0, 32, 0, numberedGlyphs(4, 2),
          "\xc3\xa9"
          "a\xff" // glyph 0: e acute, a
          "\xe2\x82\xac\xfe"
          "b\xff" // 1: the euro sign, b only in a sequence
          "\xed\x9f\xbf\xee\x80\x80"
          "b\xff" // 2: U+D7FF, U+E000, b
          "\xf0\x9f\x98\x80"
          "c"
          "a\xff"} // 3: a face, c, and a again
         .bytes(),
     2,
     8,
     {{'a', numbered(0)}, {'b', numbered(2)}, {'c', numbered(3)}}},
    {"what follows the table is not read",
     Psf2{1, 2, 8, 1, 0, 32, 0, numberedGlyphs(1, 2), "A\xff\x80\x80"}.bytes(),
     2,
     8,
     {{'A', numbered(0)}}},
};

TEST(ReadPsf, GivesEachCodeItsGlyphAsTallAsTheFont) {
    for (const GoodCase& c : goodCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        // Stops the whole test, because the checks below make no sense for a font that was not
        // read.
        ASSERT_TRUE(readWith(fonttab::readPsf, c.bytes, font, failure))
            << c.what << ": " << failure.text;
        EXPECT_EQ(font.ascent, c.height) << c.what;
        // PSF has no baseline, so the full height counts as ascent.
        EXPECT_EQ(font.descent, 0) << c.what;
        std::map<unsigned, std::vector<std::uint8_t>> got;
        for (unsigned code = 0; code < fonttab::tableCodes; ++code) {
            // A code without a glyph is left out of got, so the comparison of the maps catches
            // missing codes and surplus ones alike.
            if (!fonttab::tableGlyph(font, code))
                continue;
            const fonttab::GlyphBitmap& g = *fonttab::tableGlyph(font, code);
            got[code] = g.bits;
            EXPECT_EQ(g.width, c.width) << c.what;
            EXPECT_EQ(g.height, c.height) << c.what;
            EXPECT_EQ(g.xOffset, 0) << c.what;
            EXPECT_EQ(g.yOffset, 0) << c.what;
        }
        EXPECT_EQ(got, c.glyphs) << c.what;
    }
}

struct CodePointCase {
    const char* what;
    std::string bytes;
    // In the order in which the file's table lists them, not sorted by value.
    std::vector<std::pair<char32_t, unsigned>> codePoints; // with the number of its glyph
    std::vector<unsigned> kept;                            // numbers of the glyphs kept
};

// The numbers 0 to count - 1.
std::vector<unsigned> glyphsUpTo(unsigned count) {
    std::vector<unsigned> numbers;
    for (unsigned g = 0; g < count; ++g)
        numbers.push_back(g);
    return numbers;
}

// In the PSF 2 case glyph 2 has an empty entry, so it is dropped and 0, 1 and 3 are kept. Glyph 3
// lists 'a' again, but that code point already belongs to glyph 0. U+00FF and U+00FE are stored as
// two bytes each, c3 bf and c3 be, so neither contains a mark byte.
const CodePointCase codePointCases[] = {
    {"PSF 1: each code point a glyph lists alone, the first glyph of each, in the font's order",
     psf1(0x02, 2, numberedGlyphs(256, 2) + psf1Table),
     {{'A', 0}, {0x391, 0}, {'C', 2}},
     {0, 2}},
    {"PSF 2: UTF-8 of every length, a sequence's code points not counted, U+10FFFF the last, "
     "U+00FF and U+00FE not taken for the marks 0xff and 0xfe",
     Psf2{4, 2, 8, 1, 0, 32, 0, numberedGlyphs(4, 2),
          "\xc3\xa9"
          "a\xff"
          "\xe2\x82\xac\xfe"
          "b\xff"
          "\xff"
          "\xf4\x8f\xbf\xbf\xf0\x9f\x98\x80"
          "a\xc3\xbf\xc3\xbe\xff"}
         .bytes(),
     {{0xe9, 0}, {'a', 0}, {0x20ac, 1}, {0x10ffff, 3}, {0x1f600, 3}, {0xff, 3}, {0xfe, 3}},
     {0, 1, 3}},
    {"without a table no code points, and the glyphs of the table codes alone",
     psf1(0x01, 2, numberedGlyphs(512, 2)),
     {},
     glyphsUpTo(128)},
};

TEST(ReadPsf, GivesTheCodePointsOfTheTableAndKeepsEachGlyphOnce) {
    for (const CodePointCase& c : codePointCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        ASSERT_TRUE(readWith(fonttab::readPsf, c.bytes, font, failure))
            << c.what << ": " << failure.text;
        std::vector<std::pair<char32_t, unsigned>> got;
        for (const fonttab::CodePoint& cp : font.codePoints) // the bitmap tells the glyph
            got.push_back({cp.value, font.glyphs[cp.glyph].bitmap.bits.at(0)});
        EXPECT_EQ(got, c.codePoints) << c.what;
        std::vector<unsigned> kept;
        // A glyph with several code points, such as glyph 0 with A and Alpha, must turn up here
        // once.
        for (const fonttab::Glyph& g : font.glyphs)
            kept.push_back(g.bitmap.bits.at(0));
        EXPECT_EQ(kept, c.kept) << c.what;
    }
}

struct BadCase {
    std::string bytes;
    // For a bad header field this is where the field starts, for a malformed character its first
    // byte, and for a file that ends too early the file's length.
    std::uint64_t offset;
    std::string message;
};

// A PSF 2 font with one glyph of one byte has its table at 32 + 1 = 33, so a fault after a leading
// "A" is at 34. A PSF 1 font with 256 one-byte glyphs and 255 empty entries ends at 4 + 256 + 510
// = 770. The huge glyph counts need 64-bit sums: 2147483648 * 255 + 32 is 547608330272, which 32
// bits cannot hold. Among the malformed characters, c1 81 is an overlong "A" and f4 90 80 80 would
// be U+110000, one past the last code point.
const BadCase badCases[] = {
    // Headers: cut short, fields that no font has, heights and widths out of range.
    {"\x36\x04\x00"s, 3, "the file ends inside the 4-byte PSF 1 header"},
    {psf1(0x08, 2, numberedGlyphs(256, 2)), 2, "PSF 1 mode 0x8 has bits that no font uses"},
    {psf1(0x00, 0, ""), 3, "a glyph height of 0 rows"},
    {Psf2{1, 2, 8}.bytes().substr(0, 31), 31, "the file ends inside the 32-byte PSF 2 header"},
    {Psf2{1, 2, 8, 0, 1, 32, 0, numberedGlyphs(1, 2)}.bytes(), 4,
     "PSF 2 version 1, where 0 is known"},
    {Psf2{1, 2, 8, 0, 0, 28, 0, numberedGlyphs(1, 2)}.bytes(), 8,
     "a header size of 28 bytes, smaller than the 32 bytes of the header"},
    {Psf2{1, 2, 8, 2, 0, 32, 0, numberedGlyphs(1, 2)}.bytes(), 12,
     "flags 0x2 with bits that no font uses"},
    {Psf2{1, 0, 8, 0, 0, 32, 1, ""}.bytes(), 24,
     "a glyph height of 0 rows: a font description holds 1 to 255"},
    {Psf2{1, 256, 8, 0, 0, 32, 0, numberedGlyphs(1, 256)}.bytes(), 24,
     "a glyph height of 256 rows: a font description holds 1 to 255"},
    {Psf2{1, 2, 0, 0, 0, 32, 2, numberedGlyphs(1, 2)}.bytes(), 28,
     "a glyph width of 0 pixels: 1 to 255 are read"},
    {Psf2{1, 2, 256, 0, 0, 32, 0, std::string(64, '\0')}.bytes(), 28,
     "a glyph width of 256 pixels: 1 to 255 are read"},
    {Psf2{1, 2, 8, 0, 0, 32, 5, std::string(5, '\0')}.bytes(), 20,
     "a glyph size of 5 bytes, where 2 rows of 8 pixels take 2"},
    // Glyph bitmaps beyond the end of the file, however far.
    {psf1(0x00, 2, numberedGlyphs(256, 2).substr(1)), 515,
     "the file ends inside the glyph bitmaps: 256 glyphs of 2 bytes from offset 4 end at offset "
     "516"},
    {Psf2{3, 2, 8, 0, 0, 64, 0, ""}.bytes().substr(0, 40), 40,
     "the file ends inside the glyph bitmaps: 3 glyphs of 2 bytes from offset 64 end at offset 70"},
    {Psf2{0x80000000, 255, 8}.bytes(), 32,
     "the file ends inside the glyph bitmaps: 2147483648 glyphs of 255 bytes from offset 32 end at "
     "offset 547608330272"},
    {Psf2{0xffffffff, 255, 255}.bytes(), 32,
     "the file ends inside the glyph bitmaps: 4294967295 glyphs of 8160 bytes from offset 32 end "
     "at "
     "offset 35046933127232"},
    // Unicode tables cut short or malformed.
    {psf1(0x02, 1, numberedGlyphs(256, 1) + emptyPsf1Entries(0, 255)), 770,
     "the file ends inside the Unicode table, in the entry of glyph 255 of 256"},
    {psf1(0x02, 1, numberedGlyphs(256, 1) + emptyPsf1Entries(0, 255) + "\xff"), 771,
     "the file ends inside the Unicode table, in the entry of glyph 255 of 256"},
    {Psf2{2, 1, 8, 1, 0, 32, 0, numberedGlyphs(2, 1),
          "A\xff"
          "B"}
         .bytes(),
     37, "the file ends inside the Unicode table, in the entry of glyph 1 of 2"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "A\x80\xff"}.bytes(), 34,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xc1\x81\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1),
          "\xe2\x82"
          "A\xff"}
         .bytes(),
     33, "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xf8\x88\x80\x80\x80\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xf4\x90\x80\x80\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    // Overlong forms of three and four bytes, and the first and last encoded surrogates.
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "A\xe0\x9f\xbf\xff"}.bytes(), 34,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xf0\x8f\xbf\xbf\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xed\xa0\x80\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xed\xbf\xbf\xff"}.bytes(), 33,
     "a malformed UTF-8 character in the Unicode table, in the entry of glyph 0"},
    {Psf2{1, 1, 8, 1, 0, 32, 0, numberedGlyphs(1, 1), "\xe2\x82"}.bytes(), 35,
     "the file ends inside a UTF-8 character of the Unicode table, in the entry of glyph 0"},
    {"\x72\xb5\x4a", 0, "no PSF 1 or PSF 2 magic number"},
};

TEST(ReadPsf, NamesTheByteOffsetOfEachFault) {
    for (const BadCase& c : badCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        // The expected message also serves as the label of the case.
        EXPECT_FALSE(readWith(fonttab::readPsf, c.bytes, font, failure)) << c.message;
        EXPECT_EQ(failure.text, c.message);
        EXPECT_EQ(failure.place, fonttab::Diagnostic::Place::offset) << c.message;
        // The offset is checked apart from the text, since most messages do not repeat it.
        EXPECT_EQ(failure.at, c.offset) << c.message;
    }
}

TEST(LooksLikePsf, WantsEitherMagicNumber) {
    EXPECT_TRUE(fonttab::looksLikePsf("\x36\x04"));
    EXPECT_TRUE(fonttab::looksLikePsf("\x72\xb5\x4a\x86"));
    // Half of the PSF 1 magic number is not enough.
    EXPECT_FALSE(fonttab::looksLikePsf("\x36"));
    // Differs from the PSF 2 magic number only in its last byte, so all four must be compared.
    EXPECT_FALSE(fonttab::looksLikePsf("\x72\xb5\x4a\x87"));
    EXPECT_FALSE(fonttab::looksLikePsf("STARTFONT 2.1\n"));
}

} // namespace
