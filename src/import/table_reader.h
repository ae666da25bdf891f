// Font tables in: the C arrays that fonttab writes, read back into glyph bitmaps, also after
// a person has respaced them, rewritten their values or moved their comments.
#ifndef FONTTAB_TABLE_READER_H
#define FONTTAB_TABLE_READER_H

#include <string_view>

#include "diagnostic.h"
#include "glyph_bitmap.h"

namespace fonttab {

// Whether text begins as a font table does: after blanks and comments, words that hold
// uint8_t and end in the array's name, then its first '['.
bool looksLikeTable(std::string_view text);

// Reads the font table in text into font, ascent the table's height H and descent 0: each
// entry that a Char comment names is the glyph of its code, 8 columns wide, bit k of a value
// in column k. text may hold several tables, one after the other: name picks one, and an
// empty name takes the only one. False, with failure naming the offending line, when a table
// is malformed or not of the shape uint8_t NAME[128][H], or the choice fails.
bool readTable(std::string_view text, std::string_view name, BitmapFont& font, Diagnostic& failure);

} // namespace fonttab

#endif
