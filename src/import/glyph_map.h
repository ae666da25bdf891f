// Glyphs placed at table codes by their Unicode code points: the pairs CODE=U+XXXX of
// --map and of map files, their placing over a font's own rule, and the listing of the
// glyphs that a font offers.
#ifndef FONTTAB_GLYPH_MAP_H
#define FONTTAB_GLYPH_MAP_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "glyph_bitmap.h"
#include "import_options.h"

namespace fonttab {

// Adds to map the pairs of text, separated by commas, blanks around each part allowed:
// CODE=U+XXXX, CODE a C number (0x41, 65, 0101) of a code from 0x01 to 0x7f but 0x0a and
// 0x0d, not already in map, and U+ followed by 4 to 6 hex digits, at most U+10FFFF. False,
// with failure saying which pair is wrong and why, when one is.
bool parseMapPairs(std::string_view text, GlyphMap& map, Failure& failure);

// Adds to map the pairs of a map file: on each line none, one or more of them as
// parseMapPairs reads them, and "#" with the rest of its line a comment. False, with failure
// naming the line, when a pair is wrong.
bool parseMapFile(std::string_view text, GlyphMap& map, Diagnostic& failure);

// Makes each code of map take the glyph of its code point in font. False, with a failure
// for each code point that font has no glyph for, or one when it gives no code points at
// all, when a code point is missing.
bool applyMap(BitmapFont& font, const GlyphMap& map, std::vector<Diagnostic>& failures);

// One line for each glyph of font, by ascending code point, then by ascending code for the
// glyphs without one: its code point (U+00B0) or its code (0x41); the character itself,
// quoted, where it shows as one; the table codes that take it without a map, or "-"; whether it
// fits the description's cell, and where its ink lies when it does not. A glyph of several
// code points has a line for each.
std::string listGlyphs(const BitmapFont& font);

// Writes the lines of listGlyphs piece by piece through write, as they are made; false as
// soon as write is.
bool writeGlyphList(const BitmapFont& font, const std::function<bool(std::string_view)>& write);

} // namespace fonttab

#endif
