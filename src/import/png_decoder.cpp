#include "png_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace fonttab {

// The state of one decoding. libpng reports an error by a longjmp to the setjmp of the
// function that called it, so every call into libpng that may fail is made by one of the
// small functions below, whose frames hold nothing with a destructor; so is this struct.
struct PngDecoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;                  // the next byte that libpng reads
    char message[160] = "out of memory"; // copied: libpng may format it in a buffer of its own
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool interlaced = false;
    int pass = 0;                // the pass being read: 0 to 6, or 0 alone
    std::uint32_t rowInPass = 0; // the next row of it
};

namespace {

// Jumps to the setjmp of the call into libpng, as png_longjmp does, through the buffer
// that png_jmpbuf gives.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngDecoding*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

// The import reports what fails, not what libpng merely notices (a chunk of no concern to
// the pixels with a bad checksum, an unknown colour profile).
void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep out, std::size_t length) {
    auto* s = static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (s->size - s->at < length)
        onError(png, "the file ends before the PNG does");
    std::memcpy(out, s->data + s->at, length);
    s->at += length;
}

bool readInfo(PngDecoding* s) {
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_info(s->png, s->info);
    if (png_get_bit_depth(s->png, s->info) < 8)
        png_set_packing(s->png);
    png_read_update_info(s->png, s->info);
    return true;
}

bool readOneRow(PngDecoding* s, png_bytep row) {
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_row(s->png, row, nullptr);
    return true;
}

bool readEnd(PngDecoding* s) {
    if (setjmp(png_jmpbuf(s->png)))
        return false;
    png_read_end(s->png, nullptr);
    return true;
}

// The rows and the columns of pass of an image of s's size; without interlacing, one pass
// of the whole image.
std::uint32_t passRows(const PngDecoding* s, int pass) {
    return s->interlaced ? PNG_PASS_ROWS(s->height, pass) : s->height;
}

std::uint32_t passColumns(const PngDecoding* s, int pass) {
    return s->interlaced ? PNG_PASS_COLS(s->width, pass) : s->width;
}

} // namespace

// Known without libpng, which is loaded only for a PNG.
bool looksLikePngSignature(std::string_view bytes) {
    return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

PngDecoder::PngDecoder(std::string_view bytes) : state_(std::make_unique<PngDecoding>()) {
    state_->data = reinterpret_cast<const unsigned char*>(bytes.data());
    state_->size = bytes.size();
}

PngDecoder::~PngDecoder() {
    if (state_->png != nullptr)
        png_destroy_read_struct(&state_->png, &state_->info, nullptr);
}

bool PngDecoder::readHeader(PngHeader& header, Failure& failure) {
    PngDecoding* s = state_.get();
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, onError, onWarning);
    s->info = s->png != nullptr ? png_create_info_struct(s->png) : nullptr;
    if (s->info == nullptr) {
        failure = failureText(s->message);
        return false;
    }
    png_set_read_fn(s->png, s, readData);
    if (!readInfo(s)) {
        failure = failureText(s->message);
        return false;
    }
    png_structp png = s->png;
    png_infop info = s->info;
    header = PngHeader{};
    header.width = s->width = png_get_image_width(png, info);
    header.height = s->height = png_get_image_height(png, info);
    header.bitDepth = png_get_bit_depth(png, info);
    header.colour = static_cast<PngColour>(png_get_color_type(png, info));
    header.interlaced = s->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    header.rowBytes = png_get_rowbytes(png, info);

    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p colour = nullptr;
    bool hasTransparency = png_get_tRNS(png, info, &alphas, &alphaCount, &colour) != 0;
    png_colorp palette = nullptr;
    int colours = 0;
    if (png_get_PLTE(png, info, &palette, &colours) != 0 && header.colour == PngColour::palette)
        for (int i = 0; i < colours; ++i)
            header.palette.push_back(
                {palette[i].red, palette[i].green, palette[i].blue,
                 hasTransparency && i < alphaCount ? alphas[i] : std::uint8_t{255}});
    if (hasTransparency && colour != nullptr &&
        (header.colour == PngColour::grey || header.colour == PngColour::rgb))
        header.transparent =
            header.colour == PngColour::grey
                ? std::array<std::uint16_t, 3>{colour->gray, colour->gray, colour->gray}
                : std::array<std::uint16_t, 3>{colour->red, colour->green, colour->blue};
    png_textp texts = nullptr;
    int textCount = 0;
    png_get_text(png, info, &texts, &textCount);
    for (int i = 0; i < textCount; ++i)
        header.texts.emplace_back(texts[i].key, std::string(texts[i].text, texts[i].text_length));
    return true;
}

PngDecoder::Read PngDecoder::readRow(std::uint8_t* row, PngRowPlace& place, Failure& failure) {
    PngDecoding* s = state_.get();
    // libpng passes over the passes that hold no pixel of a small image, and so does this.
    while (s->pass < 7 && (s->rowInPass >= passRows(s, s->pass) || passColumns(s, s->pass) == 0)) {
        if (!s->interlaced)
            return Read::end;
        ++s->pass;
        s->rowInPass = 0;
    }
    if (s->pass >= 7)
        return Read::end;
    int pass = s->pass;
    std::uint32_t j = s->rowInPass++;
    place.y = s->interlaced ? PNG_ROW_FROM_PASS_ROW(j, pass) : j;
    place.x0 = s->interlaced ? PNG_PASS_START_COL(pass) : 0;
    place.dx = s->interlaced ? PNG_PASS_COL_OFFSET(pass) : 1;
    place.count = passColumns(s, pass);
    if (!readOneRow(s, row)) {
        failure = failureText(s->message);
        return Read::failed;
    }
    return Read::row;
}

bool PngDecoder::finish(Failure& failure) {
    if (!readEnd(state_.get())) {
        failure = failureText(state_->message);
        return false;
    }
    return true;
}

} // namespace fonttab
