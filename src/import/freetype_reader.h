// Fonts that FreeType reads in: PCF, sfnt bitmap strikes (OTB) and TrueType, OpenType and
// WOFF outlines, rendered one bit a pixel into glyph bitmaps.
#ifndef FONTTAB_FREETYPE_READER_H
#define FONTTAB_FREETYPE_READER_H

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "font_builder.h"
#include "import_options.h"

struct FT_Open_Args_; // FreeType's FT_Open_Args

namespace fonttab {

class GzipStream;

// The sizes that a font that FreeType reads comes in: whether it has outlines, the pixel
// sizes of its bitmap strikes, and for an outline font drawn on a pixel grid the size at
// which each of its outline points falls on a whole pixel.
struct FontSizes {
    bool scalable = false;
    std::vector<unsigned> strikes;
    std::optional<unsigned> ownSize;
};

// The work that FreeType may do on one font's glyphs, summed over every size that an import
// tries: CPU time loading, hinting and rendering glyphs and setting sizes. Real fonts take a
// few milliseconds; a hostile font whose glyph programs each run to FreeType's cap of a
// million instructions, or whose glyphs hold vast outlines, would take minutes.
inline constexpr double freetypeWorkSeconds = 2.0;

// The outline points that the search for an outline font's own pixel grid walks at most,
// which a font of the largest glyph sets holds a few times over.
inline constexpr std::int64_t gridPointBudget = std::int64_t{1} << 23;

// Face 0 of a font that FreeType reads, opened once for every size that an import tries.
class FreetypeFace {
  public:
    FreetypeFace();
    ~FreetypeFace();
    FreetypeFace(const FreetypeFace&) = delete;
    FreetypeFace& operator=(const FreetypeFace&) = delete;

    // Opens face 0 of the font in bytes, which must outlive the face. False, with failure in
    // words, when FreeType cannot read the font; on bytes that FreeType knows no format of,
    // with failure's text empty: the caller, which has tried its own formats, names them.
    // FreeType's allocations are capped, so that a font that claims huge tables fails too.
    bool open(std::string_view bytes, Diagnostic& failure);

    // Opens face 0 of the font that gzip's data holds, as open does from bytes; gzip must
    // outlive the face.
    bool open(GzipStream& gzip, Diagnostic& failure);

    // Reads the face into font at the options' pixelSize pixels per em (0 when none was
    // asked for, which a font of one bitmap strike allows). Code c takes the glyph of
    // character c in the font's Unicode charmap, else in its first charmap; the code points
    // are those of that charmap's characters, by the character set of a PCF font's
    // properties as for BDF (see charset.h), else where the charmap is Unicode; only the
    // glyphs that font wants are rendered. False, with failure in words, when a size is
    // missing or lacking, the cell's height is out of range, a glyph of a table code cannot
    // be rendered or the work on the font's glyphs passes freetypeWorkSeconds.
    bool read(const ImportOptions& options, FontBuilder& font, Diagnostic& failure);

    // The sizes of the face, found the first time they are asked for.
    const FontSizes& sizes();

    // Whether read stopped for the work's budget, which then stops every read after it.
    bool workSpent() const;

  private:
    bool open(const FT_Open_Args_& args, Diagnostic& failure);

    struct Open;
    std::unique_ptr<Open> open_;
    std::optional<FontSizes> sizes_;
};

} // namespace fonttab

#endif
