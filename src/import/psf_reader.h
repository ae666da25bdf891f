// PSF fonts in: the Linux console's bitmap fonts, versions 1 and 2, read into glyph bitmaps.
#ifndef FONTTAB_PSF_READER_H
#define FONTTAB_PSF_READER_H

#include <string_view>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// Whether bytes begin with the magic number of PSF 1 or PSF 2.
bool looksLikePsf(std::string_view bytes);

// Reads the PSF font in bytes into font: with a Unicode table, each glyph with the code
// points that it lists by itself, and code c takes the glyph of U+c; without one, code c
// takes glyph c, whose code c is. False, with failure naming the byte offset, when the font
// is malformed or its height is out of range.
bool readPsf(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
             Diagnostic& failure);

} // namespace fonttab

#endif
