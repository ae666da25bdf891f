// The font table reader: what it takes for a table, the glyphs it reads from one as a person
// may have left it, and the line and reason of each fault.
#include "import/table_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"

namespace {

using namespace std::string_literals;

// The table's values of a glyph read back: bit k of a row is pixel k.
std::vector<unsigned> tableRows(const fonttab::GlyphBitmap& g) {
    // The result has one value per row, top row first, so it lines up with the braces of a table
    // entry: a glyph of height 2 read from {0x41, 0x3e} gives back those two numbers in that
    // order.
    std::vector<unsigned> rows;
    for (std::size_t y = 0; y < static_cast<std::size_t>(g.height); ++y) {
        unsigned value = 0;
        // The leftmost pixel is the lowest bit, so a row drawn #.....# sets bits 0 and 6 and gives
        // 0x41. The loop runs to the glyph's own width, not to 7, which lets the case with 0x80
        // see its pixel in column 7. The braces make the shifted value unsigned and admit no
        // narrowing conversion.
        for (std::size_t x = 0; x < static_cast<std::size_t>(g.width); ++x)
            value |= unsigned{fonttab::pixelSet(g, x, y)} << x;
        // A row without pixels is kept as 0. A blank glyph of height 2 therefore reads back as {0,
        // 0}, which a case can tell from a code that has no glyph.
        rows.push_back(value);
    }
    return rows;
}

// fonttab's comment over the glyph entry of a code.
std::string charComment(unsigned code) {
    // The codes passed here stay below 0x80, so two digits and the terminator fit with room to
    // spare; snprintf would cut a longer number rather than write past the end.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", code);
    // The character goes in as its raw byte, without an escape, so code 1 puts a control byte
    // between the quotes and code 0x27 puts a third quote there. The number has no leading zero:
    // 0x1, not 0x01. The s suffix matters, since it makes the first + append to a string; on a
    // plain literal, adding a char would move the pointer.
    return "/* Char '"s + static_cast<char>(code) + "', ASCII code 0x" + hex + " */";
}

// This check is looser than readTable: it asks for words and a name before a bracket, after
// comments and preprocessor lines are passed over, and leaves type and sizes to the reader, which
// can then give a reason. A missing name, an '=' before any bracket or a comment that never closes
// makes it false.
TEST(LooksLikeTable, TakesWordsAndANameBeforeABracket) {
    // The two #include cases differ in where the '#' stands. At the start of a line, even after
    // spaces, it opens a preprocessor line, and a backslash carries that line on, so the lone 1
    // after #define X belongs to it. After the word x it opens none, and the text is no table.
    const std::pair<std::string, bool> cases[] = {
        {"uint8_t font[128][8] = {", true},
        {"/* made by hand */ // and kept\r\nconst PROGMEM uint8_t font [", true},
        {"static uint8_t __code font[3]", true}, // the reader then refuses its shape
        {"uint8_t [128][8]", false},
        {"uint8_t font = 1;", false},
        {"const char font[128][8]", true},
        {"int font[3]", true}, // an array, which the reader refuses with its reason
        {"#include <stdint.h>\n  #define X \\\n  1\nuint8_t font[128][8]", true},
        {"x #include <stdint.h>\nuint8_t font[128][8]", false},
        {"STARTFONT 2.1\n", false},
        {"/* uint8_t font[", false},
        {"", false},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(fonttab::looksLikeTable(text), want) << text;
}

// count entries of {0}, each followed by a comma.
std::string emptyEntries(std::size_t count) {
    // Each entry takes one place in the table, so count is also the code of whatever is appended
    // next: emptyEntries(0x7e) fills 0x00 to 0x7d, and the entry after it is the one for 0x7e. The
    // comma after the last entry lets the caller go on with another entry directly.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "{0},";
    return text;
}

// One text that readTable must accept, with all that the test checks of the font it yields. The
// field what labels the case in a failure, as the text itself may be long or hold control bytes.
struct GoodCase {
    const char* what;
    std::string text;
    // Handed to tableNamed. It is filled in for the texts that hold more than one table of the
    // font shape, where the reader needs to be told which to take.
    std::string name;
    // The second size of the array, H. The test expects it as the ascent, with a descent of 0.
    std::int32_t height;
    // The map is compared whole, so a code left out of it states that the code has no glyph. A
    // blank glyph must be listed with its zeros.
    std::map<unsigned, std::vector<unsigned>> glyphs; // code: the table's values
};

// Both tables have a glyph at 0x01 but with different values, 0x1 in a and 0x2 in b, so reading
// the wrong one shows. The bad cases use the same text without a name, with an unknown name, and
// doubled so that a occurs twice. It must stay above both arrays: these strings are built at
// start-up in the order they are written.
const std::string twoTables = "uint8_t a[128][1] = {{0}, " + charComment(1) + " {0x1}};\n\n" +
                              "uint8_t b[128][1] = {{0}, /* x */ " + charComment(1) +
                              " {0x2}, };\n\n";

// An entry's place gives its code, so the empty entries must be counted exactly. In the case of
// escaped characters the entries 0x00 to 0x09 take ten places, 0x27 - 10 = 29 empty ones fill 0x0a
// to 0x26, and the next is 0x27; then 0x5e - 0x28 = 54 more lead up to 0x5e. An entry of zeros is
// a glyph if it has a Char comment and none if it has not.
const GoodCase goodCases[] = {
    {"fonttab's own table, with qualifiers; codes after the last entry have no glyph",
     "const PROGMEM uint8_t t[128][2] = {\n    /* ASCII code 0x0 */ {0},\n    " + charComment(1) +
         "\n\t{\n\t0x41,\n\t0x3e,\n    },\n    /* ASCII code 0x2 */ {0},\n    " + charComment(3) +
         "\n\t{\n\t0x0,\n\t0x7f,\n    },\n};\n\n",
     "",
     2,
     {{1, {0x41, 0x3e}}, {3, {0x00, 0x7f}}}},
    {"hexadecimal, decimal and octal, any spacing, CR LF, words around the type, sizes in hex",
     "static const uint8_t PROGMEM t [ 0x80 ] [ 3 ] =\r\n{ {0},\r\n" + charComment(1) +
         "{0X7F,127 , 0177}};\r\n",
     "",
     3,
     {{1, {0x7f, 0x7f, 0x7f}}}},
    {"a Char comment inside its entry, as a line comment, its code in decimal",
     "uint8_t t[128][1] = { {0}, { // Char '\x01',  ASCII code 1\n 0x41 } };",
     "",
     1,
     {{1, {0x41}}}},
    {"bit 7 is a pixel in column 7, for the fit to judge",
     "uint8_t t[128][1] = {{0}," + charComment(1) + "{0x80}};",
     "",
     1,
     {{1, {0x80}}}},
    {"empty entries in any spelling; a glyph of zeros is a blank glyph",
     "uint8_t t[128][2] = {{0x0, 00}, {}, " + charComment(2) + " {0, 0}};",
     "",
     2,
     {{2, {0, 0}}}},
    {"binary values, as hand-drawn headers write them",
     "uint8_t t[128][2] = {{0}, {0b0111110, 0B1}};",
     "",
     2,
     {{1, {0x3e, 1}}}},
    {"a short entry is zero-filled as C fills it, with a Char comment or without",
     "uint8_t t[128][3] = {{0}, " + charComment(1) + " {0x41}, " + charComment(2) +
         " {}, {0x10, 0x20}};",
     "",
     3,
     {{1, {0x41, 0, 0}}, {2, {0, 0, 0}}, {3, {0x10, 0x20, 0}}}},
    {"without Char comments an entry with set bits is the glyph of its place; other comments "
     "are free",
     "const unsigned char f[128][2] = {\n  {0x00, 0x00}, // U+0000 (nul)\n"
     "  {0x01, 0x02}, // U+0001\n  {0x00, 0x00},\n  {0xff, 0x80}  /* U+0003 */\n};\n",
     "",
     2,
     {{1, {0x01, 0x02}}, {3, {0xff, 0x80}}}},
    {"each byte type, section macros after the sizes, preprocessor lines around the table",
     "#ifndef F_H\n#define F_H \\\n  1\n#include <avr/pgmspace.h>\nstatic const signed char "
     "f[128][1] PROGMEM __attribute__((section(\".x\"))) = {{0}, {1}};\n#endif\n",
     "",
     1,
     {{1, {1}}}},
    {"the Char comment's character escaped or in caret notation",
     "int8_t f[128][1] = {{0}, /* Char '\\x01', ASCII code 0x1 */ {1}, /* Char '\\002', "
     "ASCII code 0x2 */ {2}, /* Char '^C', ASCII code 0x3 */ {3}, {0}, {0}, {0}, {0}, {0}, "
     "/* Char '\\t', ASCII code 0x9 */ {9}, " +
         emptyEntries(0x27 - 10) + " /* Char '\\'', ASCII code 0x27 */ {0x27}, " +
         emptyEntries(0x5e - 0x28) + " /* Char '^', ASCII code 0x5e */ {0x5e}};",
     "",
     1,
     {{1, {1}}, {2, {2}}, {3, {3}}, {9, {9}}, {0x27, {0x27}}, {0x5e, {0x5e}}}},
    {"the caret name of 0x7f, '^?', beside its octal escape in the comment of 0x7e",
     "uint8_t f[128][1] = {" + emptyEntries(0x7e) + " /* Char '\\176', ASCII code 0x7e */ {1}, " +
         "/* Char '^?', ASCII code 0x7f */ {2}};",
     "",
     1,
     {{0x7e, {1}}, {0x7f, {2}}}},
    {"--table picks the first table by its name", twoTables, "a", 1, {{1, {1}}}},
    {"--table picks the second table by its name", twoTables, "b", 1, {{1, {2}}}},
    {"sizes in binary and hexadecimal, as values are read",
     "uint8_t t[0b10000000][0b10] = {{0}, {1, 2}};",
     "",
     2,
     {{1, {1, 2}}}},
    {"other arrays are passed over: of other shapes and types, with strings, Char comments and "
     "a declaration of the table itself",
     "const uint8_t widths[128] = {7, /* Char 'A', ASCII code 0x41 */ 6};\n"
     "static const char *names[] = {\"};\", \"{\", '}', /* Char x */};\n"
     "extern const uint8_t t[128][2];\nconst uint16_t index[96 * 2] PROGMEM = {1, 2};\n"
     "const uint8_t t[128][2] = {{0}, {1, 2}};\nuint8_t h[2][3] = {{1, 2, 3}, {4, '}'}};\n",
     "",
     2,
     {{1, {1, 2}}}},
    {"--table passes over every other array, another font table among them, whatever it holds",
     "uint8_t a[128][1] = {{0}, {0x100}, [5] = {1}};\nuint8_t b[128][1] = {{0}, {2}};\n"
     "uint8_t c[4] = {1};",
     "b",
     1,
     {{1, {2}}}},
};

// Reads each text and rebuilds the glyph map from the font through tableGlyph and tableRows, so
// the comparison covers the way back from pixels to table values as well as the parsing.
TEST(ReadTable, ReadsEachGlyphThatACharCommentNames) {
    for (const GoodCase& c : goodCases) {
        // A new font and diagnostic for each case keep glyphs or a fault of one text from showing
        // up in the next.
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        // An assertion, not an expectation: the font of a failed read is not worth comparing. It
        // ends the whole test, so the cases after the first refused text do not run.
        ASSERT_TRUE(readWith(fonttab::readTable, c.text, font, failure, {}, tableNamed(c.name)))
            << c.what << ": " << failure.at << ": " << failure.text;
        EXPECT_EQ(font.ascent, c.height) << c.what;
        EXPECT_EQ(font.descent, 0) << c.what;
        std::map<unsigned, std::vector<unsigned>> got;
        // All codes of the table are asked for, not just the expected ones, so a glyph that the
        // reader makes where none belongs lands in got and fails the comparison.
        for (unsigned code = 0; code < fonttab::tableCodes; ++code)
            if (const fonttab::GlyphBitmap* g = fonttab::tableGlyph(font, code))
                got[code] = tableRows(*g);
        EXPECT_EQ(got, c.glyphs) << c.what;
    }
}

// Raw characters are the hard part here: a line feed splits its comment over two lines, a
// backslash stands right before the closing quote as if to escape it, and the quote stands between
// two others. Each entry's value is its own code, so a comment that ends too early or too late, or
// an entry out of place, shows as a wrong value or a failed read.
TEST(ReadTable, ReadsTheCommentsOfEveryCharacterThatEndsACommentOrEscapes) {
    // Every code from 0x01 to 0x7f, the quote, '*', '/' and '\' among them, with its comment.
    std::string text = "uint8_t t[128][1] = {\n/* ASCII code 0x0 */ {0},\n";
    // The loop starts at 1 because the entry for 0x00 is already written, and codes follow their
    // places from there. The values are decimal while the comments give the code in hexadecimal,
    // as with 65 beside 0x41.
    for (unsigned code = 1; code < fonttab::tableCodes; ++code)
        text += charComment(code) + "\n\t{\n\t" + std::to_string(code) + ",\n},\n";
    text += "};\n";
    fonttab::BitmapFont font;
    fonttab::Diagnostic failure;
    ASSERT_TRUE(readWith(fonttab::readTable, text, font, failure, {}, tableNamed("")))
        << failure.at << ": " << failure.text;
    for (unsigned code = 1; code < fonttab::tableCodes; ++code) {
        const fonttab::GlyphBitmap* g = fonttab::tableGlyph(font, code);
        // Must stop the test on a null pointer, since the next line dereferences g.
        ASSERT_TRUE(g) << code;
        EXPECT_EQ(tableRows(*g), std::vector<unsigned>{code}) << code;
    }
}

// One text that readTable must refuse, the table name asked for, and the exact message that
// results.
struct BadCase {
    std::string text;
    std::string name;
    // Written without the line feed that ends the formatted message; the test adds it. A fault at
    // one place carries its line, as in 'p: f:3:', while a fault in choosing among tables concerns
    // the whole input and has none.
    std::string message; // as formatted for the program p and the font f
};

const std::string head = "uint8_t t[128][2] = {\n{0},\n"; // the entry for 0x01 is on line 3

const BadCase badCases[] = {
    // Cut short, anywhere.
    {"const uint8_t", "", "p: f:1: the input ends inside a table's first line"},
    {"uint8_t t[128]", "", "p: f:1: the input ends inside the table t, before its '};'"},
    {head, "", "p: f:2: the input ends inside the table t, before its '};'"},
    {head + charComment(1) + "\n{1, 2}}", "",
     "p: f:4: the input ends inside the table t, before its '};'"},
    {head + "/* Char '\x01', ASC", "",
     "p: f:3: the input ends inside the comment of line 3, in the table t, before its '};'"},
    {"uint8_t t[128][1] = {};\n\n/* a note\n", "",
     "p: f:3: the input ends inside the comment of line 3"},
    // The shape.
    {"uint8_t t[64][8] = {};", "",
     "p: f:1: the table is t[64][8], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t t[128][0] = {};", "",
     "p: f:1: the table is t[128][0], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t t[128][256] = {};", "",
     "p: f:1: the table is t[128][256], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t\nt[128] = {};", "",
     "p: f:2: the table is t[128], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t t[128][8][2] = {};", "",
     "p: f:1: the table is t[128][8][2], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t t[][8] = {};", "", "p: f:1: expected a size after '[', not ']'"},
    {"static const uint16_t PROGMEM\nt[128][8] = {};", "",
     "p: f:1: the table t is an array of 'static const uint16_t PROGMEM', where a font table "
     "holds bytes: uint8_t, int8_t, char, signed char or unsigned char"},
    {"uint8_t t[128][1] = {{0},\n [0x41] = {1}};", "",
     "p: f:2: a designated initialiser ('[0x41] = {...}'), which this reader does not take: "
     "give each entry in its place"},
    {"uint8_t t[128][8] {};", "", "p: f:1: expected '=' after the table's size, not '{'"},
    {"uint8_t t[128][1] = {0, 1};", "",
     "p: f:1: expected an entry in braces or the table's '}', not '0'"},
    {"uint8_t t[128][1] = {{0}} x", "", "p: f:1: expected ';' after the table's '}', not 'x'"},
    {"uint8_t t[128][1] = {};\nint x;\n", "",
     "p: f:2: expected a table, 'uint8_t NAME[128][H] = {', not 'int x ;'"},
    {"uint8_t t[128][1] = {};\n\x01", "",
     "p: f:2: expected a table, 'uint8_t NAME[128][H] = {', not the byte 0x01"},
    {"uint8_t t[128][1] = {" + emptyEntries(128) + "\n{0}};", "",
     "p: f:2: a 129th entry, where the table has 128"},
    // Values: how many, how large, what they are.
    {head + "{0, 0,\n 0}};", "", "p: f:4: the entry for 0x01 ^A has more than 2 values"},
    {head + charComment(1) + "\n{0x41,\n0x100}};", "",
     "p: f:5: the value 0x100 in the entry for 0x01 ^A is above 0xff"},
    {head + charComment(1) + "\n{0x41, 99999999999999999999999}};", "",
     "p: f:4: the value 99999999999999999999999 in the entry for 0x01 ^A is above 0xff"},
    {head + charComment(1) + "\n{08, 0}};", "",
     "p: f:4: '08' in the entry for 0x01 ^A is no number in hexadecimal, octal, decimal or binary"},
    {head + charComment(1) + "\n{0b102, 0}};", "",
     "p: f:4: '0b102' in the entry for 0x01 ^A is no number in hexadecimal, octal, decimal or "
     "binary"},
    {head + charComment(1) + "\n{0x41u, 0}};", "",
     "p: f:4: '0x41u' in the entry for 0x01 ^A is no number in hexadecimal, octal, decimal or "
     "binary"},
    {head + charComment(1) + "\n{-1, 0}};", "",
     "p: f:4: expected a value or '}' in the entry for 0x01 ^A, not '-'"},
    {head + charComment(1) + "\n{1 2}};", "",
     "p: f:4: expected ',' or '}' after a value in the entry for 0x01 ^A, not '2'"},
    {head + charComment(1) + "\n{1, 2} {0}};", "",
     "p: f:4: expected ',' or '}' after an entry, not '{'"},
    // Char comments: their form, their code, their place.
    {head + "/* Char '\\x100', ASCII code 0x100 */ {1, 2}};", "",
     "p: f:3: a Char comment that does not read Char 'c', ASCII code 0xNN: 'Char '\\x100', "
     "ASCII code 0x100'"},
    {head + "/* Char '^a', ASCII code 0x1 */ {1, 2}};", "",
     "p: f:3: a Char comment that does not read Char 'c', ASCII code 0xNN: 'Char '^a', ASCII "
     "code 0x1'"},
    {head + "/* Char '\\x02', ASCII code 0x1 */ {1, 2}};", "",
     "p: f:3: a Char comment for 0x01 ^A that shows the character 0x02 ^B"},
    // An escape is a byte to 0xff, which may show no code of the table.
    {head + "/* Char '\\x80', ASCII code 0x1 */ {1, 2}};", "",
     "p: f:3: a Char comment for 0x01 ^A that shows the character 0x80"},
    {head + "/* Char '\\377', ASCII code 0x1 */ {1, 2}};", "",
     "p: f:3: a Char comment for 0x01 ^A that shows the character 0xff"},
    {head + charComment(2) + "\n{1, 2}};", "",
     "p: f:3: the Char comment for 0x02 ^B stands at the entry for 0x01 ^A"},
    {head + "/* Char 'A', ASCII code 0x42 */ {1, 2}};", "",
     "p: f:3: a Char comment for 0x42 'B' that shows the character 0x41 'A'"},
    {head + "/* Char '\x81', ASCII code 0x81 */ {1, 2}};", "",
     "p: f:3: a Char comment for the code 0x81, above 0x7f"},
    {head + "/* Char A, ASCII code 0x41 */ {1, 2}};", "",
     "p: f:3: a Char comment that does not read Char 'c', ASCII code 0xNN: 'Char A, ASCII code "
     "0x41'"},
    {head + "/* Char '\x01', ASCII code 0x1 or so */ {1, 2}};", "",
     "p: f:3: a Char comment that does not read Char 'c', ASCII code 0xNN: 'Char '\\x01', ASCII "
     "code "
     "0x1 or so'"},
    {head + charComment(1) + "\n" + charComment(1) + " {1, 2}};", "",
     "p: f:4: a second Char comment before one entry, after the one of line 3"},
    {head + charComment(1) + "\n{1, 2}, " + charComment(2) + "\n};", "",
     "p: f:4: the Char comment for 0x02 ^B has no entry after it"},
    // Several tables: which one.
    {twoTables, "", "p: f: the input holds 2 tables, a and b: --table NAME picks one"},
    {twoTables, "c", "p: f: no table named 'c': the input holds the tables a and b"},
    {twoTables + twoTables, "a", "p: f: 2 tables are named a, which --table cannot tell apart"},
    {head + "};", "u", "p: f: no table named 'u': the input holds the table t"},
    // Other arrays: the table among them, and why the one named is none.
    {"uint8_t a[128][1] = {{0}};\nuint8_t w[4] = {1};\nuint16_t b[0x80][1] = {{0}};", "",
     "p: f: the input holds 2 tables, a and b: --table NAME picks one"},
    {"uint8_t w[128] = {7};\nuint16_t t[128][8] = {};", "",
     "p: f:2: the table t is an array of 'uint16_t', where a font table holds bytes: uint8_t, "
     "int8_t, char, signed char or unsigned char"},
    {"uint8_t w[128] = {7};\nuint8_t t[128][0b100000000] = {};", "",
     "p: f:2: the table is t[128][0b100000000], where a font table is NAME[128][H] with H from 1 "
     "to 255"},
    {"extern const uint8_t t[128][8];\n", "",
     "p: f:1: expected '=' after the table's size, not ';'"},
    {"uint8_t w[N] = {7};\n", "", "p: f:1: expected a size after '[', not 'N'"},
    {"uint8_t w[2 * 4] = {7};\n", "", "p: f:1: expected ']' after the size, not '*'"},
    {"uint8_t w[2 = {7};\n", "", "p: f:1: expected ']' after the size, not '='"},
    {"uint8_t w[128] = {7};\nuint8_t t[128][1] = {{0}};", "w",
     "p: f:1: the table is w[128], where a font table is NAME[128][H] with H from 1 to 255"},
    {"uint8_t w[128] = {7};", "u",
     "p: f: no table named 'u': the input holds no table NAME[128][H]"},
    {"uint8_t w[3] = {\"}\", {1, 2};\n", "u",
     "p: f:1: the input ends inside the table w, before its '};'"},
};

// Compares the complete message, so wording, line number and quoting are all pinned; a change to
// any of them in the reader or in failureMessage needs the matching case changed too.
TEST(ReadTable, NamesTheLineAndReasonOfEachFault) {
    for (const BadCase& c : badCases) {
        fonttab::BitmapFont font;
        fonttab::Diagnostic failure;
        // An expectation is enough here, unlike in the test of good tables: the message is
        // compared either way, and the remaining cases still run after a mismatch.
        EXPECT_FALSE(readWith(fonttab::readTable, c.text, font, failure, {}, tableNamed(c.name)))
            << c.text;
        EXPECT_EQ(fonttab::failureMessage("p", "f", failure), c.message + "\n") << c.text;
    }
}

} // namespace
