// The panel that takes glyphs from another font: the fonts installed, offered as a list; a
// font opened by its path at a size, read by fonttab-import's own code and held while the
// page shows it; its glyphs by code point; and one of them fitted to the cell of the font
// being drawn, as the import fits the glyph that a map places at a code.
#ifndef FONTTAB_FONT_PANEL_H
#define FONTTAB_FONT_PANEL_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "glyph_bitmap.h"

namespace fonttab {

// The folders whose fonts the panel offers.
inline constexpr const char* fontFolders[] = {"/usr/share/fonts", "/usr/share/consolefonts"};

// The most that a font file that the panel opens may hold, compressed or not (un-gzipped,
// the import's own bound holds): Unifont's PCF, the largest bitmap font Debian has, holds
// 5 MiB. With the import's bound of FreeType's work (2 s), it bounds the time that opening
// a font keeps the program from its other requests; every other request of the panel is
// answered from the font held.
inline constexpr std::size_t maxPanelFontBytes = std::size_t{16} << 20;

// The most files that the list of installed fonts looks at, and the most code points whose
// glyphs one request asks for.
inline constexpr std::size_t maxListedFiles = 20000;
inline constexpr std::size_t maxGlyphsAsked = 256;

// Whether head, a file's first bytes, un-gzipped where it is gzip-compressed, is of a font
// format that the panel opens: BDF, PCF, PSF 1 or 2, TrueType, OpenType or WOFF. Images,
// font tables in C and anything else are not: no other file is read, and nothing of one
// is shown.
bool panelFormat(std::string_view head);

// The first bytes of a file's bytes, un-gzipped when they are gzip-compressed; what can be
// un-gzipped of them when they are cut.
std::string fontHead(std::string_view bytes);

// A font that the panel holds: where it came from and its glyphs, with its code points in
// ascending order.
struct SourceFont {
    std::string path;
    unsigned size = 0; // as asked; 0 for none
    BitmapFont font;
    std::vector<CodePoint> sorted;
};

// The panel's side of its routes, each given the request's JSON and answering a status and
// a JSON body.
class FontPanel {
  public:
    // GET /api/fonts: {"fonts": [path, ...]}, the fonts under fontFolders, found once.
    int listFonts(nlohmann::json& answer);
    // POST /api/source {"path", "size"}: the font's cell (height, ascent, descent), the size
    // it was taken at, its code points as runs [[first, count], ...], and its notes.
    int open(const nlohmann::json& body, nlohmann::json& answer);
    // POST /api/glyphs {"path", "size", "codePoints": [...]}: for each code point that the
    // font has, the rows of its glyph in the font's own cell and whether it fits there.
    int glyphs(const nlohmann::json& body, nlohmann::json& answer);
    // POST /api/take {"path", "size", "codePoint", "code", "height", "ascent", "clip"}: the
    // glyph fitted to the cell of height rows, ascent of them above the baseline (by default
    // the source font's rows below it kept), at code, as the import fits it: its rows, and
    // with clip the import's note when pixels were dropped; 422 with the import's message
    // when it does not fit and clip is not given.
    int take(const nlohmann::json& body, nlohmann::json& answer);

  private:
    bool hold(const nlohmann::json& body, nlohmann::json& answer, int& status);

    std::optional<std::vector<std::string>> installed_;
    std::unique_ptr<SourceFont> held_;
};

} // namespace fonttab

#endif
