#include "font_reading.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "bdf_reader.h"
#include "glyph_map.h"
#include "gzip_input.h"
#include "png_reader.h"
#include "psf_reader.h"
#include "table_reader.h"

namespace fonttab {

namespace {

// A format that the import knows by its first bytes: whether bytes look like it, and its
// reader.
struct Format {
    bool (*looksLike)(std::string_view bytes);
    bool (*read)(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                 Diagnostic& failure);
};

// In the order tried; FreeType reads what none of them claims.
constexpr Format formats[] = {
    {looksLikeBdf, readBdf},
    {looksLikePsf, readPsf},
    {looksLikeTable, readTable},
    {looksLikePng, readPng},
    {looksLikeOtherImage, refuseOtherImage},
};

} // namespace

bool FontFile::load(std::string bytes, Diagnostic& failure) {
    if (!looksLikeGzip(bytes)) {
        bytes_ = std::move(bytes);
        return true;
    }
    return gunzip(bytes, bytes_, failure);
}

bool FontFile::freetypeFormat() const {
    return std::none_of(std::begin(formats), std::end(formats),
                        [&](const Format& format) { return format.looksLike(bytes_); });
}

bool FontFile::openFace(Diagnostic& failure) {
    if (!tried_) {
        tried_ = true;
        opened_ = face_.open(bytes_, openFailure_);
    }
    if (!opened_)
        failure = openFailure_;
    return opened_;
}

bool FontFile::read(const ImportOptions& options, FontBuilder& font, Diagnostic& failure) {
    for (const Format& format : formats) {
        if (!format.looksLike(bytes_))
            continue;
        if (format.read(bytes_, options, font, failure))
            return true;
        if (!failure.text.empty())
            return false;
    }
    if (openFace(failure) && face_.read(options, font, failure))
        return true;
    // A reader says why it failed, but FreeType, on bytes of no format it knows.
    if (failure.text.empty())
        failure = aboutFile("neither a BDF font (which begins with STARTFONT), a PSF font, a "
                            "font table nor a font that FreeType reads");
    return false;
}

bool FontFile::takeGlyphs(const ImportOptions& options, BitmapFont& font,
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
    if (options.crop)
        builder.cropLater();
    Diagnostic failure;
    if (!read(options, builder, failure)) {
        failures.push_back(failure);
        return false;
    }
    font = builder.take();
    return applyMap(font, options.map, failures);
}

const FontSizes* FontFile::freetypeSizes() {
    Diagnostic ignored;
    if (!freetypeFormat() || !openFace(ignored))
        return nullptr;
    return &face_.sizes();
}

} // namespace fonttab
