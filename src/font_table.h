// Font description in, font table out.
#ifndef FONTTAB_FONT_TABLE_H
#define FONTTAB_FONT_TABLE_H

#include <cstdint>
#include <cstdio>

#include "text_helpers.h"

namespace fonttab {

// Converts the font description read from f into a font table on standard output; false
// after a malformed line or a read error, each reported once. name is the path given for
// f: it names f in messages and is the source of the array name.
bool makeFontFromStream(std::FILE* f, const char* name);

// Converts the pixelHeight row lines of one glyph block, counting each line read in
// lineNum; false after a row line of the wrong length or a read error.
bool makeGlyph(Input& f, const char* name, std::uint64_t& lineNum, std::uint8_t pixelHeight);

} // namespace fonttab

#endif
