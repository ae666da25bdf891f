// --crop: the rows at the top and the bottom of a font's cell that no glyph has ink in,
// dropped so that the table holds fewer bytes a glyph, and the columns at its left, so that
// a font drawn a column in from the left fits the cell's seven.
#ifndef FONTTAB_CROP_H
#define FONTTAB_CROP_H

#include <optional>
#include <string>

#include "glyph_bitmap.h"

namespace fonttab {

// Drops from font's cell the rows at its top and at its bottom that are blank in every glyph
// that a describable code takes, keeping at least one row (the one on the baseline, or the
// nearest, when no glyph has ink), and returns the note that says how many went.
std::string cropRows(BitmapFont& font);

// Moves every glyph of font left by the columns at the left of the cell that are blank in
// every glyph that a describable code takes, ink outside the cell counted, so that no column
// with ink is dropped; returns the note that says how many went, or nothing when none did
// (some glyph has ink in column 0 or left of it, or none has ink).
std::optional<std::string> cropColumns(BitmapFont& font);

} // namespace fonttab

#endif
