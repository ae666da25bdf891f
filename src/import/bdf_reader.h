// BDF fonts in: the text format of X11 bitmap fonts, read into glyph bitmaps.
#ifndef FONTTAB_BDF_READER_H
#define FONTTAB_BDF_READER_H

#include <string_view>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

// Whether bytes begin as a BDF font does, with the keyword STARTFONT.
bool looksLikeBdf(std::string_view bytes);

// Reads the BDF font text into font: table code c takes the first glyph whose ENCODING is c,
// and the first glyph of each code point counts, by the character set that the properties
// CHARSET_REGISTRY and CHARSET_ENCODING name (see charset.h); a glyph with "ENCODING -1 n"
// has code n and no code point. Only the code points that keep names are kept. False, with
// failure naming the offending line, when the font is malformed.
bool readBdf(std::string_view text, BitmapFont& font, Diagnostic& failure,
             const KeptCodePoints& keep = {});

} // namespace fonttab

#endif
