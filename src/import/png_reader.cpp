#include "png_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "description_writer.h"
#include "import_text.h"
#include "png_decoder.h"
#include "sheet/sheet.h"
#include "sheet_grid.h"
#include "sheet_pixels.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

std::string size(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why the header's image is not read, or nothing: more pixels than the bounds allow.
std::optional<std::string> refusedSize(const PngHeader& header) {
    std::string image = "an image of " + size(header.width, header.height) + " pixels";
    if (header.width > maxImageSide || header.height > maxImageSide)
        return image + ", more than the " + std::to_string(maxImageSide) +
               " pixels each way that the import reads";
    if (std::uint64_t{header.width} * header.height > maxImagePixels)
        return image + ", more than the " + std::to_string(maxImagePixels) +
               " (2^30) pixels that the import reads";
    return std::nullopt;
}

// The grids that the image may be: that of the options, or fonttab-sheet's of its size.
bool sheetGrids(const PngHeader& header, const SheetOptions& sheet, std::vector<CellGrid>& grids,
                Diagnostic& failure) {
    grids.clear();
    if (sheet.cellWidth != 0) {
        CellGrid grid;
        std::string why;
        if (!optionGrid(header.width, header.height, sheet, grid, why)) {
            failure = aboutFile(why);
            return false;
        }
        grids.push_back(grid);
    } else {
        std::vector<std::string_view> hints;
        for (const auto& [keyword, text] : header.texts)
            if (keyword == sheetHintKeyword)
                hints.push_back(text);
        grids = ownSheetGrids(header.width, header.height, hints);
        if (grids.empty()) {
            failure = aboutFile("an image of " + size(header.width, header.height) +
                                " pixels, no size of a sheet that fonttab-sheet draws: "
                                "give --cell WxH, and how its cells lie, for another sheet");
            return false;
        }
    }
    for (const CellGrid& grid : grids)
        if (header.interlaced && CellReading::heldCounts(grid, true) > maxInterlacedCounts) {
            failure = aboutFile(
                "an interlaced image of " + std::to_string(CellReading::heldCounts(grid, true)) +
                " font pixels, more than the " + std::to_string(maxInterlacedCounts) +
                " that the import counts at once: save it without interlacing, "
                "as with convert in.png -interlace none out.png");
            return false;
        }
    return true;
}

// Decodes every row of the image whose header has been read, classes its pixels and adds
// them to each reading that still fits; false, with reason in libpng's words, when the PNG
// is damaged or cut. It stops early, with true, once no reading fits.
bool readPixels(PngDecoder& decoder, const PngHeader& header, PixelClasses& classes,
                std::vector<CellReading>& readings, Failure& reason) {
    // Two rows, the one read and the one before, which a scaled sheet mostly repeats.
    std::vector<std::uint8_t> rows(2 * header.rowBytes);
    std::vector<std::uint8_t> rowClasses(header.width);
    PngRowPlace place;
    for (std::size_t n = 0;; ++n) {
        std::uint8_t* row = rows.data() + n % 2 * header.rowBytes;
        const std::uint8_t* before = rows.data() + (n + 1) % 2 * header.rowBytes;
        switch (decoder.readRow(row, place, reason)) {
        case PngDecoder::Read::failed:
            return false;
        case PngDecoder::Read::end:
            for (CellReading& reading : readings)
                reading.finish();
            return decoder.finish(reason);
        case PngDecoder::Read::row:
            break;
        }
        bool repeat = n > 0 && !header.interlaced && std::memcmp(row, before, header.rowBytes) == 0;
        const std::uint8_t* bytes = repeat ? classes.again(row, rowClasses.data())
                                           : classes.take(row, place.count, rowClasses.data());
        bool any = false;
        for (CellReading& reading : readings)
            if (reading.fits()) {
                reading.add(place, bytes, classes.byteClasses(), repeat);
                any = true;
            }
        if (!any)
            return true;
    }
}

Diagnostic damaged(const Failure& reason) {
    return aboutFile("the PNG cannot be read: " + quoteControlBytes(reasonOf(reason)));
}

// The rows that the glyphs of reading have: the cell's, but in a low font's sheet without
// its text chunk, whose cells draw glyphs of fewestRows to cellHeight rows alike. Its glyphs
// then have the rows down to the lowest that any has ink in, as a font's descenders
// reach its bottom row, with a note that says so where that is a guess.
unsigned glyphRows(const CellReading& reading, bool byOpacity, FontBuilder& font) {
    const CellGrid& g = reading.grid();
    if (!g.own || g.fewestRows >= g.cellHeight)
        return g.cellHeight;
    std::size_t stride = rowBytes(g.cellWidth);
    unsigned inked = 0; // rows from the top down to the lowest with ink
    for (unsigned cell = 0; cell < reading.codeCells(); ++cell) {
        if (reading.missing(cell))
            continue;
        const std::uint8_t* bits = reading.bits(byOpacity, cell);
        for (unsigned y = inked; y < g.cellHeight; ++y)
            for (std::size_t i = 0; i < stride; ++i)
                if (bits[y * stride + i] != 0)
                    inked = y + 1;
    }
    unsigned rows = std::max(g.fewestRows, inked);
    if (rows == g.cellHeight) // ink in the bottom row: no fewer rows would draw it
        return rows;
    font.note("the sheet does not say how many rows its glyphs have (fonttab-sheet's text chunk "
              "is gone), and its cells, as high as their labels, draw glyphs of " +
              std::to_string(g.fewestRows) + " to " + std::to_string(g.cellHeight) +
              " rows alike: read as " + std::to_string(rows) + ", down to the lowest ink");
    return rows;
}

// Gives font the glyphs of the cells that reading read, by the transparency rule or the
// luminance rule, with their top rows rows; false, with failure, when a cell past 0x7f has
// ink.
bool takeCells(const CellReading& reading, bool byOpacity, unsigned rows, FontBuilder& font,
               Diagnostic& failure) {
    const CellGrid& g = reading.grid();
    font.setHeight(rows, 0);
    std::vector<std::string> past;
    for (unsigned cell = 0; cell < g.cells(); ++cell) {
        unsigned code = g.first + cell;
        if (reading.missing(cell))
            continue;
        if (code >= tableCodes) {
            if (reading.inked(byOpacity, cell))
                past.push_back(hexText(code));
            continue;
        }
        if (!font.wants(code, std::nullopt))
            continue;
        if (reading.mixed(byOpacity, cell))
            font.note("cell " + codeName(code) + " has squares of " + size(g.scale, g.scale) +
                      " pixels of more than one colour: read by majority");
        Glyph glyph;
        glyph.code = code;
        glyph.bitmap.width = static_cast<std::int32_t>(g.cellWidth);
        glyph.bitmap.height = static_cast<std::int32_t>(rows);
        const std::uint8_t* bits = reading.bits(byOpacity, cell);
        glyph.bitmap.bits.assign(bits, bits + rows * rowBytes(g.cellWidth));
        font.add(std::move(glyph), code, std::nullopt);
    }
    if (!past.empty()) {
        failure = aboutFile("ink in the cells past the last code " + codeHex(tableCodes - 1) +
                            ", which would be " + joined(past, 4) +
                            ": give --first, or leave them blank");
        return false;
    }
    return true;
}

} // namespace

bool looksLikePng(std::string_view bytes) {
    return looksLikePngSignature(bytes);
}

bool readPng(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
             Diagnostic& failure) {
    PngDecoder decoder(bytes);
    PngHeader header;
    Failure reason;
    if (!decoder.readHeader(header, reason)) {
        failure = damaged(reason);
        return false;
    }
    if (std::optional<std::string> refused = refusedSize(header)) {
        failure = aboutFile(*refused);
        return false;
    }
    std::vector<CellGrid> grids;
    if (!sheetGrids(header, options.sheet, grids, failure))
        return false;
    bool invert = options.sheet.invert;
    // The first pass takes the darkest and the lightest colours to be black and white.
    PixelClasses classes(header, fullLuminance);
    std::vector<CellReading> readings;
    for (const CellGrid& grid : grids)
        readings.emplace_back(grid, header.width, header.interlaced, invert,
                              classes.mayBeTranslucent());
    if (!readPixels(decoder, header, classes, readings, reason)) {
        failure = damaged(reason);
        return false;
    }
    const CellReading* read = nullptr;
    for (const CellReading& reading : readings)
        if (reading.fits()) {
            read = &reading;
            break;
        }
    if (read == nullptr) {
        failure = aboutFile("an image of the size of a sheet that fonttab-sheet draws at --scale " +
                            std::to_string(grids.front().scale) +
                            ", but without its grid: give --cell WxH, and how its cells lie, "
                            "for another sheet");
        return false;
    }
    bool byOpacity = classes.translucent();
    std::optional<CellReading> again;
    std::uint32_t darkLimit = classes.darkest() + classes.lightest();
    if (!byOpacity && classes.darkBetween(fullLuminance, darkLimit)) {
        // Some colour lies between the first pass's middle and the image's own: the pixels
        // are classed again, by the image's own darkest and lightest colours.
        PngDecoder second(bytes);
        PngHeader same;
        if (!second.readHeader(same, reason)) {
            failure = damaged(reason);
            return false;
        }
        std::vector<CellReading> only{
            CellReading(read->grid(), same.width, same.interlaced, invert, false)};
        PixelClasses byImage(same, darkLimit);
        if (!readPixels(second, same, byImage, only, reason)) {
            failure = damaged(reason);
            return false;
        }
        again = std::move(only.front());
        read = &*again;
    }
    unsigned rows = glyphRows(*read, byOpacity, font);
    return takeCells(*read, byOpacity, rows, font, failure);
}

namespace {

// An image format that the import does not read: its name, the extension of its files and
// whether bytes begin as it does.
struct OtherImage {
    const char* name;
    const char* extension;
    bool (*looksLike)(std::string_view bytes);
};

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

// "P" and the format's digit, then white space, as every portable anymap begins.
template <char digit> bool anymap(std::string_view bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] == digit &&
           std::string_view(" \t\n\r").find(bytes[2]) != std::string_view::npos;
}

// "BM", then the reserved bytes 6 to 9, which are zero, and the size of the header that
// follows the file's own, one of those that the format's versions have.
bool bmp(std::string_view bytes) {
    if (bytes.size() < 18 || !startsWith(bytes, "BM") ||
        bytes.substr(6, 4) != std::string_view("\0\0\0\0", 4))
        return false;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::uint32_t header = at(14) | at(15) << 8 | at(16) << 16 | std::uint32_t{at(17)} << 24;
    for (std::uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (header == known)
            return true;
    return false;
}

constexpr OtherImage otherImages[] = {
    {"BMP", "bmp", bmp},
    {"GIF", "gif",
     [](std::string_view b) { return startsWith(b, "GIF87a") || startsWith(b, "GIF89a"); }},
    {"JPEG", "jpg", [](std::string_view b) { return startsWith(b, "\xff\xd8\xff"); }},
    {"TIFF", "tif",
     [](std::string_view b) {
         return startsWith(b, std::string_view("II*\0", 4)) ||
                startsWith(b, std::string_view("MM\0*", 4));
     }},
    {"WebP", "webp",
     [](std::string_view b) { return startsWith(b, "RIFF") && b.substr(8, 4) == "WEBP"; }},
    {"PBM", "pbm", [](std::string_view b) { return anymap<'1'>(b) || anymap<'4'>(b); }},
    {"PGM", "pgm", [](std::string_view b) { return anymap<'2'>(b) || anymap<'5'>(b); }},
    {"PPM", "ppm", [](std::string_view b) { return anymap<'3'>(b) || anymap<'6'>(b); }},
    {"PAM", "pam", anymap<'7'>},
};

const OtherImage* otherImage(std::string_view bytes) {
    for (const OtherImage& image : otherImages)
        if (image.looksLike(bytes))
            return &image;
    return nullptr;
}

} // namespace

bool looksLikeOtherImage(std::string_view bytes) {
    return otherImage(bytes) != nullptr;
}

bool refuseOtherImage(std::string_view bytes, const ImportOptions&, FontBuilder&,
                      Diagnostic& failure) {
    const OtherImage* image = otherImage(bytes);
    failure = aboutFile(std::string("a ") + (image ? image->name : "") +
                        " image, where the import reads glyph sheets as PNG: make a PNG of it "
                        "first, as with ImageMagick's convert in." +
                        (image ? image->extension : "") + " out.png");
    return false;
}

} // namespace fonttab
