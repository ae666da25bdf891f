// Fonts that FreeType reads in: PCF, sfnt bitmap strikes (OTB) and TrueType, OpenType and
// WOFF outlines, rendered one bit a pixel into glyph bitmaps.
#ifndef FONTTAB_FREETYPE_READER_H
#define FONTTAB_FREETYPE_READER_H

#include <optional>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

namespace fonttab {

// Reads face 0 of the font in bytes through FreeType into font, at the options' pixelSize
// pixels per em (0 when none was asked for, which a font of one bitmap strike allows). Code c
// takes the glyph of character c in the font's Unicode charmap, else in its first charmap;
// the code points are those of that charmap's characters, by the character set of a PCF
// font's properties as for BDF (see charset.h), else where the charmap is Unicode; only the
// glyphs that font wants are rendered. False, with failure in words, when FreeType cannot
// read the font, a size is missing or lacking, the cell's height is out of range or a
// glyph of a table code cannot be rendered. FreeType's allocations are capped, so that a
// font that claims huge tables fails too. On bytes that FreeType knows no format of, false
// with failure's text empty: the caller, which has tried its own formats, names them.
bool readFreetype(std::string_view bytes, const ImportOptions& options, FontBuilder& font,
                  Diagnostic& failure);

// The sizes that a font that FreeType reads comes in: whether it has outlines, the pixel
// sizes of its bitmap strikes, and for an outline font drawn on a pixel grid the size at
// which each of its outline points falls on a whole pixel.
struct FontSizes {
    bool scalable = false;
    std::vector<unsigned> strikes;
    std::optional<unsigned> ownSize;
};

// Reads the sizes of face 0 of the font in bytes. False, with failure as readFreetype gives
// it, when FreeType cannot read the font.
bool readFreetypeSizes(std::string_view bytes, FontSizes& sizes, Diagnostic& failure);

} // namespace fonttab

#endif
