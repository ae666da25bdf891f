#include "psf_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

bool psf1Layout(std::string_view bytes, Layout& l, Diagnostic& failure) {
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
    if (l.height == 0) {
        failure = atOffset(3, "a glyph height of 0 rows");
        return false;
    }
    return true;
}

bool psf2Layout(std::string_view bytes, Layout& l, Diagnostic& failure) {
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
    if (l.height < 1 || l.height > 255) {
        failure = atOffset(24, "a glyph height of " + std::to_string(l.height) +
                                   " rows: a font description holds 1 to 255");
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

// The UTF-8 character at bytes[at], of the length that its first byte gives: its code
// point, or nothing when it is malformed, overlong, a surrogate or cut off by the end of
// bytes.
std::optional<std::uint32_t> decodeUtf8(std::string_view bytes, std::size_t at,
                                        std::size_t& length) {
    unsigned lead = byteAt(bytes, at);
    std::uint32_t cp = 0, least = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xc0 && lead < 0xe0) {
        length = 2, cp = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3, cp = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead < 0xf8) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        length = 1;
        return std::nullopt;
    }
    if (bytes.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned next = byteAt(bytes, at + i);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        cp = cp << 6 | (next & 0x3f);
    }
    // An overlong form, a surrogate (which stands for no character), or beyond Unicode.
    if (cp < least || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return std::nullopt;
    return cp;
}

// Reads the Unicode table after the glyphs: for each glyph, the code points it shows, then
// perhaps sequences of them, then the end of its entry. Appends to listed each code point
// that a glyph lists alone and keep names, with the first such glyph's number in place of
// an index; any says whether a glyph lists one at all.
bool readTable(std::string_view bytes, const Layout& l, const KeptCodePoints& keep,
               std::vector<CodePoint>& listed, bool& any, Diagnostic& failure) {
    std::vector<bool> seen(codePointLimit);
    // The marks that end an entry and start a sequence. In PSF 2 they are the bytes 0xff and
    // 0xfe, which UTF-8 never holds, and taken beyond the code points: not U+00FF and U+00FE.
    const std::uint32_t endOfEntry = l.utf8Table ? codePointLimit + 0xff : 0xffff;
    const std::uint32_t startOfSequence = l.utf8Table ? codePointLimit + 0xfe : 0xfffe;
    const std::size_t unit = l.utf8Table ? 1 : 2;
    std::size_t at = l.glyphsAt + l.glyphCount * l.glyphSize;
    // Every entry takes at least one unit: the loop ends with the bytes, whatever the count.
    for (std::uint64_t glyph = 0; glyph < l.glyphCount; ++glyph) {
        bool inSequence = false;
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
            } else if (std::optional<std::uint32_t> cp = decodeUtf8(bytes, at, length)) {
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
            else if (!inSequence && value < codePointLimit && !seen[value]) {
                seen[value] = true;
                any = true;
                if (keeps(keep, value))
                    listed.push_back({value, static_cast<std::size_t>(glyph)});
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

bool readPsf(std::string_view bytes, BitmapFont& font, Diagnostic& failure,
             const KeptCodePoints& keep) {
    font = BitmapFont{};
    Layout l;
    if (bytes.substr(0, psf2Magic.size()) == psf2Magic) {
        if (!psf2Layout(bytes, l, failure))
            return false;
    } else if (bytes.substr(0, psf1Magic.size()) == psf1Magic) {
        if (!psf1Layout(bytes, l, failure))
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
    // Without a table glyph c is code c's; with one, each glyph that lists a code point,
    // and code c takes the glyph of U+c.
    std::vector<CodePoint> listed;
    if (l.hasTable) {
        if (!readTable(bytes, l, keep, listed, font.givesCodePoints, failure))
            return false;
    }
    font.ascent = static_cast<std::int32_t>(l.height);
    font.descent = 0;
    auto addBitmap = [&](std::uint64_t glyph, std::optional<std::uint32_t> code) {
        Glyph& g = font.glyphs.emplace_back();
        g.code = code;
        g.bitmap.width = static_cast<std::int32_t>(l.width);
        g.bitmap.height = static_cast<std::int32_t>(l.height);
        std::size_t at = l.glyphsAt + glyph * l.glyphSize;
        g.bitmap.bits.assign(bytes.begin() + at, bytes.begin() + at + l.glyphSize);
        return font.glyphs.size() - 1;
    };
    if (!l.hasTable) {
        for (unsigned code = 0; code < tableCodes && code < l.glyphCount; ++code)
            font.table[code] = addBitmap(code, code);
        return true;
    }
    // A glyph that lists several code points is kept once: the table lists them glyph by
    // glyph, so each glyph's code points follow each other in listed.
    std::size_t glyphs = 0;
    for (std::size_t i = 0; i < listed.size(); ++i)
        glyphs += i == 0 || listed[i].glyph != listed[i - 1].glyph;
    font.glyphs.reserve(glyphs);
    font.codePoints.reserve(listed.size());
    std::uint64_t last = 0;
    for (const CodePoint& cp : listed) {
        if (font.glyphs.empty() || cp.glyph != last)
            addBitmap(cp.glyph, std::nullopt);
        last = cp.glyph;
        font.codePoints.push_back({cp.value, font.glyphs.size() - 1});
        if (cp.value < tableCodes)
            font.table[cp.value] = font.glyphs.size() - 1;
    }
    return true;
}

} // namespace fonttab
