// Feeds arbitrary bytes to fonttab-import's import, with and without --clip, without --size
// and at 16 pixels per em, and checks what must hold for every input: a failure writes no
// description and says why; a description is one that fonttab's rules accept (a height of 1
// to 255, strictly ascending codes from 0x01 to 0x7f without the line ends, every block
// whole) and that fonttab's converter turns into a table without a message, and that table
// imports back to the same description; --clip only ever turns a failure into a success;
// --list reads every font that --clip imports and no other; a map's description holds as
// any does; --crop keeps every glyph's ink and drops only rows and columns that all glyphs
// leave blank; --codes of every code changes nothing. A PNG is also read as a sheet laid out
// by options, as the sheets of the import's fixtures are, with and without --invert, to the
// same rules.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "captured.h"
#include "font_table.h"
#include "import/font_import.h"
#include "import/png_reader.h"
#include "text_helpers.h"

namespace {

[[noreturn]] void fail(const char* what, const fonttab::ImportResult& r) {
    std::fprintf(stderr, "invariant broken: %s\n--- description:\n%s\n--- diagnostics:\n", what,
                 r.description.c_str());
    for (const fonttab::Diagnostic& d : r.diagnostics)
        std::fputs(fonttab::failureMessage("fonttab-import", "input", d).c_str(), stderr);
    std::abort();
}

// Whether note is well-formed UTF-8 without controls (C0, DEL, C1): the rest of a height line.
bool plainUtf8(std::string_view note) {
    for (std::size_t at = 0; at < note.size();) {
        auto lead = static_cast<unsigned char>(note[at]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xc2 && lead < 0xe0 ? 2
                             : lead >= 0xe0 && lead < 0xf0 ? 3
                             : lead >= 0xf0 && lead < 0xf5 ? 4
                                                           : 0;
        if (length == 0 || note.size() - at < length || lead < 0x20 || lead == 0x7f)
            return false;
        char32_t cp = length == 1 ? lead : lead & (0x7f >> length);
        for (std::size_t i = 1; i < length; ++i) {
            auto next = static_cast<unsigned char>(note[at + i]);
            if ((next & 0xc0) != 0x80)
                return false;
            cp = cp << 6 | (next & 0x3f);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || (cp >= 0x80 && cp <= 0x9f) || (cp >= 0xd800 && cp <= 0xdfff) ||
            cp > 0x10ffff)
            return false;
        at += length;
    }
    return true;
}

// The description text with its height line's note, which a table does not keep, left out.
std::string withoutNote(const std::string& text) {
    std::size_t end = text.find('\n'), space = text.find(' ');
    return space < end ? text.substr(0, space) + text.substr(end) : text;
}

// Whether text is a description of the shape that the import promises, read independently
// of the converter: a height line that fonttab reads as one line, the height perhaps followed
// by a space and a note of plain UTF-8; the last glyph block may end early, as a table's last
// entry does that lacks rows.
bool wellFormed(const std::string& text) {
    std::size_t at = text.find('\n');
    if (at == std::string::npos || at > 126)
        return false;
    std::size_t digits = std::min(at, text.find(' '));
    if (digits == 0 || digits > 3 || text[0] == '0' ||
        (digits < at && (digits + 1 == at || !plainUtf8(text.substr(digits + 1, at - digits - 1)))))
        return false;
    unsigned height = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        height = height * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (height < 1 || height > 255)
        return false;
    unsigned previous = 0;
    for (++at; at < text.size();) {
        auto code = static_cast<unsigned char>(text[at]);
        if (code <= previous || code > 0x7f || code == '\n' || code == '\r' ||
            text.compare(at + 1, 1, "\n") != 0)
            return false;
        previous = code;
        at += 2;
        for (unsigned row = 0; row < height && at < text.size(); ++row, at += 8) {
            if (text.size() - at < 8 || text[at + 7] != '\n')
                return false;
            for (std::size_t i = at; i < at + 7; ++i)
                if (text[i] != '#' && text[i] != '.')
                    return false;
        }
    }
    return at == text.size();
}

// Converts the description with fonttab's converter, as fonttab would convert its file, and
// imports that table again.
void checkRoundTrip(const fonttab::ImportResult& r) {
    std::FILE* in = fmemopen(const_cast<char*>(r.description.data()), r.description.size(), "r");
    Captured out, err;
    std::FILE* realOut = stdout;
    std::FILE* realErr = stderr;
    stdout = out.stream;
    stderr = err.stream;
    bool ok = fonttab::makeFontFromStream(in, "fuzz/imported.txt");
    bool written = fonttab::flushOutput();
    stdout = realOut;
    stderr = realErr;
    std::fclose(in);
    std::string table = out.close();
    std::string messages = err.close();
    if (!ok || !written || !messages.empty() || table.empty())
        fail(("fonttab does not convert the description: " + messages).c_str(), r);
    fonttab::ImportResult back = fonttab::importFont(table, {});
    if (!back.ok || back.description != withoutNote(r.description))
        fail(("the table does not import to the same description:\n" + table).c_str(), back);
}

void check(const fonttab::ImportResult& r) {
    for (const fonttab::Diagnostic& d : r.diagnostics)
        if (d.text.empty() || d.text.find('\n') != std::string::npos)
            fail("a diagnostic that is not one line", r);
    if (!r.ok) {
        if (!r.description.empty())
            fail("a description from a failed import", r);
        if (r.diagnostics.empty())
            fail("a failure without a message", r);
        return;
    }
    if (!wellFormed(r.description))
        fail("a description of the wrong shape", r);
    checkRoundTrip(r);
}

// Each glyph block of a description, its code and its rows without the blank ones above
// and below its ink, and each row without the columns at the left that every block leaves
// blank: what cropping must leave as it was.
std::string inkedBlocks(const std::string& text) {
    std::size_t at = text.find('\n') + 1;
    unsigned height = static_cast<unsigned>(std::stoul(text.substr(0, at)));
    std::string blocks;
    std::size_t left = 7;
    while (at < text.size()) {
        blocks += text.substr(at, 2);
        std::string rows = text.substr(at + 2, std::size_t{height} * 8);
        std::size_t first = rows.find('#'), last = rows.rfind('#');
        if (first != std::string::npos)
            blocks += rows.substr(first / 8 * 8, (last / 8 - first / 8 + 1) * 8);
        for (std::size_t row = 0; row + 8 <= rows.size(); row += 8)
            left = std::min(left, rows.find_first_not_of('.', row) - row);
        at += 2 + std::size_t{height} * 8;
    }
    // Each row line is seven pixels and a line feed; a code line is a byte and one.
    std::string shifted;
    for (std::size_t line = 0; line < blocks.size();) {
        std::size_t end = blocks.find('\n', line);
        std::string_view text = std::string_view(blocks).substr(line, end - line);
        shifted += text.size() == 7 ? std::string(text.substr(left)) + std::string(left, '.')
                                    : std::string(text);
        shifted += '\n';
        line = end + 1;
    }
    return shifted;
}

fonttab::ImportOptions options(bool clip, unsigned pixelSize, const fonttab::GlyphMap& map = {}) {
    fonttab::ImportOptions o;
    o.fontName = "fuzz.font";
    o.clip = clip;
    o.pixelSize = pixelSize;
    o.map = map;
    return o;
}

// Reads the PNG in bytes as a sheet of cells of 5 by 6 font pixels at scale 2 from 'A',
// within a margin and grid lines of one pixel, and as one of 7 by 8 at scale 1 from 0x00.
void checkSheets(std::string_view bytes) {
    fonttab::SheetOptions framed;
    framed.cellWidth = 5;
    framed.cellHeight = 6;
    framed.scale = 2;
    framed.first = 'A';
    framed.originX = framed.originY = framed.gapX = framed.gapY = 1;
    fonttab::SheetOptions plain;
    plain.cellWidth = 7;
    plain.cellHeight = 8;
    plain.first = 0;
    for (fonttab::SheetOptions sheet : {framed, plain})
        for (bool invert : {false, true}) {
            sheet.invert = invert;
            fonttab::ImportOptions o = options(true, 0);
            o.sheet = sheet;
            fonttab::ImportResult r = fonttab::importFont(std::string(bytes), o);
            check(r);
            o.crop = true;
            fonttab::ImportResult cropped = fonttab::importFont(std::string(bytes), o);
            check(cropped);
            if (cropped.ok != r.ok ||
                (r.ok && inkedBlocks(cropped.description) != inkedBlocks(r.description)))
                fail("--crop changes a sheet's glyph's ink or what imports", cropped);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (fonttab::looksLikePng(bytes))
        checkSheets(bytes);
    // Without a size, which an outline font refuses, and with one, which renders it.
    for (unsigned pixelSize : {0u, 16u}) {
        fonttab::ImportResult plain =
            fonttab::importFont(std::string(bytes), options(false, pixelSize));
        fonttab::ImportResult clipped =
            fonttab::importFont(std::string(bytes), options(true, pixelSize));
        check(plain);
        check(clipped);
        if (plain.ok && (!clipped.ok || clipped.description != plain.description))
            fail("--clip changes a description that needs no clipping", clipped);
        fonttab::ImportResult listed =
            fonttab::listFont(std::string(bytes), options(false, pixelSize));
        if (listed.ok != clipped.ok || (!listed.ok && listed.diagnostics.empty()))
            fail("--list reads a font that the import does not, or the reverse", listed);
        fonttab::ImportOptions cropping = options(true, pixelSize);
        cropping.crop = true;
        fonttab::ImportResult cropped = fonttab::importFont(std::string(bytes), cropping);
        check(cropped);
        // The crop comes before the height's bound, so a cell too tall without it may
        // import; a crop that moves glyphs left may keep ink that the clip drops, and where
        // nothing is clipped, it keeps every pixel.
        if ((clipped.ok && !cropped.ok) ||
            (plain.ok && inkedBlocks(cropped.description) != inkedBlocks(plain.description)))
            fail("--crop changes a glyph's ink or what imports", cropped);
        fonttab::ImportOptions every = options(true, pixelSize);
        every.codes.emplace().set().reset(0);
        fonttab::ImportResult all = fonttab::importFont(std::string(bytes), every);
        if (all.ok != clipped.ok || all.description != clipped.description)
            fail("--codes of every code changes the description", all);
        fonttab::GlyphMap map;
        map[0x01] = 0xb0;
        map['A'] = 'B';
        check(fonttab::importFont(std::string(bytes), options(true, pixelSize, map)));
    }
    return 0;
}
