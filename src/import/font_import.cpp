#include "font_import.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "bdf_reader.h"
#include "crop.h"
#include "description_writer.h"
#include "font_builder.h"
#include "freetype_reader.h"
#include "glyph_map.h"
#include "gzip_input.h"
#include "import_text.h"
#include "png_reader.h"
#include "psf_reader.h"
#include "size_choice.h"
#include "table_reader.h"

namespace fonttab {

namespace {

// A format that the import reads: whether bytes look like it, or nullptr for a reader that
// knows its own formats and is tried on what no other claims; and its reader.
struct Format {
    bool (*looksLike)(std::string_view bytes);
    bool (*read)(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                 Diagnostic& failure);
};

// In the order tried: those known by their first bytes, then FreeType's.
constexpr Format formats[] = {
    {looksLikeBdf, readBdf},
    {looksLikePsf, readPsf},
    {looksLikeTable, readTable},
    {looksLikePng, readPng},
    {looksLikeOtherImage, refuseOtherImage},
    {nullptr, readFreetype},
};

bool readFormat(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                Diagnostic& failure) {
    for (const Format& format : formats) {
        if (format.looksLike && !format.looksLike(bytes))
            continue;
        if (format.read(bytes, options, font, failure))
            return true;
        // A reader says why it failed, but FreeType's, on bytes of no format it knows.
        if (!failure.text.empty())
            return false;
    }
    failure = aboutFile("neither a BDF font (which begins with STARTFONT), a PSF font, a "
                        "font table nor a font that FreeType reads");
    return false;
}

// Reads the font in bytes, which become the un-gzipped bytes of a gzip-compressed font:
// the compressed bytes go before the font is read, and a large font is in memory once.
bool readFont(std::string& bytes, const ImportOptions& options, FontBuilder& font,
              Diagnostic& failure) {
    return unzipFont(bytes, failure) && readFormat(bytes, options, font, failure);
}

} // namespace

bool freetypeFormat(std::string_view bytes) {
    return std::none_of(std::begin(formats), std::end(formats), [&](const Format& format) {
        return format.looksLike && format.looksLike(bytes);
    });
}

bool unzipFont(std::string& bytes, Diagnostic& failure) {
    if (!looksLikeGzip(bytes))
        return true;
    std::string unzipped;
    if (!gunzip(bytes, unzipped, failure))
        return false;
    bytes = std::move(unzipped);
    return true;
}

bool takeGlyphs(std::string_view bytes, const ImportOptions& options, BitmapFont& font,
                std::vector<Diagnostic>& failures) {
    // Only the glyphs of the table codes and of the map's code points are wanted.
    KeptCodePoints keep{false, {}};
    for (const std::optional<char32_t>& cp : options.map)
        if (cp)
            keep.only.push_back(*cp);
    std::sort(keep.only.begin(), keep.only.end());
    FontBuilder builder(std::move(keep));
    if (options.codes)
        builder.takeCodes(*options.codes);
    Diagnostic failure;
    if (!readFormat(bytes, options, builder, failure)) {
        failures.push_back(failure);
        return false;
    }
    font = builder.take();
    return applyMap(font, options.map, failures);
}

ImportResult importFont(std::string bytes, const ImportOptions& options) {
    const GlyphMap& map = options.map;
    const bool clip = options.clip;
    ImportResult result;
    Diagnostic failure;
    BitmapFont font;
    if (!unzipFont(bytes, failure)) {
        result.diagnostics.push_back(failure);
        return result;
    }
    if (!takeGlyphs(bytes, options, font, result.diagnostics)) {
        if (std::vector<Diagnostic> needed;
            options.pixelSize == 0 && sizeNeeded(bytes, options, needed))
            result.diagnostics = needed;
        return result;
    }

    for (std::string& note : font.notes)
        result.diagnostics.push_back(aboutFile(std::move(note)));
    std::int64_t height = std::int64_t{font.ascent} + font.descent;
    std::string cell =
        "the " + std::to_string(cellWidth) + " by " + std::to_string(height) + " cell";
    std::vector<Diagnostic> misfits;
    for (const InkSpan& m : findMisfits(font))
        misfits.push_back(aboutFile("glyph " + codeName(m.code) +
                                    (map[m.code] ? " (" + codePointName(*map[m.code]) + ")" : "") +
                                    (clip ? " clipped to " : " does not fit ") + cell + ": " +
                                    inkText(m)));
    if (!misfits.empty() && !clip) {
        result.diagnostics = misfits;
        result.diagnostics.push_back(aboutFile(
            std::to_string(misfits.size()) + (misfits.size() == 1 ? " glyph does" : " glyphs do") +
            " not fit; --clip drops the pixels outside the cell"));
        return result;
    }

    std::vector<std::string> leftOut;
    bool any = false;
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (font.table[code] && !describable(code))
            leftOut.push_back(codeHex(code));
        any = any || (font.table[code] && describable(code));
    }
    if (!leftOut.empty())
        result.diagnostics.push_back(
            aboutFile("left out the " + std::string(leftOut.size() == 1 ? "glyph" : "glyphs") +
                      " for " + joined(leftOut) + ", which a description cannot hold"));
    result.diagnostics.insert(result.diagnostics.end(), misfits.begin(), misfits.end());
    if (!any)
        result.diagnostics.push_back(aboutFile("the font has no glyph for the codes 0x01 to 0x7f"));
    if (options.crop)
        result.diagnostics.push_back(aboutFile(cropRows(font)));
    if (offTheGrid(bytes, options, failure))
        result.diagnostics.push_back(failure);
    result.description = writeDescription(font);
    result.ok = true;
    return result;
}

ImportResult listFont(std::string bytes, const ImportOptions& options) {
    ImportResult result;
    Diagnostic failure;
    FontBuilder builder(KeptCodePoints{}, Keep::inkSpans);
    if (!readFont(bytes, options, builder, failure)) {
        result.diagnostics.push_back(failure);
        return result;
    }
    result.description = listGlyphs(builder.take());
    result.ok = true;
    return result;
}

} // namespace fonttab
