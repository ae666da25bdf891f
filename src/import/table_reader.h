// Font tables in: the C arrays that fonttab writes, read back into glyph bitmaps, also after
// a person has respaced them, rewritten their values or moved their comments.
#ifndef FONTTAB_TABLE_READER_H
#define FONTTAB_TABLE_READER_H

#include <string_view>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// Whether text begins as a font table does: after blanks and comments, words that hold
// uint8_t and end in the array's name, then its first '['.
bool looksLikeTable(std::string_view text);

// Reads the font table in text into font, ascent the table's height H and descent 0: each
// entry that a Char comment names is the glyph of its code, and of that code point, 8
// columns wide, bit k of a value in column k. text may hold several tables, one after the
// other: the options' table names one, and an empty name takes the only one. False, with
// failure naming the offending line, when a table is malformed or not of the shape
// uint8_t NAME[128][H], or the choice fails.
bool readTable(std::string_view text, const ImportOptions& options, FontBuilder& font,
               Diagnostic& failure);

} // namespace fonttab

#endif
