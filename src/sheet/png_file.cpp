#include "png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace fonttab {

namespace {

// What libpng's callbacks report back: the errno of a failed write, else libpng's message.
struct WriteState {
    std::FILE* out;
    int writeErrno;
    char message[128]; // copied: libpng may format it in a buffer that the jump discards
};

void writeData(png_structp png, png_bytep data, std::size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    errno = 0;
    if (std::fwrite(data, 1, length, state->out) != length) {
        state->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "write error");
    }
}

// The stream is flushed by its owner, who also checks the flush.
void flushData(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state->writeErrno == 0)
        std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

// The writer sets no value that libpng would warn about.
void onWarning(png_structp, png_const_charp) {}

// The part that libpng may jump out of: nothing here has a destructor, and nothing set
// after setjmp is read after the jump.
bool writeRows(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height,
               PngRowSource source, void* context, std::uint8_t* row, png_textp text) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (text != nullptr)
        png_set_text(png, info, text, 1);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        source(context, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool writeGreyPng(std::FILE* out, std::uint32_t width, std::uint32_t height, PngRowSource source,
                  void* context, Failure& failure, const PngText* text) {
    std::vector<std::uint8_t> row(width);
    // libpng copies the chunk's text when it is set, and takes the pointers as not const.
    png_text chunk{};
    if (text != nullptr) {
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<png_charp>(text->keyword);
        chunk.text = const_cast<png_charp>(text->text);
    }
    WriteState state{out, 0, "out of memory"};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok) {
        png_set_write_fn(png, &state, writeData, flushData);
        ok = writeRows(png, info, width, height, source, context, row.data(),
                       text != nullptr ? &chunk : nullptr);
    }
    png_destroy_write_struct(&png, &info);
    if (!ok)
        failure =
            state.writeErrno != 0 ? systemFailure(state.writeErrno) : failureText(state.message);
    return ok;
}

} // namespace fonttab
