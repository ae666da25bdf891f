#include "table_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "description_writer.h"
#include "import_text.h"
#include "row_bits.h"
#include "table_codes.h"
#include "table_text.h"

namespace fonttab {

namespace {

enum class Kind { end, word, number, literal, punct, comment, unclosed, other };

struct Token {
    Kind kind = Kind::end;
    std::string_view text; // a comment's without its delimiters
    std::uint64_t line = 0;

    bool is(char punct) const {
        return kind == Kind::punct && text[0] == punct;
    }
    bool isOther(char c) const {
        return kind == Kind::other && text[0] == c;
    }
};

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The C tokens that a font table is made of, and its comments, one at a time. A number is
// any run of word characters that begins with a digit, to be read or refused as a whole.
struct Lexer {
    std::string_view text;
    std::size_t at = 0;
    std::uint64_t line = 1;

    Token next();

    // Whether only blanks stand between the start of the current line and at.
    bool atLineStart() const {
        std::size_t i = at;
        while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t'))
            --i;
        return i == 0 || text[i - 1] == '\n';
    }

    // The last line of the text, where a cut table ends: a final line feed ends that line and
    // begins no other.
    std::uint64_t lastLine() const {
        return line > 1 && !text.empty() && text.back() == '\n' ? line - 1 : line;
    }
};

Token Lexer::next() {
    for (; at < text.size() && isSpace(text[at]); ++at)
        line += text[at] == '\n';
    Token t;
    t.line = line;
    if (at == text.size())
        return t;
    std::size_t start = at;
    std::string_view rest = text.substr(at);
    if (rest[0] == '#' && atLineStart()) {
        // A preprocessor line, such as a header's guard or its #include, with its
        // continuations; the reader passes it over as it does a comment.
        std::size_t end = rest.find('\n');
        for (; end != std::string_view::npos; end = rest.find('\n', end + 1)) {
            std::string_view body = rest.substr(0, end);
            if (body.back() == '\r')
                body.remove_suffix(1);
            if (body.back() != '\\')
                break;
            ++line;
        }
        end = std::min(end, rest.size());
        t.kind = Kind::comment;
        t.text = rest.substr(0, end);
        at += end;
        return t;
    }
    if (rest.substr(0, 2) == "/*") {
        std::size_t close = rest.find("*/", 2);
        if (close == std::string_view::npos) {
            t.kind = Kind::unclosed;
            line += static_cast<std::uint64_t>(std::count(rest.begin(), rest.end(), '\n'));
            at = text.size();
            return t;
        }
        t.kind = Kind::comment;
        t.text = rest.substr(2, close - 2);
        line += static_cast<std::uint64_t>(std::count(t.text.begin(), t.text.end(), '\n'));
        at += close + 2;
        return t;
    }
    if (rest.substr(0, 2) == "//") {
        std::size_t end = std::min(rest.find('\n'), rest.size());
        t.kind = Kind::comment;
        t.text = rest.substr(2, end - 2);
        at += end;
        return t;
    }
    if (rest[0] == '"' || rest[0] == '\'') {
        // A string or character literal, which an array that is passed over may hold, with
        // any brace or semicolon inside it. One that its line does not close is a lone quote.
        for (std::size_t i = 1; i < rest.size() && rest[i] != '\n'; ++i) {
            if (rest[i] == '\\') {
                if (i + 1 < rest.size() && rest[i + 1] == '\n')
                    break;
                ++i;
            } else if (rest[i] == rest[0]) {
                t.kind = Kind::literal;
                t.text = rest.substr(0, i + 1);
                at += i + 1;
                return t;
            }
        }
    }
    if (isWordChar(rest[0])) {
        while (at < text.size() && isWordChar(text[at]))
            ++at;
        t.kind = rest[0] >= '0' && rest[0] <= '9' ? Kind::number : Kind::word;
        t.text = text.substr(start, at - start);
        return t;
    }
    t.kind = std::string_view("[]{}=,;").find(rest[0]) != std::string_view::npos ? Kind::punct
                                                                                 : Kind::other;
    t.text = rest.substr(0, 1);
    ++at;
    return t;
}

// The value of a C integer constant without a suffix as cNumber reads it, or in binary
// (0b, as C23 and C++14 write it and hand-drawn font headers often do).
std::optional<std::uint64_t> integerValue(std::string_view text) {
    if (text.size() <= 2 || text[0] != '0' || (text[1] != 'b' && text[1] != 'B'))
        return cNumber(text);
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data() + 2, end, value, 2);
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return UINT64_MAX;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// Whether word names a byte type, or the last word of one (signed char, unsigned char).
bool isByteType(std::string_view word) {
    return word == tableText::byteType || word == "int8_t" || word == "char";
}

// Puts the glyph of code into font, its rows at the top of a cell of height rows: its index,
// or nothing when font does not take it.
std::optional<std::size_t> storeGlyph(FontBuilder& font, unsigned code, std::size_t height,
                                      const std::vector<std::uint8_t>& rows) {
    GlyphBitmap glyph;
    glyph.width = 8;
    glyph.height = static_cast<std::int32_t>(rows.size());
    glyph.yOffset = static_cast<std::int32_t>(height - rows.size());
    for (std::uint8_t value : rows)
        glyph.bits.push_back(bitmapByte(value));
    // A table's codes are ASCII, and so each is its glyph's code point too.
    return font.add({code, std::move(glyph), std::nullopt}, code, code);
}

// The code of the character literal at the start of s, which loses it: a quote, then the
// byte itself (as fonttab writes it, a quote or a backslash included), a C escape ('\x01',
// '\001', '\n', '\\'), or a control in caret notation ('^A', '^?'), then a quote.
std::optional<unsigned> characterLiteral(std::string_view& s) {
    if (s.size() < 3 || s[0] != '\'')
        return std::nullopt;
    // The byte itself, where the quote that closes it is followed by the comma of the comment.
    if (s[2] == '\'' && (s.size() == 3 || s[3] == ',' || isSpace(s[3]))) {
        auto code = static_cast<unsigned char>(s[1]);
        s.remove_prefix(3);
        return code;
    }
    std::size_t close = s.find('\'', s[1] == '\\' ? 3 : 2);
    if (close == std::string_view::npos)
        return std::nullopt;
    std::string_view body = s.substr(1, close - 1);
    std::optional<unsigned> code;
    auto number = [](std::string_view digits, int base) -> std::optional<unsigned> {
        unsigned value = 0;
        const char* end = digits.data() + digits.size();
        auto [stop, error] = std::from_chars(digits.data(), end, value, base);
        if (digits.empty() || stop != end || error != std::errc() || value > 0xff)
            return std::nullopt;
        return value;
    };
    static constexpr std::string_view simple = "\\'\"?abfnrtv";
    static constexpr std::string_view simpleCodes = "\\'\"?\a\b\f\n\r\t\v";
    if (body.size() == 2 && body[0] == '^')
        code = caretCode(body[1]);
    else if (body.size() > 2 && body.substr(0, 2) == "\\x")
        code = number(body.substr(2), 16);
    else if (body.size() >= 2 && body.size() <= 4 && body[0] == '\\' && body[1] >= '0' &&
             body[1] <= '7')
        code = number(body.substr(1), 8);
    else if (body.size() == 2 && body[0] == '\\' && simple.find(body[1]) != std::string_view::npos)
        code = static_cast<unsigned char>(simpleCodes[simple.find(body[1])]);
    if (code)
        s.remove_prefix(close + 1);
    return code;
}

// A Char comment read, whose entry is still to come.
struct CharComment {
    unsigned code = 0;
    std::uint64_t line = 0;
};

// The first line of an array, up to its last ']': the words before its sizes, its name the
// last of them, and the tokens between each '[' and its ']', with that ']'.
struct ArrayHead {
    std::vector<std::string_view> words;
    std::uint64_t firstLine = 0, nameLine = 0;
    struct Size {
        std::vector<Token> tokens;
        Token close;
    };
    std::vector<Size> sizes;

    std::string_view name() const {
        return words.back();
    }
};

// The glyph of the entry last read, which waits to be stored until the next entry or the
// table's end tells whether the table ends inside it.
struct HeldGlyph {
    unsigned code = 0;
    std::vector<std::uint8_t> rows;
    bool named = false; // by a Char comment
};

// Reads tables token by token, comments aside: a Char comment waits for the entry that ends
// next, the one that it stands before or inside.
struct Parser {
    Parser(std::string_view text, Diagnostic& d) : lex{text}, failure(d) {}
    Lexer lex;
    Diagnostic& failure;
    Token token;           // the current token, never a comment
    std::string_view name; // of the array being read, once known
    bool closed = false;   // whether that array has had its ';'
    bool passing = false;  // whether the array is passed over, its comments unread
    std::optional<CharComment> pending;
    std::optional<HeldGlyph> held;

    bool fail(std::uint64_t line, std::string text) {
        failure = atLine(line, std::move(text));
        return false;
    }
    bool advance();
    bool charComment(const Token& comment);
    bool expected(const std::string& what);
    bool cutShort(std::uint64_t commentLine);
    bool head(ArrayHead& array);
    bool table(std::size_t height, FontBuilder& font);
    bool passOver();
    bool skipAttributes();
    bool entry(unsigned code, std::size_t height, FontBuilder& font);
    void store(std::size_t height, bool last, FontBuilder& font);
};

// Moves to the next token that is no comment, taking in the Char comments on the way.
bool Parser::advance() {
    for (;;) {
        token = lex.next();
        if (token.kind == Kind::unclosed)
            return cutShort(token.line);
        if (token.kind != Kind::comment)
            return true;
        if (!charComment(token))
            return false;
    }
}

// A comment that begins with the word Char reads "Char 'c', ASCII code 0xNN", as fonttab
// writes it, but for its spacing and the base of its number; any other comment is free.
bool Parser::charComment(const Token& comment) {
    using tableText::charWord, tableText::codeWords;
    std::string_view s = trimmed(comment.text, isSpace);
    if (passing || s.substr(0, charWord.size()) != charWord || s.size() == charWord.size() ||
        !isSpace(s[charWord.size()]))
        return true;
    auto malformed = [&] {
        return fail(comment.line, "a Char comment that does not read Char 'c', ASCII code 0xNN: " +
                                      excerpt(trimmed(comment.text, isSpace)));
    };
    s = trimmed(s.substr(charWord.size()), isSpace);
    std::optional<unsigned> shown = characterLiteral(s);
    if (!shown || s.empty() || s[0] != ',')
        return malformed();
    s = trimmed(s.substr(1), isSpace);
    if (s.substr(0, codeWords.size()) != codeWords || s.size() == codeWords.size() ||
        !isSpace(s[codeWords.size()]))
        return malformed();
    s = trimmed(s.substr(codeWords.size()), isSpace);
    std::optional<std::uint64_t> code = cNumber(s);
    if (!code)
        return malformed();
    if (*code >= tableCodes)
        return fail(comment.line, "a Char comment for the code " + cutWord(s) + ", above 0x7f");
    if (*code != *shown)
        return fail(comment.line, "a Char comment for " + codeName(static_cast<unsigned>(*code)) +
                                      " that shows the character " + codeName(*shown));
    if (pending)
        return fail(comment.line, "a second Char comment before one entry, after the one of line " +
                                      std::to_string(pending->line));
    pending = CharComment{static_cast<unsigned>(*code), comment.line};
    return true;
}

// Fails at the end of the input, inside a table, or inside a comment begun on commentLine
// (when not 0).
bool Parser::cutShort(std::uint64_t commentLine) {
    std::string text = "the input ends inside ";
    if (commentLine != 0)
        text += "the comment of line " + std::to_string(commentLine) + (closed ? "" : ", in ");
    if (name.empty())
        text += "a table's first line";
    else if (!closed)
        text += "the table " + cutWord(name) + ", before its '};'";
    return fail(lex.lastLine(), text);
}

// A token as a message names it: a stray byte by its code, else its text, quoted.
std::string tokenText(const Token& t) {
    if (t.kind == Kind::other && (static_cast<unsigned char>(t.text[0]) < 0x20 ||
                                  static_cast<unsigned char>(t.text[0]) >= 0x7f))
        return "the byte " + codeHex(static_cast<unsigned char>(t.text[0]));
    return excerpt(t.text);
}

// Fails on the current token, which is not what the table needs there.
bool Parser::expected(const std::string& what) {
    if (token.kind == Kind::end)
        return cutShort(0);
    return fail(token.line, "expected " + what + ", not " + tokenText(token));
}

// Reads the first line of an array, from its first word to the token after its last ']'.
// Fails when what stands there is no array, but not when the array is no font table.
bool Parser::head(ArrayHead& array) {
    name = {};
    closed = false;
    pending.reset();
    array.firstLine = array.nameLine = token.line;
    while (token.kind == Kind::word || token.isOther('*')) {
        array.words.push_back(token.text);
        array.nameLine = token.line;
        if (!advance())
            return false;
    }
    const std::vector<std::string_view>& words = array.words;
    if (words.size() < 2 || !token.is('[') || words.back() == "*" || isByteType(words.back())) {
        std::string found;
        for (std::string_view word : words)
            found += std::string(found.empty() ? "" : " ") + std::string(word);
        if (words.empty() || token.kind == Kind::end)
            return expected("a table, 'uint8_t NAME[128][H] = {'");
        return fail(array.firstLine, "expected a table, 'uint8_t NAME[128][H] = {', not " +
                                         excerpt(found + " " + std::string(token.text)));
    }
    name = array.name();
    while (token.is('[')) {
        ArrayHead::Size& size = array.sizes.emplace_back();
        if (!advance())
            return false;
        // The tokens up to the ']' that closes this '[': what no size can hold ends the line.
        for (int depth = 0; !token.is(']') || depth > 0;) {
            if (token.kind == Kind::punct && !token.is('[') && !token.is(']'))
                return expected(size.tokens.empty() ? "a size after '['" : "']' after the size");
            if (token.kind == Kind::end)
                return cutShort(0);
            depth += token.is('[') - token.is(']');
            size.tokens.push_back(token);
            if (!advance())
                return false;
        }
        size.close = token;
        if (!advance())
            return false;
    }
    if (token.kind == Kind::end)
        return cutShort(0);
    return true;
}

// The value of a size that is one number, or nothing.
std::optional<std::uint64_t> sizeValue(const ArrayHead::Size& size) {
    if (size.tokens.size() != 1 || size.tokens[0].kind != Kind::number)
        return std::nullopt;
    return integerValue(size.tokens[0].text);
}

// Whether array is of the shape NAME[128][H], whatever its type and H.
bool tableShaped(const ArrayHead& array) {
    return array.sizes.size() == 2 && sizeValue(array.sizes[0]) == 128u &&
           sizeValue(array.sizes[1]);
}

// Why array is no font table: not an array of bytes, a size that is no number, or not of
// the shape NAME[128][H] with H from 1 to 255. Nothing for a font table.
std::optional<Diagnostic> whyNoTable(const ArrayHead& array) {
    const std::vector<std::string_view>& words = array.words;
    bool pointer = std::find(words.begin(), words.end(), "*") != words.end();
    if (pointer || std::none_of(words.begin(), words.end() - 1, isByteType)) {
        std::string type;
        for (auto word = words.begin(); word + 1 != words.end(); ++word)
            type += std::string(type.empty() ? "" : " ") + std::string(*word);
        return atLine(array.firstLine,
                      "the table " + cutWord(array.name()) + " is an array of " + excerpt(type) +
                          ", where a font table holds bytes: uint8_t, int8_t, char, "
                          "signed char or unsigned char");
    }
    std::string shape(array.name());
    for (const ArrayHead::Size& size : array.sizes) {
        if (size.tokens.empty())
            return atLine(size.close.line, "expected a size after '[', not ']'");
        if (size.tokens[0].kind != Kind::number)
            return atLine(size.tokens[0].line,
                          "expected a size after '[', not " + tokenText(size.tokens[0]));
        if (size.tokens.size() > 1)
            return atLine(size.tokens[1].line,
                          "expected ']' after the size, not " + tokenText(size.tokens[1]));
        shape += "[" + std::string(size.tokens[0].text) + "]";
    }
    std::optional<std::uint64_t> height =
        array.sizes.size() == 2 ? sizeValue(array.sizes[1]) : std::nullopt;
    if (!tableShaped(array) || *height < 1 || *height > std::uint64_t{maxFontHeight})
        return atLine(array.nameLine, "the table is " + cutWord(shape) +
                                          ", where a font table is NAME[128][H] with H from 1 to " +
                                          std::to_string(maxFontHeight));
    return std::nullopt;
}

// Reads the rest of a font table of height rows whose head and attributes are read, from its
// '=' to the token after its ';', into font.
bool Parser::table(std::size_t height, FontBuilder& font) {
    font.setHeight(static_cast<std::int64_t>(height), 0);
    held.reset();
    if (!token.is('='))
        return expected("'=' after the table's size");
    if (!advance())
        return false;
    if (!token.is('{'))
        return expected("'{' after '='");
    if (!advance())
        return false;

    unsigned code = 0;
    while (!token.is('}')) {
        if (token.is('['))
            return fail(token.line, "a designated initialiser ('[0x41] = {...}'), which this "
                                    "reader does not take: give each entry in its place");
        if (!token.is('{'))
            return expected("an entry in braces or the table's '}'");
        if (code == tableCodes)
            return fail(token.line, "a 129th entry, where the table has 128");
        if (!entry(code, height, font))
            return false;
        ++code;
        if (token.is(',')) {
            if (!advance())
                return false;
        } else if (!token.is('}')) {
            return expected("',' or '}' after an entry");
        }
    }
    if (pending)
        return fail(pending->line,
                    "the Char comment for " + codeName(pending->code) + " has no entry after it");
    store(height, true, font);
    if (!advance())
        return false;
    if (!token.is(';'))
        return expected("';' after the table's '}'");
    closed = true;
    return advance();
}

// Passes over the rest of an array that is not read, up to the token after the ';' that ends
// it, its braces, parentheses and brackets balanced.
bool Parser::passOver() {
    passing = true;
    for (int depth = 0; !token.is(';') || depth > 0;) {
        if (token.kind == Kind::end)
            return cutShort(0);
        depth += token.is('{') + token.isOther('(') + token.is('[') - token.is('}') -
                 token.isOther(')') - token.is(']');
        if (!advance())
            return false;
    }
    passing = false;
    closed = true;
    return advance();
}

// Passes over what may stand between a table's sizes and its '=': words, such as a section
// macro (PROGMEM), and the parenthesised arguments of one (__attribute__((section(".x")))).
bool Parser::skipAttributes() {
    int depth = 0;
    while (token.kind == Kind::word || token.isOther('(') ||
           (depth > 0 && !token.is(';') && token.kind != Kind::end)) {
        depth += token.isOther('(') - token.isOther(')');
        if (!advance())
            return false;
    }
    return true;
}

// Reads the entry of code, from its '{' to the token after its '}': the glyph of code, of
// height rows with the values that it lacks zero as C fills them, when a Char comment names
// it or it has a set bit; else an empty entry, whose values are all zero.
bool Parser::entry(unsigned code, std::size_t height, FontBuilder& font) {
    std::string which = "the entry for " + codeName(code);
    std::vector<std::uint8_t> rows;
    bool ink = false;
    if (!advance())
        return false;
    while (!token.is('}')) {
        if (token.kind != Kind::number)
            return expected("a value or '}' in " + which);
        std::optional<std::uint64_t> value = integerValue(token.text);
        if (!value)
            return fail(token.line, excerpt(token.text) + " in " + which +
                                        " is no number in hexadecimal, octal, decimal or binary");
        if (*value > 0xff)
            return fail(token.line,
                        "the value " + cutWord(token.text) + " in " + which + " is above 0xff");
        if (rows.size() == height)
            return fail(token.line, which + " has more than " + std::to_string(height) +
                                        (height == 1 ? " value" : " values"));
        rows.push_back(static_cast<std::uint8_t>(*value));
        ink = ink || *value != 0;
        if (!advance())
            return false;
        if (token.is(',')) {
            if (!advance())
                return false;
        } else if (!token.is('}')) {
            return expected("',' or '}' after a value in " + which);
        }
    }
    if (pending && pending->code != code)
        return fail(pending->line,
                    "the Char comment for " + codeName(pending->code) + " stands at " + which);
    store(height, false, font);
    if (pending || ink)
        held = HeldGlyph{code, std::move(rows), pending.has_value()};
    pending.reset();
    return advance();
}

// Stores the glyph held, if any, into font: with the values that it lacks zero, as C fills
// them, or cut short after the values it has where it is the table's last entry and has its
// Char comment, as fonttab writes the glyph block that a description's end cuts short.
void Parser::store(std::size_t height, bool last, FontBuilder& font) {
    if (!held)
        return;
    bool cut = last && held->named && held->rows.size() < height;
    if (!cut)
        held->rows.resize(height);
    std::optional<std::size_t> index = storeGlyph(font, held->code, height, held->rows);
    if (cut && index)
        font.endsInside(*index);
    held.reset();
}

} // namespace

bool looksLikeTable(std::string_view text) {
    Lexer lex{text};
    Token t = lex.next();
    while (t.kind == Kind::comment)
        t = lex.next();
    std::size_t words = 0;
    for (; t.kind == Kind::word; t = lex.next())
        ++words;
    return words >= 2 && t.is('[');
}

bool readTable(std::string_view text, const ImportOptions& options, FontBuilder& font,
               Diagnostic& failure) {
    const std::string& name = options.table;
    Parser p(text, failure);
    if (!p.advance())
        return false;
    // The arrays of the shape NAME[128][H]; why the first array and the first of that shape
    // are no font tables, where they are not; how many arrays --table names, and how many
    // tables were read.
    std::vector<std::string> tables;
    std::optional<Diagnostic> firstWhy, shapedWhy;
    std::size_t matches = 0, read = 0;
    do {
        ArrayHead array;
        if (!p.head(array))
            return false;
        if (!p.skipAttributes())
            return false;
        // A declaration without its values, as a header may give before the table itself,
        // is no table.
        bool defined = !p.token.is(';');
        std::optional<Diagnostic> why = whyNoTable(array);
        if (!defined && !why)
            why = atLine(p.token.line, "expected '=' after the table's size, not ';'");
        bool shaped = defined && tableShaped(array);
        bool named = defined && !name.empty() && array.name() == name;
        matches += named;
        if (shaped)
            tables.push_back(cutWord(array.name()));
        // With --table, every array but the one it names is passed over; without it, every
        // array but the font tables, of which the input is to hold one.
        if (named && why) {
            failure = *why;
            return false;
        }
        if (name.empty() ? !shaped || why : !named) {
            firstWhy = firstWhy ? firstWhy : why;
            shapedWhy = shapedWhy || !shaped ? shapedWhy : why;
            if (!p.passOver())
                return false;
            continue;
        }
        FontBuilder one = font.emptyCopy();
        if (!p.table(static_cast<std::size_t>(*sizeValue(array.sizes[1])), one))
            return false;
        if (++read == 1)
            font = std::move(one);
    } while (p.token.kind != Kind::end);

    if (name.empty() && tables.size() == 1 && shapedWhy)
        failure = *shapedWhy;
    else if (name.empty() && tables.empty())
        failure = *firstWhy;
    else if (name.empty() && tables.size() > 1)
        failure = aboutFile("the input holds " + std::to_string(tables.size()) + " tables, " +
                            joined(tables, 8) + ": --table NAME picks one");
    else if (!name.empty() && matches == 0)
        failure = aboutFile("no table named " + excerpt(name) + ": the input holds " +
                            (tables.empty()       ? "no table NAME[128][H]"
                             : tables.size() == 1 ? "the table " + tables[0]
                                                  : "the tables " + joined(tables, 8)));
    else if (matches > 1)
        failure = aboutFile(std::to_string(matches) + " tables are named " + cutWord(name) +
                            ", which --table cannot tell apart");
    else
        return true;
    return false;
}

} // namespace fonttab
