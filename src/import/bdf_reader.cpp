/*
 * Turns the text of a BDF font into calls on a FontBuilder, one line at a time, in a single pass.
 * readBdf splits the text into lines and hands each to the Reader method for the current Section;
 * those methods check it, move the section on and keep what later lines need. The height, the
 * source and the character set are settled at CHARS, so properties count only before it, and each
 * glyph is added at its ENDCHAR. A false result from any step ends the reading with its message in
 * the Diagnostic, and the builder may by then have been given the height and some glyphs.
 */
#include "bdf_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "charset.h"
#include "import_text.h"

namespace fonttab {

namespace {

// The first word of rest, which loses it and the blanks before it.
std::string_view nextWord(std::string_view& rest) {
    // When only blanks are left, the word comes back empty and rest is used up; callers take the
    // empty word as the end of the line. The word is a view into the caller's text, not a copy.
    std::size_t start = 0;
    while (start < rest.size() && isBlank(rest[start]))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && !isBlank(rest[end]))
        ++end;
    std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

// The words of args read as decimal 32-bit integers into values, at most capacity of them:
// how many there were, or nothing when a word is not such an integer or there are more.
std::optional<std::size_t> readIntegers(std::string_view args, std::int32_t* values,
                                        std::size_t capacity) {
    std::size_t count = 0;
    for (std::string_view word = nextWord(args); !word.empty(); word = nextWord(args)) {
        // Tested before the write below, so a fifth word for a capacity of 4 gives nothing instead
        // of running past the array.
        if (count == capacity)
            return std::nullopt;
        const char* end = word.data() + word.size();
        auto [stop, error] = std::from_chars(word.data(), end, values[count]);
        // The whole word must be the number: "12x" stops early and is refused, as are a value
        // beyond 32 bits and a leading plus, which from_chars does not take. Values read before
        // the bad word have already been stored.
        if (error != std::errc() || stop != end)
            return std::nullopt;
        ++count;
    }
    return count;
}

// Where the reader is: the parts of a BDF font follow each other in this order.
enum class Section { header, properties, glyphs, glyph, bitmap, done };

// One glyph as it is read, from its STARTCHAR to its ENDCHAR.
struct GlyphState {
    std::string name;
    std::uint64_t line = 0; // of its STARTCHAR
    bool haveEncoding = false;
    // The code from ENCODING: "65" gives 65, "-1 300" gives 300, and "-1" alone gives none, so
    // that the glyph's rows are checked but not kept.
    std::optional<std::int64_t> code;
    bool standard = false; // the code is in the font's character set, not "-1 n"
    bool haveBbx = false;
    GlyphBitmap bitmap;
    // Compared with the bitmap's height to tell whether the next line must be a row or ENDCHAR.
    std::int64_t rowsRead = 0;

    std::string label() const {
        return "glyph " + excerpt(name) + " (line " + std::to_string(line) + ")";
    }
};

// The font as it is read: where the reader is, the font's box and properties, from which
// the height and the character set come, the count of glyphs and the code points given so
// far; each glyph's own state starts anew at its STARTCHAR.
struct Reader {
    Reader(FontBuilder& f, Diagnostic& d, std::size_t size) : font(f), failure(d), textSize(size) {}
    FontBuilder& font;
    Diagnostic& failure;
    std::size_t textSize;
    // Counted from 1 and raised before a line is handled, so that fail names the line at hand.
    std::uint64_t lineNum = 0;
    Section section = Section::header;

    bool haveBox = false;
    // Width, height, x offset and y offset, in the order of the FONTBOUNDINGBOX line.
    std::int32_t box[4] = {};
    std::uint64_t boxLine = 0;
    std::optional<std::int32_t> ascent, descent;
    // Kept because the height is judged only at CHARS, while a message about it should name the
    // line that gave it; metricsLine is that of the later of the two metrics.
    std::uint64_t propertiesLine = 0, metricsLine = 0;
    std::string registry, encoding;
    Charset charset;
    std::optional<std::string> copyright, notice;
    std::optional<unsigned> pixelSize;

    std::int64_t charsClaimed = 0;
    std::uint64_t charsLine = 0;
    std::int64_t glyphsRead = 0;

    GlyphState glyph;

    bool fail(std::string text) {
        return failAt(lineNum, std::move(text));
    }
    // Always returns false, so that a handler can report and stop in one return statement.
    bool failAt(std::uint64_t line, std::string text) {
        failure = atLine(line, std::move(text));
        return false;
    }

    bool header(std::string_view keyword, std::string_view args);
    bool properties(std::string_view keyword, std::string_view args);
    bool glyphs(std::string_view keyword, std::string_view args);
    bool glyphHeader(std::string_view keyword, std::string_view args);
    bool bitmapRow(std::string_view line);
    bool fontHeight();
    bool end();
};

bool Reader::header(std::string_view keyword, std::string_view args) {
    if (keyword == "STARTFONT") {
        if (lineNum != 1)
            return fail("a second STARTFONT");
    } else if (keyword == "FONTBOUNDINGBOX") {
        // An empty optional equals no number, so this one test refuses both malformed words and
        // too few of them.
        if (readIntegers(args, box, 4) != 4u)
            return fail("FONTBOUNDINGBOX wants 4 integers (width, height, x and y offset), not " +
                        excerpt(trimmed(args, isBlank)));
        if (box[0] < 0 || box[1] < 0)
            return fail("FONTBOUNDINGBOX has a negative size: " + excerpt(trimmed(args, isBlank)));
        haveBox = true;
        boxLine = lineNum;
    } else if (keyword == "STARTPROPERTIES") {
        // The count that follows STARTPROPERTIES is not read; the block runs until ENDPROPERTIES,
        // which leads back to the header.
        section = Section::properties;
        propertiesLine = lineNum;
    } else if (keyword == "CHARS") {
        std::int32_t n = 0;
        if (readIntegers(args, &n, 1) != 1u)
            return fail("CHARS wants 1 integer, not " + excerpt(trimmed(args, isBlank)));
        if (n < 0)
            return fail("CHARS " + std::to_string(n) + " is negative");
        charsClaimed = n;
        charsLine = lineNum;
        section = Section::glyphs;
        // The registry and encoding are final here, since nothing leads back to the properties
        // after CHARS.
        charset = charsetNamed(registry, encoding);
        FontSource source{pixelSize, {}};
        for (const std::optional<std::string>& text : {copyright, notice})
            if (text)
                source.notices.push_back(*text);
        font.setSource(std::move(source));
        // Room for every glyph at once, where every one may be kept, not twice over as a
        // vector grows: as many as CHARS says, as the text can hold and as the table codes
        // and code points can take.
        constexpr std::size_t shortestGlyph =
            sizeof "STARTCHAR\nENCODING 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR";
        // The claim alone must not decide how much is reserved. The shortest glyph takes 48 bytes,
        // its last newline counted through the literal's terminating zero, so a text of 4800 bytes
        // that claims 1000000 glyphs gets room for 100.
        std::size_t room = std::min({static_cast<std::size_t>(n), textSize / shortestGlyph,
                                     std::size_t{codePointLimit} + tableCodes});
        if (font.wanted().all)
            font.reserve(room, charset.unicode ? room : std::min<std::size_t>(room, 256));
        return fontHeight();
    } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
        return fail(std::string(keyword) + " before CHARS");
    }
    return true; // FONT, SIZE, COMMENT and the like do not shape the glyphs
}

bool Reader::properties(std::string_view keyword, std::string_view args) {
    if (keyword == "ENDPROPERTIES") {
        section = Section::header;
    } else if (keyword == "FONT_ASCENT" || keyword == "FONT_DESCENT") {
        std::int32_t value = 0;
        if (readIntegers(args, &value, 1) != 1u)
            return fail(std::string(keyword) + " wants 1 integer, not " +
                        excerpt(trimmed(args, isBlank)));
        (keyword == "FONT_ASCENT" ? ascent : descent) = value;
        metricsLine = lineNum;
    } else if (keyword == "CHARSET_REGISTRY") {
        registry = bdfPropertyString(args);
    } else if (keyword == "CHARSET_ENCODING") {
        encoding = bdfPropertyString(args);
    } else if (keyword == "COPYRIGHT" || keyword == "NOTICE") {
        (keyword == "COPYRIGHT" ? copyright : notice) = bdfPropertyString(args);
    } else if (keyword == "PIXEL_SIZE") {
        // The size that the height line names, which nothing else depends on: a value that
        // is no size is passed over.
        std::int32_t value = 0;
        // Cleared first, so that a later PIXEL_SIZE that is no size also drops an earlier good
        // one.
        pixelSize.reset();
        if (readIntegers(args, &value, 1) == 1u && value > 0)
            pixelSize = static_cast<unsigned>(value);
    } else if (keyword == "CHARS" || keyword == "STARTCHAR" || keyword == "ENDFONT") {
        return fail(std::string(keyword) + " inside the properties of line " +
                    std::to_string(propertiesLine) + ", which have no ENDPROPERTIES");
    }
    return true;
}

// Takes the height from the properties, else from the font's box.
bool Reader::fontHeight() {
    // 64 bits wide, so that sums and negations of 32-bit values from the font cannot overflow
    // before setHeight judges them.
    std::int64_t up = 0, down = 0;
    std::string source;
    std::uint64_t sourceLine = 0;
    // Both properties are needed; with only one of them the box decides.
    if (ascent && descent) {
        up = *ascent;
        down = *descent;
        source = "FONT_ASCENT " + std::to_string(up) + " + FONT_DESCENT " + std::to_string(down);
        sourceLine = metricsLine;
    } else if (haveBox) {
        // The box reaches from its y offset up by its height: a box of "8 16 0 -4" gives 12 rows
        // above the baseline and 4 below, 16 in all.
        up = std::int64_t{box[1]} + box[3];
        down = -std::int64_t{box[3]};
        source = "FONTBOUNDINGBOX height " + std::to_string(box[1]);
        sourceLine = boxLine;
    } else {
        return fail("no FONT_ASCENT and FONT_DESCENT, nor a FONTBOUNDINGBOX, to give the height");
    }
    if (!font.setHeight(up, down))
        return failAt(sourceLine, "a height of " + std::to_string(up + down) + " rows (" + source +
                                      "): " + heightLimitText());
    return true;
}

bool Reader::glyphs(std::string_view keyword, std::string_view args) {
    if (keyword == "STARTCHAR") {
        // Refused at the first glyph too many, so that the message points to it; too few can be
        // told only at ENDFONT.
        if (glyphsRead == charsClaimed)
            return fail("glyph " + std::to_string(glyphsRead + 1) + ", but CHARS on line " +
                        std::to_string(charsLine) + " says " + std::to_string(charsClaimed));
        ++glyphsRead;
        section = Section::glyph;
        // A fresh state keeps the code, box and rows of the glyph before from leaking into this
        // one.
        glyph = GlyphState{};
        glyph.name = trimmed(args, isBlank);
        glyph.line = lineNum;
    } else if (keyword == "ENDFONT") {
        if (glyphsRead != charsClaimed)
            return fail("ENDFONT after " + std::to_string(glyphsRead) +
                        (glyphsRead == 1 ? " glyph" : " glyphs") + ", but CHARS on line " +
                        std::to_string(charsLine) + " says " + std::to_string(charsClaimed));
        // Ends the loop in readBdf, so whatever follows ENDFONT is not looked at.
        section = Section::done;
    } else if (keyword != "COMMENT") {
        // Stricter than the header, where unknown keywords are passed over: between glyphs nothing
        // else may stand.
        return fail("STARTCHAR or ENDFONT expected, not " + excerpt(keyword));
    }
    return true;
}

bool Reader::glyphHeader(std::string_view keyword, std::string_view args) {
    if (keyword == "ENCODING") {
        std::int32_t values[2] = {};
        std::optional<std::size_t> n = readIntegers(args, values, 2);
        if (!n || *n == 0)
            return fail("ENCODING wants 1 or 2 integers, not " + excerpt(trimmed(args, isBlank)));
        // A first value of -1 may stand alone or be followed by a code of 0 or more; anything
        // lower is refused, as is "-1 -1".
        if (values[0] < -1 || (values[0] == -1 && *n == 2 && values[1] < 0))
            return fail("ENCODING " + excerpt(trimmed(args, isBlank)) + " gives no code");
        if (glyph.haveEncoding)
            return fail("a second ENCODING in " + glyph.label());
        glyph.haveEncoding = true;
        glyph.standard = values[0] >= 0;
        if (values[0] >= 0)
            glyph.code = values[0];
        else if (*n == 2)
            glyph.code = values[1]; // "-1 n": the code in the font's own encoding
    } else if (keyword == "BBX") {
        std::int32_t v[4] = {};
        if (readIntegers(args, v, 4) != 4u)
            return fail("BBX wants 4 integers (width, height, x and y offset), not " +
                        excerpt(trimmed(args, isBlank)));
        if (v[0] < 0 || v[1] < 0)
            return fail("BBX has a negative size: " + excerpt(trimmed(args, isBlank)));
        glyph.bitmap.width = v[0];
        glyph.bitmap.height = v[1];
        glyph.bitmap.xOffset = v[2];
        glyph.bitmap.yOffset = v[3];
        glyph.haveBbx = true;
    } else if (keyword == "BITMAP") {
        // ENCODING and BBX may come in either order, but both must precede the bitmap: the rows
        // are measured against the box, and are stored only if there is a code.
        if (!glyph.haveEncoding)
            return fail("BITMAP of " + glyph.label() + " before its ENCODING");
        if (!glyph.haveBbx)
            return fail("BITMAP of " + glyph.label() + " before its BBX");
        section = Section::bitmap;
    } else if (keyword == "ENDCHAR") {
        return fail("ENDCHAR of " + glyph.label() + " without a BITMAP");
    } else if (keyword == "STARTCHAR" || keyword == "ENDFONT") {
        return fail(std::string(keyword) + " before the ENDCHAR of " + glyph.label());
    }
    return true; // SWIDTH, DWIDTH and the like place glyphs side by side, which a table does not
}

bool Reader::bitmapRow(std::string_view line) {
    std::string_view text = trimmed(line, isBlank);
    std::string_view keyword = nextWord(line);
    GlyphBitmap& bitmap = glyph.bitmap;
    const std::optional<std::int64_t>& code = glyph.code;
    // Tested before a row is read, so a glyph of height 0 wants its ENDCHAR directly after BITMAP.
    if (glyph.rowsRead == bitmap.height) {
        if (keyword != "ENDCHAR")
            return fail("ENDCHAR expected after the " + std::to_string(glyph.rowsRead) +
                        " bitmap rows of " + glyph.label() + ", not " + excerpt(text));
        Glyph kept{code ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*code))
                        : std::nullopt,
                   std::move(bitmap), std::nullopt};
        std::optional<unsigned> tableCode;
        if (code && *code < tableCodes)
            tableCode = static_cast<unsigned>(*code);
        // Only a code in the font's character set can name a code point. "ENCODING 65" may give
        // table code 65 and a code point as well; "ENCODING -1 65" gives the table code alone.
        std::optional<char32_t> cp = glyph.standard ? codePointOf(charset, *code) : std::nullopt;
        font.add(std::move(kept), tableCode, cp);
        section = Section::glyphs;
        return true;
    }
    if (keyword == "ENDCHAR")
        return fail("ENDCHAR after " + std::to_string(glyph.rowsRead) + " of the " +
                    std::to_string(bitmap.height) + " bitmap rows of " + glyph.label());
    // Rows are padded to whole bytes: a width of 9 takes 2 bytes, hence exactly 4 hex digits. With
    // a width of 0 the row must be a blank line.
    std::size_t bytes = rowBytes(bitmap.width);
    bool good = text.size() == 2 * bytes;
    for (std::size_t i = 0; good && i < text.size(); ++i)
        good = hexDigitValue(text[i]) >= 0;
    if (!good)
        return fail("bitmap row " + excerpt(text) + " of " + glyph.label() + ": its width of " +
                    std::to_string(bitmap.width) + " wants " + std::to_string(2 * bytes) +
                    " hex digits");
    // Storage grows only with rows actually read, so a huge height in BBX costs nothing by itself.
    // Two digits make a byte, the first the high half: "1F" gives 31.
    if (code)
        for (std::size_t i = 0; i < bytes; ++i)
            bitmap.bits.push_back(static_cast<std::uint8_t>(hexDigitValue(text[2 * i]) << 4 |
                                                            hexDigitValue(text[2 * i + 1])));
    ++glyph.rowsRead;
    return true;
}

// Names what is missing when the text ends before ENDFONT.
bool Reader::end() {
    switch (section) {
    case Section::header:
        return fail("the font ends before its CHARS");
    case Section::properties:
        return fail("the font ends inside the properties of line " +
                    std::to_string(propertiesLine));
    case Section::glyphs:
        return fail("the font ends without ENDFONT");
    case Section::glyph:
    case Section::bitmap:
        return fail("the font ends inside " + glyph.label() + ", before its ENDCHAR");
    // ENDFONT was read and the glyph count matched, so nothing is missing.
    case Section::done:
        break;
    }
    return true;
}

} // namespace

std::string bdfPropertyString(std::string_view args) {
    std::string_view text = trimmed(args, isBlank);
    // A value not wrapped in quotes counts only up to its first blank; a lone quote mark is too
    // short to be a wrapped value and is returned as it is.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::string(nextWord(text));
    std::string value;
    // Runs between the outer quotes and takes a doubled quote as one: "say ""hi""" becomes say
    // "hi".
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        value += text[i];
        if (text[i] == '"' && text[i + 1] == '"')
            ++i;
    }
    return value;
}

bool looksLikeBdf(std::string_view bytes) {
    std::string_view keyword = "STARTFONT";
    // The keyword must end there too, so that a longer word beginning with STARTFONT does not
    // match. substr shortens itself to the text, so input shorter than the keyword is simply
    // unequal.
    return bytes.substr(0, keyword.size()) == keyword &&
           (bytes.size() == keyword.size() || isBlank(bytes[keyword.size()]) ||
            bytes[keyword.size()] == '\r' || bytes[keyword.size()] == '\n');
}

bool readBdf(std::string_view text, const ImportOptions&, FontBuilder& font, Diagnostic& failure) {
    Reader r(font, failure, text.size());
    if (!looksLikeBdf(text)) {
        // No line has been read yet, and the message should name the first.
        r.lineNum = 1;
        return r.fail("a BDF font begins with STARTFONT");
    }
    while (!text.empty() && r.section != Section::done) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; then the rest of the text is the line and nothing
        // remains.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ++r.lineNum;
        // Taken before the blank and COMMENT test below, because inside a bitmap every line
        // counts: a blank one can be the row of a glyph of width 0, and a COMMENT is refused
        // there.
        if (r.section == Section::bitmap) {
            if (!r.bitmapRow(line))
                return false;
            continue;
        }
        std::string_view args = line;
        std::string_view keyword = nextWord(args);
        if (keyword.empty() || keyword == "COMMENT")
            continue;
        bool ok = true;
        switch (r.section) {
        case Section::header:
            ok = r.header(keyword, args);
            break;
        case Section::properties:
            ok = r.properties(keyword, args);
            break;
        case Section::glyphs:
            ok = r.glyphs(keyword, args);
            break;
        case Section::glyph:
            ok = r.glyphHeader(keyword, args);
            break;
        case Section::bitmap:
        case Section::done:
            break;
        }
        if (!ok)
            return false;
    }
    // Reached after ENDFONT or when the text has run out; the section tells which, and end reports
    // the second as a failure.
    return r.end();
}

} // namespace fonttab
