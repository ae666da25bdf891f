#include "font_import.h"

#include <algorithm>
#include <utility>

#include "bdf_reader.h"
#include "crop.h"
#include "description_writer.h"
#include "freetype_reader.h"
#include "gzip_input.h"
#include "psf_reader.h"
#include "size_choice.h"
#include "table_reader.h"

namespace fonttab {

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

bool readFormat(std::string_view bytes, const ImportOptions& options, BitmapFont& font,
                Diagnostic& failure, const KeptCodePoints& keep) {
    if (looksLikeBdf(bytes))
        return readBdf(bytes, font, failure, keep);
    if (looksLikePsf(bytes))
        return readPsf(bytes, font, failure, keep);
    if (looksLikeTable(bytes))
        return readTable(bytes, options.table, font, failure);
    if (readFreetype(bytes, options.pixelSize, font, failure, keep))
        return true;
    if (failure.text.empty())
        failure = aboutFile("neither a BDF font (which begins with STARTFONT), a PSF font, a "
                            "font table nor a font that FreeType reads");
    return false;
}

// Reads the font in bytes, which become the un-gzipped bytes of a gzip-compressed font:
// the compressed bytes go before the font is read, and a large font is in memory once.
bool readFont(std::string& bytes, const ImportOptions& options, BitmapFont& font,
              Diagnostic& failure, const KeptCodePoints& keep) {
    return unzipFont(bytes, failure) && readFormat(bytes, options, font, failure, keep);
}

} // namespace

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
    Diagnostic failure;
    if (!readFormat(bytes, options, font, failure, keep)) {
        failures.push_back(failure);
        return false;
    }
    if (options.codes)
        keepCodes(font, *options.codes);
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
                      " for " + listed(leftOut) + ", which a description cannot hold"));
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
    BitmapFont font;
    if (!readFont(bytes, options, font, failure, KeptCodePoints{})) {
        result.diagnostics.push_back(failure);
        return result;
    }
    result.description = listGlyphs(font);
    result.ok = true;
    return result;
}

} // namespace fonttab
