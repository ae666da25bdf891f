// BDF fonts in: the text format of X11 bitmap fonts, read into glyph bitmaps.
#ifndef FONTTAB_BDF_READER_H
#define FONTTAB_BDF_READER_H

#include <string>
#include <string_view>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// Whether bytes begin as a BDF font does, with the keyword STARTFONT.
bool looksLikeBdf(std::string_view bytes);

// A property's value as a string: the text between its quotes, with each doubled quote
// one, or the bare word of a property written without them.
std::string bdfPropertyString(std::string_view args);

// Reads the BDF font text into font: each glyph with the code of its ENCODING, and the code
// point of that code by the character set that the properties CHARSET_REGISTRY and
// CHARSET_ENCODING name (see charset.h); a glyph with "ENCODING -1 n" has code n and no code
// point. False, with failure naming the offending line, when the font is malformed.
bool readBdf(std::string_view text, const ImportOptions& options, FontBuilder& font,
             Diagnostic& failure);

} // namespace fonttab

#endif
