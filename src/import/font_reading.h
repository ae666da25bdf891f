// Reading a font: the format known from the content (BDF, PSF 1, PSF 2, fonttab's font
// table, else any that FreeType reads; each perhaps gzip-compressed), and the glyphs that an
// import takes from it. Size choice and the import as a whole sit above it.
#ifndef FONTTAB_FONT_READING_H
#define FONTTAB_FONT_READING_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"
#include "font_builder.h"
#include "freetype_reader.h"
#include "gzip_input.h"
#include "import_options.h"
#include "whole_input.h"

namespace fonttab {

// One font's bytes, un-gzipped, and the FreeType face of them where FreeType reads them,
// opened once, the first time it is needed, for every size that the import tries.
class FontFile {
  public:
    // Takes the font's bytes, un-gzipping them when they are gzip-compressed: a font of a
    // format that FreeType reads, known from its first byte, is read from a GzipStream, which
    // holds no more than the compressed bytes and a little; any other is un-gzipped whole,
    // and its compressed bytes go before it is read. False, with failure, when they cannot be
    // un-gzipped.
    bool load(InputBytes bytes, Diagnostic& failure);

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

    // Runs work on the face, and where the face reads a GzipStream, checks the stream to its
    // end the first time, running work again where the data's size is not the one that
    // FreeType was told. False, with failure, when work is, or the stream is corrupt.
    bool onFace(const std::function<bool(Diagnostic&)>& work, Diagnostic& failure);

    InputBytes input_;       // the input, while the font is it or stream_ reads it
    std::string unzipped_;   // the font un-gzipped, or where stream_ reads it, its first bytes
    std::string_view bytes_; // the font's bytes, of input_ or unzipped_
    std::unique_ptr<GzipStream> stream_;
    bool streamChecked_ = false;
    Diagnostic streamFailure_; // why stream_ is corrupt, as gunzip says it
    FreetypeFace face_;
    bool tried_ = false;     // whether face_ has been opened, or tried
    bool opened_ = false;    // and was
    Diagnostic openFailure_; // why not
};

} // namespace fonttab

#endif
