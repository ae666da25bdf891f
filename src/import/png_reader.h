// PNG glyph sheets in: fonttab-sheet's own, whose layout the image shows, and any other grid
// of cells that the options describe, read a row at a time into glyph bitmaps. Images of
// other formats are named and refused, with the way to a PNG.
#ifndef FONTTAB_PNG_READER_H
#define FONTTAB_PNG_READER_H

#include <cstdint>
#include <string_view>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// The largest image that the import decodes: a bound of its time, and of the memory of a
// row and of the tables of its columns.
inline constexpr std::uint32_t maxImageSide = 65536;
inline constexpr std::uint64_t maxImagePixels = std::uint64_t{1} << 30;
// An interlaced image's passes each cover the whole image, so its reading counts every font
// pixel of its cells at once: at most this many.
inline constexpr std::uint64_t maxInterlacedCounts = std::uint64_t{1} << 22;

// Whether bytes begin with the PNG signature.
bool looksLikePng(std::string_view bytes);

// Reads the PNG glyph sheet in bytes into font, the cells as options.sheet lays them out,
// or as fonttab-sheet does without --cell: each cell's code takes its glyph, as high as the
// cell, its pixels those that the ink rule sets (see fonttab-import(1)); a cell of
// fonttab-sheet's grey has none. False, with failure, for an image that libpng refuses, one
// too large, or one whose size or pixels are not such a sheet.
bool readPng(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
             Diagnostic& failure);

// Whether bytes begin as an image of a format other than PNG does: BMP, GIF, JPEG, TIFF,
// WebP, or one of the portable anymaps (PBM, PGM, PPM, PAM).
bool looksLikeOtherImage(std::string_view bytes);

// Fails, with failure naming the image's format and how to make a PNG of it.
bool refuseOtherImage(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                      Diagnostic& failure);

} // namespace fonttab

#endif
