// --crop: the rows at the top and the bottom of a font's cell that no glyph has ink in,
// dropped so that the table holds fewer bytes a glyph.
#ifndef FONTTAB_CROP_H
#define FONTTAB_CROP_H

#include <string>

#include "glyph_bitmap.h"

namespace fonttab {

// Drops from font's cell the rows at its top and at its bottom that are blank in every glyph
// that a describable code takes, keeping at least one row (the one on the baseline, or the
// nearest, when no glyph has ink), and returns the note that says how many went.
std::string cropRows(BitmapFont& font);

} // namespace fonttab

#endif
