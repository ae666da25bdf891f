// Reading a font: the format known from the content (BDF, PSF 1, PSF 2, fonttab's font
// table, else any that FreeType reads; each perhaps gzip-compressed), and the glyphs that an
// import takes from it. Size choice and the import as a whole sit above it.
#ifndef FONTTAB_FONT_READING_H
#define FONTTAB_FONT_READING_H

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "font_builder.h"
#include "freetype_reader.h"
#include "import_options.h"

namespace fonttab {

// One font's bytes, un-gzipped, and the FreeType face of them where FreeType reads them,
// opened once, the first time it is needed, for every size that the import tries.
class FontFile {
  public:
    // Takes the font's bytes, un-gzipping them when they are gzip-compressed: the compressed
    // bytes go before the font is read, and a large font is in memory once. False, with
    // failure, when they cannot be un-gzipped.
    bool load(std::string bytes, Diagnostic& failure);

    // Whether no format known by its first bytes claims the font, which is then FreeType's.
    bool freetypeFormat() const;

    // Reads the font into font at options.pixelSize, in the format of its content. False,
    // with failure, when it cannot be read.
    bool read(const ImportOptions& options, FontBuilder& font, Diagnostic& failure);

    // Reads the font into font with the glyphs that the import takes: the codes of
    // options.codes (all when none) keep the glyph of the format's rule, and each code of the
    // map takes the glyph of its code point; with options.crop, the cell may be taller than a
    // description holds, for the crop to bring down. False, with failures, when the font
    // cannot be read or lacks a code point of the map.
    bool takeGlyphs(const ImportOptions& options, BitmapFont& font,
                    std::vector<Diagnostic>& failures);

    // The sizes of a font that FreeType reads; nullptr for any other, or one that FreeType
    // cannot open.
    const FontSizes* freetypeSizes();

    // Whether a read of the font stopped, as every read after it does, for the budget of
    // FreeType's work (see freetypeWorkSeconds).
    bool workSpent() const {
        return face_.workSpent();
    }

  private:
    bool openFace(Diagnostic& failure);

    std::string bytes_;
    FreetypeFace face_;
    bool tried_ = false;     // whether face_ has been opened, or tried
    bool opened_ = false;    // and was
    Diagnostic openFailure_; // why not
};

} // namespace fonttab

#endif
