// The map's pairs, as --map and map files give them, their placing over a font's own rule,
// and the listing of a font's glyphs.
#include "import/glyph_map.h"
#include "import/import_text.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "description_writer.h"
#include "font_bytes.h"
#include "import/bdf_reader.h"
#include "import/psf_reader.h"

namespace {

using Pairs = std::vector<std::pair<unsigned, char32_t>>;

// The map is indexed by code, so the pairs come out in code order whatever the order of the text.
// An entry is tested for being set, not for its value, so a code placed at U+0000 is listed too.
Pairs pairsOf(const fonttab::GlyphMap& map) {
    Pairs pairs;
    for (unsigned code = 0; code < fonttab::tableCodes; ++code)
        if (map[code])
            pairs.push_back({code, *map[code]});
    return pairs;
}

TEST(ParseMapPairs, ReadsCNumbersAndCodePointsOfFourToSixDigits) {
    // Codes follow C's rules: 66 is decimal, 0101 is octal for 0x41 and 016 for 0x0e, and 0X works
    // as 0x does. Spaces around a pair or its equals sign are passed over, and U+0000B0 shows that
    // leading zeros may fill six digits.
    const std::pair<const char*, Pairs> cases[] = {
        {"0x41=U+00B0", {{0x41, 0xb0}}},
        {"66=U+00b0,0X7F=U+2192, 0101 = U+10FFFF ,1=U+0000",
         {{0x01, 0}, {0x41, 0x10ffff}, {0x42, 0xb0}, {0x7f, 0x2192}}},
        {"0x0b=U+01F600,12=U+0000B0,016=U+0042", {{0x0b, 0x1f600}, {0x0c, 0xb0}, {0x0e, 'B'}}},
    };
    for (const auto& [text, want] : cases) {
        fonttab::GlyphMap map;
        fonttab::Failure error;
        EXPECT_TRUE(fonttab::parseMapPairs(text, map, error)) << text << ": " << error.text;
        EXPECT_EQ(pairsOf(map), want) << text;
    }
}

TEST(ParseMapPairs, SaysWhichPairIsWrongAndWhy) {
    // '09' fails because a leading 0 makes it octal, which has no digit 9. 18446744073709551617 is
    // 2^64 + 1: cut to 64 bits it would be 1, a code in range, so it has to be refused for its
    // full value and quoted as written. Codes are compared by value, so 0x41 and 65 are one place
    // given twice.
    const std::pair<const char*, const char*> cases[] = {
        {"", "an empty pair, where CODE=U+XXXX belongs"},
        {"0x41=U+00B0,", "an empty pair, where CODE=U+XXXX belongs"},
        {"0x41", "'0x41' is not a pair CODE=U+XXXX"},
        {"A=U+00B0", "in 'A=U+00B0': the code 'A' is not a number such as 0x41 or 65"},
        // A control byte, as a pasted escape sequence would bring, reaches no terminal.
        {"\x1b[2J=U+00B0",
         "in '\\x1b[2J=U+00B0': the code '\\x1b[2J' is not a number such as 0x41 or 65"},
        {"0x=U+00B0", "in '0x=U+00B0': the code '0x' is not a number such as 0x41 or 65"},
        {"09=U+00B0", "in '09=U+00B0': the code '09' is not a number such as 0x41 or 65"},
        {"-1=U+00B0", "in '-1=U+00B0': the code '-1' is not a number such as 0x41 or 65"},
        {"0=U+00B0", "in '0=U+00B0': the code 0 is not from 0x01 to 0x7f"},
        {"0x80=U+00B0", "in '0x80=U+00B0': the code 0x80 is not from 0x01 to 0x7f"},
        {"18446744073709551617=U+00B0",
         "in '18446744073709551617=U+00B0': the code 18446744073709551617 is not from 0x01 to "
         "0x7f"},
        {"0x0a=U+00B0", "in '0x0a=U+00B0': the code 0x0a is a line end, which no description "
                        "can hold"},
        {"13=U+00B0", "in '13=U+00B0': the code 0x0d is a line end, which no description can hold"},
        {"0x41=U+0B0", "in '0x41=U+0B0': 'U+0B0' is not U+ followed by 4 to 6 hex digits"},
        {"0x41=U+1000000", "in '0x41=U+1000000': 'U+1000000' is not U+ followed by 4 to 6 hex "
                           "digits"},
        {"0x41=u+00B0", "in '0x41=u+00B0': 'u+00B0' is not U+ followed by 4 to 6 hex digits"},
        {"0x41=U+00G0", "in '0x41=U+00G0': 'U+00G0' is not U+ followed by 4 to 6 hex digits"},
        {"0x41=U+-0B0", "in '0x41=U+-0B0': 'U+-0B0' is not U+ followed by 4 to 6 hex digits"},
        {"0x41=U+110000", "in '0x41=U+110000': U+110000 is beyond U+10FFFF, the last code point"},
        {"0x41=U+00B0,65=U+2192", "in '65=U+2192': code 0x41 is placed twice"},
    };
    for (const auto& [text, message] : cases) {
        fonttab::GlyphMap map;
        fonttab::Failure error;
        EXPECT_FALSE(fonttab::parseMapPairs(text, map, error)) << text;
        EXPECT_EQ(error.text, message) << text;
    }
}

TEST(ParseMapFile, ReadsPairsLineByLineAndPassesOverComments) {
    fonttab::GlyphMap map;
    fonttab::Diagnostic failure;
    // The text covers a comment after a pair, a CRLF line end, lines empty or of blanks alone, two
    // pairs on one line, a pair commented out, and a last line without a line end. Code 4 must
    // therefore be missing from the result.
    ASSERT_TRUE(fonttab::parseMapFile("# degrees and arrows\n"
                                      "0x01=U+00B0   # degree sign\r\n"
                                      "\n"
                                      "  \t\n"
                                      "0x02=U+2190, 0x03=U+2192\n"
                                      "#0x04=U+2191\n"
                                      "0x05 = U+2193",
                                      map, failure))
        << failure.text;
    EXPECT_EQ(pairsOf(map), (Pairs{{1, 0xb0}, {2, 0x2190}, {3, 0x2192}, {5, 0x2193}}));

    const std::pair<const char*, std::uint64_t> bad[] = {
        {"0x01=U+00B0\n# two\n0x01=U+00B1\n", 3},
        {"\n\n0x01=U+00B0 0x02=U+00B1\n", 3},
        {"0x01=U+00B0,\n", 1},
    };
    for (const auto& [text, line] : bad) {
        fonttab::GlyphMap other;
        EXPECT_FALSE(fonttab::parseMapFile(text, other, failure)) << text;
        EXPECT_EQ(failure.place, fonttab::Diagnostic::Place::line) << text;
        EXPECT_EQ(failure.at, line) << text;
    }
    // failure still holds the fault of the last text here, so the case with the trailing comma has
    // to stay last in bad.
    EXPECT_EQ(failure.text, "an empty pair, where CODE=U+XXXX belongs");
}

// A Unicode font of one-row glyphs of three pixels: 'A' .#., 'B' ##., U+00B0 #.#, U+2588
// ###, and U+2192 a pixel right of the cell.
const std::string unicodeFont =
    bdfHead(5, "FONT_ASCENT 1\nFONT_DESCENT 0\nCHARSET_REGISTRY \"ISO10646\"\n"
               "CHARSET_ENCODING \"1\"\n") +
    bdfGlyph("65", "3 1 0 0", "40\n") + bdfGlyph("66", "3 1 0 0", "C0\n") +
    bdfGlyph("176", "3 1 0 0", "A0\n") + bdfGlyph("9608", "3 1 0 0", "E0\n") +
    bdfGlyph("8594", "1 1 7 0", "80\n") + "ENDFONT\n";

// EXPECT and not ASSERT, because a failing ASSERT returns without a value and cannot stand in a
// function that returns a font. A text that fails to read is reported, and the test goes on with
// what was built.
fonttab::BitmapFont readFont(const std::string& text) {
    fonttab::BitmapFont font;
    fonttab::Diagnostic failure;
    EXPECT_TRUE(readWith(fonttab::readBdf, text, font, failure)) << failure.text;
    return font;
}

TEST(KeptCodePoints, KeepTheTableCodesAndTheCodePointsAskedForAlone) {
    // The PSF font's glyphs: 0 lists A and U+00B0, 1 U+2192, 2 U+2588.
    std::string psf =
        Psf2{3, 1, 8, 1, 0, 32, 0, "\x01\x02\x03", "A\xc2\xb0\xff\xe2\x86\x92\xff\xe2\x96\x88\xff"}
            .bytes();
    // The list adds to the code points below 0x80, which are kept in any case: with an empty list
    // A and B remain, and U+00B0 and U+2588 go under both.
    const fonttab::KeptCodePoints onlyArrow{false, {0x2192}}, none{false, {}};
    for (const auto& [keep, bdfWant, psfWant] :
         {std::tuple{onlyArrow, "A B U+2192", "A U+2192"}, std::tuple{none, "A B", "A"}}) {
        fonttab::BitmapFont bdf, font;
        fonttab::Diagnostic failure;
        ASSERT_TRUE(readWith(fonttab::readBdf, unicodeFont, bdf, failure, keep)) << failure.text;
        ASSERT_TRUE(readWith(fonttab::readPsf, psf, font, failure, keep)) << failure.text;
        for (const auto& [read, want] : {std::pair{&bdf, bdfWant}, std::pair{&font, psfWant}}) {
            std::string got;
            for (const fonttab::CodePoint& cp : read->codePoints)
                got += (got.empty() ? "" : " ") + (cp.value < 0x80
                                                       ? std::string(1, static_cast<char>(cp.value))
                                                       : fonttab::codePointName(cp.value));
            EXPECT_EQ(got, want);
            // One glyph for each kept code point: a glyph left with none is not stored either. For
            // the PSF font with an empty list that is 1 of 3, so the positions 1 and 2 were not
            // taken as the codes 0x01 and 0x02.
            EXPECT_EQ(read->glyphs.size(), read->codePoints.size()) << want;
            EXPECT_TRUE(read->givesCodePoints) << want;
        }
    }
}

TEST(ApplyMap, PlacesEachCodePointsGlyphOverTheFontsOwn) {
    fonttab::BitmapFont font = readFont(unicodeFont);
    fonttab::GlyphMap map;
    map['A'] = 0xb0;    // over A's own glyph
    // The glyph is sought by the font's own code points, not through the table being changed, so
    // 'C' gets A's .#. although 0x41 now shows U+00B0.
    map['C'] = 'A';     // A's glyph at a second code
    map[0x01] = 0x2588; // at a code that the font leaves empty
    std::vector<fonttab::Diagnostic> failures;
    ASSERT_TRUE(fonttab::applyMap(font, map, failures));
    EXPECT_TRUE(failures.empty());
    // B is outside the map and keeps its own glyph. The glyph of U+2192 does not appear: it has no
    // table code, so nothing writes it.
    EXPECT_EQ(fonttab::writeDescription(font),
              "1\n\x01\n###....\nA\n#.#....\nB\n##.....\nC\n.#.....\n");
}

TEST(ApplyMap, NamesEachMissingCodePointOrAFontWithoutAny) {
    fonttab::BitmapFont font = readFont(unicodeFont);
    fonttab::GlyphMap map;
    map['A'] = 0xb1;
    // This code point exists, so the two messages must come from its neighbours: applyMap goes on
    // after the first missing one and names them in code order.
    map['B'] = 0xb0;
    map['C'] = 0x10ffff;
    std::vector<fonttab::Diagnostic> failures;
    EXPECT_FALSE(fonttab::applyMap(font, map, failures));
    std::vector<std::string> got;
    for (const fonttab::Diagnostic& d : failures)
        got.push_back(d.text);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "the font has no glyph for U+00B1, which the map places at 0x41",
                       "the font has no glyph for U+10FFFF, which the map places at 0x43"}));

    // Without the ISO10646 registry the encoding 65 is just a code of the font, not U+0041, so
    // even a map that asks for 'A' fails.
    fonttab::BitmapFont noCodePoints =
        readFont(bdfHead(1) + bdfGlyph("65", "1 1 0 0", "80\n") + "ENDFONT\n");
    failures.clear();
    map = {};
    map['B'] = 'A';
    EXPECT_FALSE(fonttab::applyMap(noCodePoints, map, failures));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text,
              "the font gives its glyphs no Unicode code points, by which --map places them");
    // No map, no failure, whatever the font.
    failures.clear();
    EXPECT_TRUE(fonttab::applyMap(noCodePoints, {}, failures));
    EXPECT_TRUE(failures.empty());
}

// A dash stands for a glyph that no table code takes, and a misfit is reported without failing the
// listing. With ascent 1, the pixel of U+2192 lies at xOffset 7 in row 0, one past the last
// column. In the font without code points the glyph for 200 has no line, because that code is
// beyond the table and no code point keeps the glyph.
TEST(ListGlyphs, GivesEachGlyphByCodePointThenCodeWithItsTableCodesAndFit) {
    // The columns are as wide whatever the font's highest code point.
    EXPECT_EQ(fonttab::listGlyphs(readFont(unicodeFont)),
              "U+0041    'A'  0x41                 fits\n"
              "U+0042    'B'  0x42                 fits\n"
              "U+00B0    '\xc2\xb0'  -                    fits\n"
              "U+2192    '\xe2\x86\x92'  -                    does not fit: ink in columns 7 to 7, "
              "rows 0 to 0\n"
              "U+2588    '\xe2\x96\x88'  -                    fits\n");
    EXPECT_EQ(fonttab::listGlyphs(readFont(
                  bdfHead(2, "FONT_ASCENT 1\nFONT_DESCENT 0\nCHARSET_REGISTRY \"ISO10646\"\n"
                             "CHARSET_ENCODING \"1\"\n") +
                  bdfGlyph("65", "3 1 0 0", "40\n") + bdfGlyph("128512", "3 1 0 0", "40\n") +
                  "ENDFONT\n")),
              "U+0041    'A'  0x41                 fits\n"
              "U+1F600   '\xf0\x9f\x98\x80'  -                    fits\n");
    // Without code points the font's own codes, and control characters are not shown; the
    // codes that a description cannot hold are named.
    EXPECT_EQ(fonttab::listGlyphs(readFont(bdfHead(5) + bdfGlyph("66", "1 1 0 0", "80\n") +
                                           bdfGlyph("7", "1 1 0 0", "80\n") +
                                           bdfGlyph("0", "1 1 0 0", "80\n") +
                                           bdfGlyph("13", "1 1 0 0", "80\n") +
                                           bdfGlyph("200", "1 1 0 0", "80\n") + "ENDFONT\n")),
              "0x00           0x00                 fits; a description cannot hold 0x00\n"
              "0x07           0x07                 fits\n"
              "0x0d           0x0d                 fits; a description cannot hold 0x0d\n"
              "0x42           0x42                 fits\n");
    // A PSF glyph of several code points has a line for each, with every code that takes it.
    std::string table = std::string("-\xe2\x88\x92\x01\n+\xff") + "\x07\xc2\xad\xe2\x80\xae\xff";
    fonttab::BitmapFont psf;
    fonttab::Diagnostic failure;
    ASSERT_TRUE(readWith(fonttab::readPsf,
                         Psf2{2, 1, 8, 1, 0, 32, 0, std::string(2, '\0'), table}.bytes(), psf,
                         failure))
        << failure.text;
    // The first glyph is taken by four codes, 0x01, 0x0a, 0x2b and 0x2d. The column shows three
    // and counts the rest, here +1 for 0x2d.
    const std::string codes = "0x01,0x0a,0x2b,+1    ";
    // The note belongs to the glyph, so each of its lines carries it, even the one for U+002B.
    const std::string marked = "fits; a description cannot hold 0x0a\n";
    // Lines are sorted by code point, so those of the two glyphs mix: U+0007 stands between U+0001
    // and U+000A. U+00AD and U+202E, a soft hyphen and a direction override, are not shown as
    // characters, just as control characters are not.
    EXPECT_EQ(fonttab::listGlyphs(psf), "U+0001         " + codes + marked +
                                            "U+0007         0x07                 fits\n"
                                            "U+000A         " +
                                            codes + marked + "U+002B    '+'  " + codes + marked +
                                            "U+002D    '-'  " + codes + marked +
                                            "U+00AD         0x07                 fits\n"
                                            "U+202E         0x07                 fits\n"
                                            "U+2212    '\xe2\x88\x92'  " +
                                            codes + marked);
}

TEST(CodePointName, GivesAtLeastFourUppercaseHexDigits) {
    // Four digits are the least, filled with zeros; larger values take what they need, five for
    // 0x1f600 and six for 0x10ffff, so no code point is cut.
    const std::pair<char32_t, const char*> cases[] = {{0, "U+0000"},
                                                      {0xb0, "U+00B0"},
                                                      {0xfffd, "U+FFFD"},
                                                      {0x1f600, "U+1F600"},
                                                      {0x10ffff, "U+10FFFF"}};
    for (const auto& [cp, name] : cases)
        EXPECT_EQ(fonttab::codePointName(cp), name);
}

} // namespace
