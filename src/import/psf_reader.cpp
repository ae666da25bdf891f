#include "psf_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import_text.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

constexpr std::string_view psf1Magic = "\x36\x04";
constexpr std::string_view psf2Magic = "\x72\xb5\x4a\x86";
constexpr std::size_t psf1HeaderSize = 4;
constexpr std::size_t psf2HeaderSize = 32;

// Where a font's glyphs lie and what they are.
struct Layout {
    std::uint64_t glyphCount = 0;
    std::uint64_t glyphsAt = 0;  // offset of the first glyph's bitmap
    std::uint64_t glyphSize = 0; // bytes of one glyph's bitmap
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasTable = false;
    bool utf8Table = false; // PSF 2 lists code points in UTF-8, PSF 1 in 16 bits
};

unsigned byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t le32(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8 | byteAt(bytes, at + 2) << 16 |
           std::uint32_t{byteAt(bytes, at + 3)} << 24;
}

bool psf1Layout(std::string_view bytes, Layout& l, FontBuilder& font, Diagnostic& failure) {
    if (bytes.size() < psf1HeaderSize) {
        failure = atOffset(bytes.size(), "the file ends inside the 4-byte PSF 1 header");
        return false;
    }
    unsigned mode = byteAt(bytes, 2);
    if (mode & ~0x07u) {
        failure = atOffset(2, "PSF 1 mode " + hexText(mode) + " has bits that no font uses");
        return false;
    }
    l.glyphCount = mode & 0x01 ? 512 : 256;
    l.height = byteAt(bytes, 3);
    l.width = 8;
    l.glyphsAt = psf1HeaderSize;
    l.glyphSize = l.height;
    // A table of sequences is a Unicode table too.
    l.hasTable = (mode & 0x06) != 0;
    if (!font.setHeight(l.height, 0)) {
        failure = atOffset(3, "a glyph height of " + std::to_string(l.height) + " rows");
        return false;
    }
    return true;
}

bool psf2Layout(std::string_view bytes, Layout& l, FontBuilder& font, Diagnostic& failure) {
    if (bytes.size() < psf2HeaderSize) {
        failure = atOffset(bytes.size(), "the file ends inside the 32-byte PSF 2 header");
        return false;
    }
    std::uint32_t version = le32(bytes, 4);
    std::uint32_t headerSize = le32(bytes, 8);
    std::uint32_t flags = le32(bytes, 12);
    l.glyphCount = le32(bytes, 16);
    l.glyphSize = le32(bytes, 20);
    l.height = le32(bytes, 24);
    l.width = le32(bytes, 28);
    l.glyphsAt = headerSize;
    l.hasTable = flags & 1;
    l.utf8Table = true;
    if (version != 0) {
        failure = atOffset(4, "PSF 2 version " + std::to_string(version) + ", where 0 is known");
        return false;
    }
    if (headerSize < psf2HeaderSize) {
        failure = atOffset(8, "a header size of " + std::to_string(headerSize) +
                                  " bytes, smaller than the 32 bytes of the header");
        return false;
    }
    if (flags & ~1u) {
        failure = atOffset(12, "flags " + hexText(flags) + " with bits that no font uses");
        return false;
    }
    if (!font.setHeight(l.height, 0)) {
        failure = atOffset(24, "a glyph height of " + std::to_string(l.height) +
                                   " rows: " + heightLimitText());
        return false;
    }
    // Wider glyphs would not fit a table either, and each kept one would be as large.
    if (l.width < 1 || l.width > 255) {
        failure = atOffset(28, "a glyph width of " + std::to_string(l.width) +
                                   " pixels: 1 to 255 are read");
        return false;
    }
    std::uint64_t wants = std::uint64_t{l.height} * rowBytes(l.width);
    if (l.glyphSize != wants) {
        failure =
            atOffset(20, "a glyph size of " + std::to_string(l.glyphSize) + " bytes, where " +
                             std::to_string(l.height) + " rows of " + std::to_string(l.width) +
                             " pixels take " + std::to_string(wants));
        return false;
    }
    return true;
}

// Glyph number glyph of the font in bytes, with code.
Glyph glyphAt(std::string_view bytes, const Layout& l, std::uint64_t glyph,
              std::optional<std::uint32_t> code) {
    Glyph g;
    g.code = code;
    g.bitmap.width = static_cast<std::int32_t>(l.width);
    g.bitmap.height = static_cast<std::int32_t>(l.height);
    std::size_t at = l.glyphsAt + glyph * l.glyphSize;
    g.bitmap.bits.assign(bytes.begin() + at, bytes.begin() + at + l.glyphSize);
    return g;
}

// Reads the Unicode table after the glyphs: for each glyph, the code points it shows, then
// perhaps sequences of them, then the end of its entry. Gives font each glyph with the code
// points that it lists alone, once however many it lists.
bool readUnicodeTable(std::string_view bytes, const Layout& l, FontBuilder& font,
                      Diagnostic& failure) {
    // The marks that end an entry and start a sequence. In PSF 2 they are the bytes 0xff and
    // 0xfe, which UTF-8 never holds, and taken beyond the code points: not U+00FF and U+00FE.
    const std::uint32_t endOfEntry = l.utf8Table ? codePointLimit + 0xff : 0xffff;
    const std::uint32_t startOfSequence = l.utf8Table ? codePointLimit + 0xfe : 0xfffe;
    const std::size_t unit = l.utf8Table ? 1 : 2;
    std::size_t at = l.glyphsAt + l.glyphCount * l.glyphSize;
    // Every entry takes at least one unit: the loop ends with the bytes, whatever the count.
    for (std::uint64_t glyph = 0; glyph < l.glyphCount; ++glyph) {
        bool inSequence = false;
        std::optional<std::size_t> index; // in font, once the glyph is kept
        for (;;) {
            if (bytes.size() - at < unit) {
                failure =
                    atOffset(bytes.size(),
                             "the file ends inside the Unicode table, in the entry of glyph " +
                                 std::to_string(glyph) + " of " + std::to_string(l.glyphCount));
                return false;
            }
            std::uint32_t value = 0;
            std::size_t length = unit;
            if (!l.utf8Table) {
                value = byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
            } else if (byteAt(bytes, at) >= 0xfe) {
                value = codePointLimit + byteAt(bytes, at);
            } else if (std::optional<char32_t> cp = decodeUtf8(bytes, at, length)) {
                value = *cp;
            } else if (bytes.size() - at < length) {
                failure = atOffset(bytes.size(), "the file ends inside a UTF-8 character of the "
                                                 "Unicode table, in the entry of glyph " +
                                                     std::to_string(glyph));
                return false;
            } else {
                failure = atOffset(at, "a malformed UTF-8 character in the Unicode table, in the "
                                       "entry of glyph " +
                                           std::to_string(glyph));
                return false;
            }
            at += length;
            if (value == endOfEntry)
                break;
            if (value == startOfSequence)
                inSequence = true;
            else if (!inSequence && value < codePointLimit) {
                std::optional<unsigned> code =
                    value < tableCodes ? std::optional<unsigned>(value) : std::nullopt;
                // The bitmap is copied only for a glyph that the font keeps.
                if (index)
                    font.alsoAt(*index, code, value);
                else if (font.wants(code, value))
                    index = font.add(glyphAt(bytes, l, glyph, std::nullopt), code, value);
            }
        }
    }
    return true;
}

} // namespace

bool looksLikePsf(std::string_view bytes) {
    return bytes.substr(0, psf1Magic.size()) == psf1Magic ||
           bytes.substr(0, psf2Magic.size()) == psf2Magic;
}

bool readPsf(std::string_view bytes, const ImportOptions&, FontBuilder& font, Diagnostic& failure) {
    Layout l;
    if (bytes.substr(0, psf2Magic.size()) == psf2Magic) {
        if (!psf2Layout(bytes, l, font, failure))
            return false;
    } else if (bytes.substr(0, psf1Magic.size()) == psf1Magic) {
        if (!psf1Layout(bytes, l, font, failure))
            return false;
    } else {
        failure = atOffset(0, "no PSF 1 or PSF 2 magic number");
        return false;
    }
    // Checked by division, as the header's claim may be far beyond the file.
    if (l.glyphsAt > bytes.size() || l.glyphCount > (bytes.size() - l.glyphsAt) / l.glyphSize) {
        failure =
            atOffset(bytes.size(),
                     "the file ends inside the glyph bitmaps: " + std::to_string(l.glyphCount) +
                         " glyphs of " + std::to_string(l.glyphSize) + " bytes from offset " +
                         std::to_string(l.glyphsAt) + " end at offset " +
                         std::to_string(l.glyphsAt + l.glyphCount * l.glyphSize));
        return false;
    }
    // A PSF font states nothing but its glyphs, whose height is its size.
    font.setSource({l.height, {}});
    // Without a table glyph c is code c's; with one, each glyph that lists a code point,
    // and code c takes the glyph of U+c.
    if (l.hasTable)
        return readUnicodeTable(bytes, l, font, failure);
    for (unsigned code = 0; code < tableCodes && code < l.glyphCount; ++code)
        font.add(glyphAt(bytes, l, code, code), code, std::nullopt);
    return true;
}

} // namespace fonttab
