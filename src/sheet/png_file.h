// Writing one 8-bit grey PNG, a row at a time, with libpng.
#ifndef FONTTAB_PNG_FILE_H
#define FONTTAB_PNG_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "failure.h"

namespace fonttab {

// Fills row, which holds the image's width in pixels, with row y of the image.
using PngRowSource = void (*)(void* context, std::size_t y, std::uint8_t* row);

// A text chunk (tEXt): its keyword, 1 to 79 printable Latin-1 characters, and its text.
struct PngText {
    const char* keyword;
    const char* text;
};

// Writes a PNG of width by height grey pixels to out, taking row 0 to height - 1 from
// source in turn; nothing but the header, the text chunk text where there is one, the
// pixels and the end, so that the same pixels give the same file. false with the reason (a
// write error, or libpng's message) after a failure; out is not flushed.
bool writeGreyPng(std::FILE* out, std::uint32_t width, std::uint32_t height, PngRowSource source,
                  void* context, Failure& failure, const PngText* text = nullptr);

} // namespace fonttab

#endif
