// PSF fonts in: the Linux console's bitmap fonts, versions 1 and 2, read into glyph bitmaps.
#ifndef FONTTAB_PSF_READER_H
#define FONTTAB_PSF_READER_H

#include <string_view>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

// Whether bytes begin with the magic number of PSF 1 or PSF 2.
bool looksLikePsf(std::string_view bytes);

// Reads the PSF font in bytes into font: with a Unicode table, each glyph that lists a code
// point by itself, the first such glyph of each code point counting, and code c takes the
// glyph of U+c; without one, code c takes glyph c, whose code c is. Only the code points
// that keep names are kept. False, with failure naming the byte offset, when the font is
// malformed or its height is not 1 to 255.
bool readPsf(std::string_view bytes, BitmapFont& font, Diagnostic& failure,
             const KeptCodePoints& keep = {});

} // namespace fonttab

#endif
