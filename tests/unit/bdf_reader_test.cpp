/*
 * Feeds whole BDF fonts, held as strings, to the reader and compares what it stores or what it
 * complains of. Good fonts are checked in two tables, one for the height and the glyph of each
 * table code, one for the code points that a font's character set gives; bad fonts must fail with
 * an exact message and line. Most fonts are put together from bdfHead and bdfGlyph, so the line
 * numbers expected below rest on how many lines those two write: a line added to either shifts
 * them.
 */
#include "import/bdf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "font_bytes.h"

namespace {

using namespace std::string_literals;

// What the reader must have stored for one table code. The offsets lead from the origin on the
// baseline to the lower left corner of the box, so a height of 4 with a yOffset of -2 puts two
// rows above the baseline and two below it.
struct Glyph {
    unsigned code;
    std::int32_t width, height, xOffset, yOffset;
    // Rows from the top down, each filled up to whole bytes with the leftmost pixel in the high
    // bit. A width of 10 takes two bytes a row: ffc0 is ten set pixels and six bits of filling.
    std::vector<std::uint8_t> bits;
};

// A font that must be read, with what must come of it; the sentence in what is printed with each
// failed check.
struct GoodCase {
    const char* what;
    std::string text;
    // Rows above and below the baseline; their sum is the font's height.
    std::int32_t ascent, descent;
    // List these by ascending code: the test compares their order with the codes it finds while
    // counting up.
    std::vector<Glyph> glyphs; // the glyph of each table code that takes one
};

// Where the height comes from the box, the descent is the negated y offset and the ascent is the
// rest. The CR LF font has a box of 8 rows at offset -1, hence 7 and 1. In the font without
// FONT_DESCENT the box is 6 rows at -2, hence 4 and 2, and its FONT_ASCENT of 9 must not count, as
// one property alone does not give a height.
const GoodCase goodCases[] = {
    {"boxes above and below the baseline and left of the origin keep their offsets",
     bdfHead(3) + bdfGlyph("103", "3 4 1 -2", "E0\nA0\nE0\n20\n") +
         bdfGlyph("39", "1 2 2 2", "80\n80\n") + bdfGlyph("106", "4 2 -1 0", "30\n10\n") +
         "ENDFONT\n",
     4,
     2,
     {{39, 1, 2, 2, 2, {0x80, 0x80}},
      {103, 3, 4, 1, -2, {0xe0, 0xa0, 0xe0, 0x20}},
      {106, 4, 2, -1, 0, {0x30, 0x10}}}},
    {"rows of a box wider than a byte take two bytes, lower-case hex digits read",
     bdfHead(1) + bdfGlyph("65", "10 2 -2 -1", "ffc0\n0a40\n") + "ENDFONT\n",
     4,
     2,
     {{65, 10, 2, -2, -1, {0xff, 0xc0, 0x0a, 0x40}}}},
    {"without FONT_DESCENT the height comes from FONTBOUNDINGBOX: 6 rows, 2 below",
     bdfHead(1, "FONT_ASCENT 9\n") + bdfGlyph("65", "1 1 0 0", "80\n") + "ENDFONT\n",
     4,
     2,
     {{65, 1, 1, 0, 0, {0x80}}}},
    {"ENCODING -1 n gives n, a bare -1 and codes from 0x80 on are not kept",
     bdfHead(3) + bdfGlyph("-1 66", "1 1 0 0", "80\n") + bdfGlyph("-1", "1 1 0 0", "80\n") +
         bdfGlyph("200", "1 1 0 0", "80\n") + "ENDFONT\n",
     4,
     2,
     {{66, 1, 1, 0, 0, {0x80}}}},
    {"of two glyphs with one code the first is kept; code 0 is kept like any other",
     bdfHead(3) + bdfGlyph("0", "1 1 0 0", "00\n") + bdfGlyph("65", "1 1 0 0", "80\n") +
         bdfGlyph("65", "2 1 0 0", "c0\n") + "ENDFONT\n",
     4,
     2,
     {{0, 1, 1, 0, 0, {0x00}}, {65, 1, 1, 0, 0, {0x80}}}},
    {"CR LF line ends, blank lines, comments and unknown keywords are passed over, and so is "
     "whatever follows ENDFONT",
     "STARTFONT 2.1\r\nCOMMENT drawn by hand\r\n\r\nFONTBOUNDINGBOX 8 8 0 -1\r\nSIZE 8 75 75\r\n"
     "STARTPROPERTIES 1\r\nFOUNDRY \"Test\"\r\nENDPROPERTIES\r\nCHARS 1\r\n\r\n"
     "STARTCHAR A\r\nENCODING 65\r\nSWIDTH 500 0\r\nDWIDTH 8 0\r\nBBX 8 1 0 0\r\nBITMAP\r\n81\r\n"
     "ENDCHAR\r\n\r\nENDFONT\r\ngarbage\n",
     7,
     1,
     {{65, 8, 1, 0, 0, {0x81}}}},
    {"a glyph of no rows, and a font of no glyphs but its box",
     "STARTFONT 2.1\nFONTBOUNDINGBOX 4 3 0 0\nCHARS 1\nSTARTCHAR space\nENCODING 32\n"
     "BBX 0 0 0 0\nBITMAP\nENDCHAR\nENDFONT\n",
     3,
     0,
     {{32, 0, 0, 0, 0, {}}}},
};

// Reads each font and compares it both ways: every expected glyph must be there with its box and
// bits, and no table code beyond those expected may have one.
TEST(ReadBdf, GivesEachTableCodeItsFirstGlyphWithItsBoxAndBits) {
    for (const GoodCase& c : goodCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        // An assertion, unlike the checks below, since a refused font leaves nothing to compare;
        // it ends the test, so later cases do not run after it.
        ASSERT_TRUE(readWith(fonttab::readBdf, c.text, font, failure))
            << c.what << ": " << failure.text;
        EXPECT_EQ(font.ascent, c.ascent) << c.what;
        EXPECT_EQ(font.descent, c.descent) << c.what;
        std::vector<unsigned> kept, want;
        // Asks for every table code, not just the expected ones, so that a glyph kept by mistake
        // shows up in the comparison at the end.
        for (unsigned code = 0; code < fonttab::tableCodes; ++code)
            if (fonttab::tableGlyph(font, code))
                kept.push_back(code);
        for (const Glyph& g : c.glyphs) {
            // Noted before the glyph is looked up, so that a missing one still counts as wanted
            // and makes the last comparison fail.
            want.push_back(g.code);
            // Keeps the line below from following a null pointer. The missing glyph is not passed
            // over in silence: its code is in want but not in kept.
            if (!fonttab::tableGlyph(font, g.code))
                continue;
            const fonttab::GlyphBitmap& got = *fonttab::tableGlyph(font, g.code);
            EXPECT_EQ(got.width, g.width) << c.what << ", code " << g.code;
            EXPECT_EQ(got.height, g.height) << c.what << ", code " << g.code;
            EXPECT_EQ(got.xOffset, g.xOffset) << c.what << ", code " << g.code;
            EXPECT_EQ(got.yOffset, g.yOffset) << c.what << ", code " << g.code;
            EXPECT_EQ(got.bits, g.bits) << c.what << ", code " << g.code;
        }
        EXPECT_EQ(kept, want) << c.what;
    }
}

// The properties that name a character set, with the font's height.
std::string charset(const std::string& registry, const std::string& encoding) {
    // The values go in just as given, so a caller that wants quotes in the font passes them along,
    // and one that tests a bare value leaves them out. The ascent and descent are there so that
    // the height does not depend on the box.
    return "FONT_ASCENT 4\nFONT_DESCENT 2\nCHARSET_REGISTRY " + registry + "\nCHARSET_ENCODING " +
           encoding + "\n";
}

// Glyphs of the encodings given, one pixel each, and what the reader makes of them.
struct CodePointCase {
    const char* what;
    std::string properties;
    // The text after each ENCODING, so an entry may be two numbers, as in "-1 66", and not only a
    // code.
    std::vector<std::string> encodings;
    // The place counts the glyphs kept, not those in the file, so a glyph passed over does not use
    // up a number.
    std::vector<std::pair<char32_t, std::size_t>> codePoints; // with the glyph's place in the font
    std::vector<std::uint32_t> codes;                         // of the glyphs kept, in order
};

// The last case shows the rules together. "-1 176" is dropped, as it has no code point and 176 is
// no table code; "-1 66" is kept at place 0 for table code 66 alone; the first 176 takes place 1
// and U+00B0, and the second finds both taken. The bare -1 is dropped, 67 takes place 2, and "-1
// 67" comes too late for its table code. In the control byte case, 0x16 plus 0x20 is 0x36, the
// digit 6, so folding case by that bit without asking for a letter would wrongly match ISO10646.
const CodePointCase codePointCases[] = {
    {"ISO10646: a code is its code point; beyond U+10FFFF a glyph has none and is passed over",
     charset("\"ISO10646\"", "\"1\""),
     {"65", "176", "8594", "1114111", "1114112"},
     {{'A', 0}, {0xb0, 1}, {0x2192, 2}, {0x10ffff, 3}},
     {65, 176, 8594, 1114111}},
    {"ISO8859-2 through iconv: 0xa3 is L with stroke, 0xb0 the degree sign; 0x80 up are the "
     "C1 controls",
     charset("\"ISO8859\"", "\"2\""),
     {"163", "176", "65", "128", "300"},
     {{0x141, 0}, {0xb0, 1}, {'A', 2}, {0x80, 3}},
     {163, 176, 65, 128}},
    {"KOI8-R, unquoted: 0xc1 is Cyrillic a, 0xe1 capital A, and below 0x80 ASCII",
     charset("KOI8", "R"),
     {"193", "225", "66"},
     {{0x430, 0}, {0x410, 1}, {'B', 2}},
     {193, 225, 66}},
    {"a set that iconv does not know gives no code points: only the table's glyphs are kept",
     charset("\"FontSpecific\"", "\"0\""),
     {"65", "200", "1"},
     {},
     {65, 1}},
    {"a name that iconv would read options from is no character set",
     charset("\"ISO8859-1//TRANSLIT\"", "\"\""),
     {"65", "200"},
     {},
     {65}},
    {"the registry's name in any case: iso10646 is ISO 10646",
     charset("\"iso10646\"", "\"1\""),
     {"65", "8594"},
     {{'A', 0}, {0x2192, 1}},
     {65, 8594}},
    {"only letters fold: a control byte is not the digit that it is 0x20 below",
     charset("\"ISO1064\x16\"", "\"1\""),
     {"65", "8594"},
     {},
     {65}},
    {"ISO646.1991-IRV is ASCII",
     charset("\"ISO646.1991\"", "\"IRV\""),
     {"65", "200"},
     {{'A', 0}},
     {65}},
    {"without the properties, no code points",
     "FONT_ASCENT 4\nFONT_DESCENT 2\n",
     {"65", "8594"},
     {},
     {65}},
    {"the first glyph of a code point counts; ENCODING -1 n is in no character set but takes "
     "table code n",
     charset("\"ISO10646\"", "\"1\""),
     {"-1 176", "-1 66", "176", "176", "-1", "67", "-1 67"},
     {{0xb0, 1}, {'C', 2}},
     {66, 176, 67}},
};

// Builds a font from the encodings of each case, then checks the code points with the places they
// refer to, and the codes of the glyphs kept. Checking both catches a glyph dropped without its
// place being accounted for.
TEST(ReadBdf, GivesCodePointsByTheCharacterSetAndKeepsTheGlyphsThatSomethingTakes) {
    for (const CodePointCase& c : codePointCases) {
        // The head's CHARS must agree with the number of glyphs that follow, since the reader
        // refuses a font with more or fewer.
        std::string text = bdfHead(static_cast<int>(c.encodings.size()), c.properties);
        for (const std::string& e : c.encodings)
            text += bdfGlyph(e, "1 1 0 0", "80\n");
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        ASSERT_TRUE(readWith(fonttab::readBdf, text + "ENDFONT\n", font, failure))
            << c.what << ": " << failure.text;
        std::vector<std::pair<char32_t, std::size_t>> codePoints;
        // Turned into plain pairs, which can be compared as a whole and which gtest can print.
        for (const fonttab::CodePoint& cp : font.codePoints)
            codePoints.push_back({cp.value, cp.glyph});
        EXPECT_EQ(codePoints, c.codePoints) << c.what;
        std::vector<std::uint32_t> codes;
        for (const fonttab::Glyph& g : font.glyphs)
            codes.push_back(g.code.value_or(UINT32_MAX));
        EXPECT_EQ(codes, c.codes) << c.what;
    }
}

// The argument is what follows the property's keyword, blanks included. Blanks around a bare value
// are dropped, and a value whose quote never closes comes back as it stands, with that quote.
TEST(BdfPropertyString, TakesTheTextBetweenTheQuotesWithEachDoubledQuoteOne) {
    // Four quotes in a row are the outer pair around one doubled quote, so a single quote is left;
    // two in a row are an empty value.
    const std::pair<const char*, const char*> cases[] = {
        {" \"ISO10646\"", "ISO10646"},
        {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"\"\"\"\"", "\""},
        {"\"\"", ""},
        {"\t KOI8 \t", "KOI8"},
        {"\"unclosed", "\"unclosed"},
    };
    for (const auto& [args, value] : cases)
        EXPECT_EQ(fonttab::bdfPropertyString(args), value) << args;
}

// A font that must be refused, with the one complaint expected of it.
struct BadCase {
    std::string text;
    // Counted from 1. Where the font ends too early, it is the last line there is, whether or not
    // that line has a line feed.
    std::uint64_t line;
    std::string message;
};

const std::string one = bdfGlyph("65", "6 2 0 0", "F8\n88\n");

const BadCase badCases[] = {
    // Not a BDF font, or one cut short.
    {"STARTFONTS 2.1\n", 1, "a BDF font begins with STARTFONT"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 6 0 0\n", 2, "the font ends before its CHARS"},
    {"STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 4\n", 3,
     "the font ends inside the properties of line 2"},
    {bdfHead(1) + one, 16, "the font ends without ENDFONT"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nBITMAP\nF8", 14,
     "the font ends inside glyph 'A' (line 10), before its ENDCHAR"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\n", 11,
     "the font ends inside glyph 'A' (line 10), before its ENDCHAR"},
    // Bad numbers, huge and negative sizes.
    {bdfHead(1) + bdfGlyph("65", "6 x 0 0", ""), 12,
     "BBX wants 4 integers (width, height, x and y offset), not '6 x 0 0'"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0", ""), 12,
     "BBX wants 4 integers (width, height, x and y offset), not '6 2 0'"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0 0", ""), 12,
     "BBX wants 4 integers (width, height, x and y offset), not '6 2 0 0 0'"},
    {bdfHead(1) + bdfGlyph("65", "6 99999999999 0 0", ""), 12,
     "BBX wants 4 integers (width, height, x and y offset), not '6 99999999999 0 0'"},
    {bdfHead(1) + bdfGlyph("65", "-6 2 0 0", ""), 12, "BBX has a negative size: '-6 2 0 0'"},
    {bdfHead(1) + bdfGlyph("65", "6 -2 0 0", ""), 12, "BBX has a negative size: '6 -2 0 0'"},
    {bdfHead(1) + bdfGlyph("", "6 2 0 0", ""), 11, "ENCODING wants 1 or 2 integers, not ''"},
    {bdfHead(1) + bdfGlyph("0x41", "6 2 0 0", ""), 11,
     "ENCODING wants 1 or 2 integers, not '0x41'"},
    {bdfHead(1) + bdfGlyph("-2", "6 2 0 0", ""), 11, "ENCODING '-2' gives no code"},
    {bdfHead(1) + bdfGlyph("-1 -5", "6 2 0 0", ""), 11, "ENCODING '-1 -5' gives no code"},
    {bdfHead(1) + bdfGlyph("-1\t-5", "6 2 0 0", ""), 11, "ENCODING '-1\\x09-5' gives no code"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nENCODING 66\n", 12,
     "a second ENCODING in glyph 'A' (line 10)"},
    {bdfHead(1) + "STARTCHAR A\nENCODING -1\nBBX 6 2 0 0\nENCODING 65\n", 13,
     "a second ENCODING in glyph 'A' (line 10)"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 -6 0 0\n", 2,
     "FONTBOUNDINGBOX has a negative size: '6 -6 0 0'"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 6 0\n", 2,
     "FONTBOUNDINGBOX wants 4 integers (width, height, x and y offset), not '6 6 0'"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 6 0 0\nCHARS many\n", 3,
     "CHARS wants 1 integer, not 'many'"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 6 0 0\nCHARS -1\n", 3, "CHARS -1 is negative"},
    {bdfHead(0, "FONT_ASCENT +4\nFONT_DESCENT 2\n"), 6, "FONT_ASCENT wants 1 integer, not '+4'"},
    {bdfHead(0, "FONT_ASCENT 4\nFONT_DESCENT 2.5\n"), 7, "FONT_DESCENT wants 1 integer, not '2.5'"},
    // The height: from the properties, else the box; 1 to 255 rows.
    {bdfHead(0, "FONT_ASCENT 250\nFONT_DESCENT 6\n"), 7,
     "a height of 256 rows (FONT_ASCENT 250 + FONT_DESCENT 6): a font description holds 1 to 255"},
    {bdfHead(0, "FONT_ASCENT 2\nFONT_DESCENT -2\n"), 7,
     "a height of 0 rows (FONT_ASCENT 2 + FONT_DESCENT -2): a font description holds 1 to 255"},
    {bdfHead(0, "FONT_ASCENT 2147483647\nFONT_DESCENT 2147483647\n"), 7,
     "a height of 4294967294 rows (FONT_ASCENT 2147483647 + FONT_DESCENT 2147483647): a font "
     "description holds 1 to 255"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 0 0 0\nCHARS 0\n", 2,
     "a height of 0 rows (FONTBOUNDINGBOX height 0): a font description holds 1 to 255"},
    {"STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 4\nENDPROPERTIES\nCHARS 0\n", 5,
     "no FONT_ASCENT and FONT_DESCENT, nor a FONTBOUNDINGBOX, to give the height"},
    // Bitmap rows: exactly two hex digits per byte of the box's width, exactly its height of them.
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0", "F\n88\n"), 14,
     "bitmap row 'F' of glyph 'g65' (line 10): its width of 6 wants 2 hex digits"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0", "F8\n880\n"), 15,
     "bitmap row '880' of glyph 'g65' (line 10): its width of 6 wants 2 hex digits"},
    {bdfHead(1) + bdfGlyph("65", "9 2 0 0", "F800\n88\n"), 15,
     "bitmap row '88' of glyph 'g65' (line 10): its width of 9 wants 4 hex digits"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0", "F8\n8G\n"), 15,
     "bitmap row '8G' of glyph 'g65' (line 10): its width of 6 wants 2 hex digits"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0", "F8\n"), 15,
     "ENDCHAR after 1 of the 2 bitmap rows of glyph 'g65' (line 10)"},
    {bdfHead(1) + bdfGlyph("65", "6 2 0 0", "F8\n88\n88\n"), 16,
     "ENDCHAR expected after the 2 bitmap rows of glyph 'g65' (line 10), not '88'"},
    // A missing ENDCHAR, ENCODING, BBX or BITMAP.
    {bdfHead(2) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nBITMAP\nF8\n88\n" + one, 16,
     "ENDCHAR expected after the 2 bitmap rows of glyph 'A' (line 10), not 'STARTCHAR g65'"},
    {bdfHead(2) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\n" + one, 13,
     "STARTCHAR before the ENDCHAR of glyph 'A' (line 10)"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nENDFONT\n", 13,
     "ENDFONT before the ENDCHAR of glyph 'A' (line 10)"},
    {bdfHead(1) + "STARTCHAR A\nBBX 6 2 0 0\nBITMAP\n", 12,
     "BITMAP of glyph 'A' (line 10) before its ENCODING"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBITMAP\n", 12,
     "BITMAP of glyph 'A' (line 10) before its BBX"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBBX 0 0 0 0\nENDCHAR\n", 13,
     "ENDCHAR of glyph 'A' (line 10) without a BITMAP"},
    // The glyph count against CHARS, and the order of the parts.
    {bdfHead(2) + one + "ENDFONT\n", 17, "ENDFONT after 1 glyph, but CHARS on line 9 says 2"},
    {bdfHead(1) + one + one, 17, "glyph 2, but CHARS on line 9 says 1"},
    {bdfHead(0) + one, 10, "glyph 1, but CHARS on line 9 says 0"},
    {"STARTFONT 2.1\nFONTBOUNDINGBOX 6 6 0 0\n" + one, 3, "STARTCHAR before CHARS"},
    {"STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 4\nCHARS 1\n", 4,
     "CHARS inside the properties of line 2, which have no ENDPROPERTIES"},
    {bdfHead(1) + "BITMAP\n", 10, "STARTCHAR or ENDFONT expected, not 'BITMAP'"},
    {"STARTFONT 2.1\nSTARTFONT 2.1\n", 2, "a second STARTFONT"},
    // Text quoted from the font: control bytes shown as \xHH, other bytes as they are, long
    // text cut after 40 of its own bytes.
    {bdfHead(1) +
         "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nBITMAP\nF8\x01\0x\x7f\x1b]0;\xc3\xa9\r\n"s,
     14,
     "bitmap row 'F8\\x01\\x00x\\x7f\\x1b]0;\xc3\xa9' of glyph 'A' (line 10): its width of 6 "
     "wants 2 hex digits"},
    {bdfHead(1) + "STARTCHAR \x07\x1b[2J\nENCODING 65\nBBX 6 2 0 0\nBITMAP\nF8\nF8\nBITMAP\n", 16,
     "ENDCHAR expected after the 2 bitmap rows of glyph '\\x07\\x1b[2J' (line 10), not 'BITMAP'"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nBITMAP\n" + std::string(39, 'F') +
         "\x1b" + "FFFF",
     14,
     "bitmap row 'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF\\x1b...' of glyph 'A' (line 10): its "
     "width of 6 wants 2 hex digits"},
    {bdfHead(1) + "STARTCHAR A\nENCODING 65\nBBX 6 2 0 0\nBITMAP\n" + std::string(50, 'F'), 14,
     "bitmap row 'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF...' of glyph 'A' (line 10): its width "
     "of 6 "
     "wants 2 hex digits"},
};

// Compares the whole message and not a part of it, so that a change of wording, of the quoted text
// or of the glyph's line shows up here.
TEST(ReadBdf, NamesTheLineOfEachFault) {
    for (const BadCase& c : badCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        EXPECT_FALSE(readWith(fonttab::readBdf, c.text, font, failure)) << c.message;
        // Prints the font's text, since gtest already shows both messages when they differ; the
        // other checks print the message to name their case.
        EXPECT_EQ(failure.text, c.message) << c.text;
        // The number in at means a line only with this place, so both are checked.
        EXPECT_EQ(failure.place, fonttab::Diagnostic::Place::line) << c.message;
        EXPECT_EQ(failure.at, c.line) << c.message;
    }
}

// The keyword must stand at the very start, in capitals, and end at a blank, a line end or the end
// of the text.
TEST(LooksLikeBdf, WantsTheKeywordStartfontAlone) {
    EXPECT_TRUE(fonttab::looksLikeBdf("STARTFONT 2.1\n"));
    EXPECT_TRUE(fonttab::looksLikeBdf("STARTFONT\r\n"));
    EXPECT_TRUE(fonttab::looksLikeBdf("STARTFONT"));
    // A longer word that merely begins with the keyword is refused, so comparing the first nine
    // characters is not enough.
    EXPECT_FALSE(fonttab::looksLikeBdf("STARTFONTS 2.1\n"));
    EXPECT_FALSE(fonttab::looksLikeBdf(" STARTFONT 2.1\n"));
    EXPECT_FALSE(fonttab::looksLikeBdf("startfont 2.1\n"));
}

} // namespace
