#include "font_reading.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "bdf_reader.h"
#include "glyph_map.h"
#include "gzip_input.h"
#include "libraries.h"
#include "png_reader.h"
#include "psf_reader.h"
#include "table_reader.h"

namespace fonttab {

namespace {

// A format that the import knows by its first bytes: whether bytes look like it, its reader,
// and the shared library that the reader needs, loaded before it reads.
struct Format {
    bool (*looksLike)(std::string_view bytes);
    bool (*read)(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                 Diagnostic& failure);
    Library library;
};

// In the order tried; FreeType reads what none of them claims.
constexpr Format formats[] = {
    {looksLikeBdf, readBdf, Library::none},
    {looksLikePsf, readPsf, Library::none},
    {looksLikeTable, readTable, Library::none},
    {looksLikePng, readPng, Library::png},
    {looksLikeOtherImage, refuseOtherImage, Library::none},
};

// Whether the first bytes of a font begin as FreeType's binary formats do, with a control
// byte (PCF with 0x01, TrueType with 0x00) that begins none of the import's own formats,
// whatever follows: the text of BDF and of a font table, nor PSF's magic numbers.
bool binaryStart(std::string_view first) {
    if (first.empty())
        return false;
    auto byte = static_cast<unsigned char>(first[0]);
    return byte < 0x20 && !(byte >= '\t' && byte <= '\r');
}

bool claimed(std::string_view bytes) {
    return std::any_of(std::begin(formats), std::end(formats),
                       [&](const Format& format) { return format.looksLike(bytes); });
}

// The first bytes of a gzip-compressed font that tell whether a GzipStream may read it.
constexpr std::size_t sniffedBytes = 4096;

} // namespace

bool FontFile::load(InputBytes bytes, Diagnostic& failure) {
    input_ = std::move(bytes);
    bytes_ = input_.view();
    if (!looksLikeGzip(bytes_))
        return true;
    if (!loadLibrary(Library::zlib, failure))
        return false;
    std::string_view compressed = input_.view();
    std::string first = gunzipStart(compressed, sniffedBytes);
    if (binaryStart(first) && !claimed(first)) {
        stream_ = std::make_unique<GzipStream>();
        if (stream_->open(compressed)) {
            unzipped_ = std::move(first);
            bytes_ = unzipped_;
            return true;
        }
        stream_.reset();
    }
    bool whole = gunzip(compressed, unzipped_, failure); // which says why, where it fails
    input_.clear();
    bytes_ = unzipped_;
    return whole;
}

bool FontFile::freetypeFormat() const {
    return stream_ || !claimed(bytes_);
}

bool FontFile::openFace(Diagnostic& failure) {
    if (!tried_) {
        tried_ = true;
        opened_ = loadLibrary(Library::freetype, openFailure_) &&
                  (stream_ ? face_.open(*stream_, openFailure_) : face_.open(bytes_, openFailure_));
    }
    if (!opened_)
        failure = openFailure_;
    return opened_;
}

bool FontFile::onFace(const std::function<bool(Diagnostic&)>& work, Diagnostic& failure) {
    bool done = work(failure);
    if (!stream_)
        return done;
    if (!streamChecked_) {
        // What FreeType read of the stream stands only once the data is whole to its end,
        // and at the size that the trailer claimed, which FreeType was told.
        streamChecked_ = true;
        std::size_t claimed = stream_->size();
        Diagnostic ignored;
        if (!stream_->finish(ignored)) {
            std::string whole;
            gunzip(input_.view(), whole, streamFailure_); // in the words that gunzip has for it
        } else if (stream_->size() != claimed) {
            tried_ = false;
            done = work(failure);
        }
    }
    if (!streamFailure_.text.empty()) {
        failure = streamFailure_;
        return false;
    }
    return done;
}

bool FontFile::read(const ImportOptions& options, FontBuilder& font, Diagnostic& failure) {
    for (const Format& format : formats) {
        if (stream_ || !format.looksLike(bytes_))
            continue;
        if (!loadLibrary(format.library, failure))
            return false;
        if (format.read(bytes_, options, font, failure))
            return true;
        if (!failure.text.empty())
            return false;
    }
    FontBuilder empty = font.emptyCopy();
    bool first = true;
    if (onFace(
            [&](Diagnostic& why) {
                if (!first)
                    font = empty.emptyCopy(); // a read again starts afresh
                first = false;
                return openFace(why) && face_.read(options, font, why);
            },
            failure))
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
    const FontSizes* sizes = nullptr;
    if (!freetypeFormat() || !onFace(
                                 [&](Diagnostic& why) {
                                     sizes = openFace(why) ? &face_.sizes() : nullptr;
                                     return sizes != nullptr;
                                 },
                                 ignored))
        return nullptr;
    return sizes;
}

} // namespace fonttab
