// Small fonts written out in the tests: BDF text and PSF bytes, put together piece by piece.
#ifndef FONTTAB_FONT_BYTES_H
#define FONTTAB_FONT_BYTES_H

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "import/font_builder.h"
#include "import/import_options.h"

// Runs the reader read on bytes as the import does, with keep and options, and puts what it
// built into font: what read returns.
template <typename Reader>
bool readWith(Reader read, std::string_view bytes, fonttab::BitmapFont& font,
              fonttab::Diagnostic& failure, fonttab::KeptCodePoints keep = {},
              const fonttab::ImportOptions& options = {}) {
    fonttab::FontBuilder builder(std::move(keep));
    bool ok = read(bytes, options, builder, failure);
    font = builder.take();
    return ok;
}

// Options that pick the table named name.
inline fonttab::ImportOptions tableNamed(std::string name) {
    fonttab::ImportOptions options;
    options.table = std::move(name);
    return options;
}

// The first 9 lines of a BDF font with an ascent of 4 and a descent of 2, then CHARS with
// the count given: a glyph's STARTCHAR that follows at once is line 10.
inline std::string bdfHead(int chars,
                           const std::string& properties = "FONT_ASCENT 4\nFONT_DESCENT 2\n") {
    return "STARTFONT 2.1\n"
           "FONT -test-tiny\n"
           "SIZE 6 75 75\n"
           "FONTBOUNDINGBOX 6 6 -1 -2\n"
           "STARTPROPERTIES 2\n" +
           properties + "ENDPROPERTIES\nCHARS " + std::to_string(chars) + "\n";
}

// One glyph of 5 + rows lines: STARTCHAR, ENCODING, BBX, BITMAP, the rows, ENDCHAR.
inline std::string bdfGlyph(const std::string& encoding, const std::string& bbx,
                            const std::string& rows) {
    return "STARTCHAR g" + encoding + "\nENCODING " + encoding + "\nBBX " + bbx + "\nBITMAP\n" +
           rows + "ENDCHAR\n";
}

inline std::string le16(std::uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)};
}

inline std::string le32(std::uint32_t v) {
    return le16(v & 0xffff) + le16(v >> 16);
}

// A PSF 2 font: the 32-byte header with these fields, padding up to headerSize, then the
// glyph bitmaps and the table as given. glyphSize 0 stands for the one that fits.
struct Psf2 {
    Psf2(std::uint32_t glyphs, std::uint32_t height, std::uint32_t width, std::uint32_t flags = 0,
         std::uint32_t version = 0, std::uint32_t headerSize = 32, std::uint32_t glyphSize = 0,
         std::string bitmaps = "", std::string table = "")
        : glyphs(glyphs), height(height), width(width), flags(flags), version(version),
          headerSize(headerSize), glyphSize(glyphSize), bitmaps(std::move(bitmaps)),
          table(std::move(table)) {}
    std::uint32_t glyphs, height, width, flags, version, headerSize, glyphSize;
    std::string bitmaps, table;
    std::string bytes() const {
        std::uint32_t size = glyphSize != 0 ? glyphSize : height * ((width + 7) / 8);
        std::string header = "\x72\xb5\x4a\x86" + le32(version) + le32(headerSize) + le32(flags) +
                             le32(glyphs) + le32(size) + le32(height) + le32(width);
        if (headerSize > header.size())
            header.append(headerSize - header.size(), '\0');
        return header + bitmaps + table;
    }
};

// A PSF 1 font: magic, mode, height, then the glyph bitmaps and the table as given.
inline std::string psf1(unsigned mode, unsigned height, const std::string& rest) {
    return std::string("\x36\x04") + static_cast<char>(mode) + static_cast<char>(height) + rest;
}

// count glyphs of height rows one byte wide, glyph g with every row g.
inline std::string numberedGlyphs(unsigned count, unsigned height) {
    std::string bitmaps;
    for (unsigned g = 0; g < count; ++g)
        bitmaps.append(height, static_cast<char>(g));
    return bitmaps;
}

// data as one gzip member, made by zlib's compressor.
inline std::string gzipped(const std::string& data) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return "";
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    out.resize(z.total_out);
    deflateEnd(&z);
    return done ? out : "";
}

#endif
