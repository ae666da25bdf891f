// Font tables in: the C arrays that fonttab writes, read back into glyph bitmaps, also after
// a person has respaced them, rewritten their values or moved their comments, and the
// tables of the same layout in public font headers.
#ifndef FONTTAB_TABLE_READER_H
#define FONTTAB_TABLE_READER_H

#include <string_view>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// Whether text begins as a C array does: after blanks, comments and preprocessor lines, two
// words or more (a type and the array's name), then its first '['.
bool looksLikeTable(std::string_view text);

// Reads the font table in text into font, ascent the table's height H and descent 0: entry
// c is code c, and of that code point, 8 columns wide, bit k of a value in column k, the
// values that it lacks zero; it is a glyph when it has a set bit or a Char comment names it.
// A last entry with its Char comment and fewer than H values is the glyph that the source
// ends inside (see BitmapFont::cutShort), its bitmap those values' rows alone. text may hold
// several arrays, one after the other: the options' table names the one read, and every
// other is passed over; an empty name takes the only one of the shape NAME[128][H], passing
// over the arrays of other shapes. Sizes are read as values are. False, with failure naming
// the offending line, when an array read or passed over is malformed or cut short, the
// array read is not of the shape TYPE NAME[128][H] with TYPE a byte, or the choice fails.
bool readTable(std::string_view text, const ImportOptions& options, FontBuilder& font,
               Diagnostic& failure);

} // namespace fonttab

#endif
