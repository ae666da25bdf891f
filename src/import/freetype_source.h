// What a font that FreeType reads says of where it comes from: its size, and its copyright
// and licence as its BDF properties (PCF) or its name records (TrueType, OpenType) state them.
#ifndef FONTTAB_FREETYPE_SOURCE_H
#define FONTTAB_FREETYPE_SOURCE_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include "glyph_bitmap.h"

namespace fonttab {

// The source of face, whose size is set: a PCF font's PIXEL_SIZE, COPYRIGHT and NOTICE
// properties, as a BDF font's are read; any other font's pixels per em at that size and its
// name records 0, 13 and 14 (copyright, licence, licence URL), each from its Windows Unicode
// record in US English, else another Windows or Unicode one (UTF-16), else its Macintosh
// Roman one (its ASCII alone).
FontSource freetypeSource(FT_Face face);

} // namespace fonttab

#endif
