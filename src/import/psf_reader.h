// PSF fonts in: the Linux console's bitmap fonts, versions 1 and 2, read into glyph bitmaps.
#ifndef FONTTAB_PSF_READER_H
#define FONTTAB_PSF_READER_H

#include <string_view>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

// Whether bytes begin with the magic number of PSF 1 or PSF 2.
bool looksLikePsf(std::string_view bytes);

// Reads the PSF font in bytes into font: with a Unicode table, code c takes the first glyph
// that lists the code point c, without one glyph c. False, with failure naming the byte
// offset, when the font is malformed or its height is not 1 to 255.
bool readPsf(std::string_view bytes, BitmapFont& font, Diagnostic& failure);

} // namespace fonttab

#endif
