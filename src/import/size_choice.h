// Help in choosing a font's size: how many of the glyphs taken fit the cell at each size
// worth showing (--sizes), and the size that an outline font imported without --size needs.
#ifndef FONTTAB_SIZE_CHOICE_H
#define FONTTAB_SIZE_CHOICE_H

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "font_reading.h"
#include "import_options.h"

namespace fonttab {

// The sizes of an outline font that are shown, in pixels per em.
inline constexpr unsigned smallestShownSize = 4, largestShownSize = 48;

// One line for each size worth showing of the font in bytes (each strike of a bitmap font
// that FreeType reads, 4 to 48 pixels per em of an outline font and its own size, the one
// size of any other font): the size, the cell's height (after options.crop), and how many
// of the glyphs that options take fit the cell; the largest size at which they all fit is
// marked, and so is an outline font's own size.
ImportResult listSizes(InputBytes bytes, const ImportOptions& options);

// When font is an outline font, true with failures saying that it
// needs --size and naming the size to give: its own size where its outlines lie on a pixel
// grid (with how many glyphs taken fit there, when not all), else the largest at which
// every glyph taken fits; when it cannot be read at any size, why not follows.
bool sizeNeeded(FontFile& font, const ImportOptions& options, std::vector<Diagnostic>& failures);

// When font is an outline font drawn on a pixel grid and
// options.pixelSize is no multiple of its own size, true with note naming the own size and
// saying that at options.pixelSize its pixels may come out distorted.
bool offTheGrid(FontFile& font, const ImportOptions& options, Diagnostic& note);

} // namespace fonttab

#endif
