// The one way that the readers fill a BitmapFont: the height checked, each table code and
// each code point given the first glyph that claims it, and only the wanted code points kept.
#ifndef FONTTAB_FONT_BUILDER_H
#define FONTTAB_FONT_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diagnostic.h"
#include "glyph_bitmap.h"
#include "import_options.h"

namespace fonttab {

// What a builder keeps of each glyph: the bitmap, for an import, or only the span of its
// ink, for a listing, which shows no pixels and so holds no more than one bitmap at a time.
enum class Keep { bitmaps, inkSpans };

// What a message says of a height out of range: the rows that a font description holds.
std::string heightLimitText();

// The most rows of a cell that --crop may yet bring down to a height that a description
// holds; the import bounds the height after the crop.
inline constexpr std::int64_t maxUncroppedHeight = 0xffff;

// Whether font's height, after --crop took it from uncropped rows, is one that a
// description holds; false, with failure saying both heights, when not.
bool croppedHeightFits(const BitmapFont& font, std::int64_t uncropped, Diagnostic& failure);

class FontBuilder {
  public:
    explicit FontBuilder(KeptCodePoints wanted = {}, Keep what = Keep::bitmaps);

    // Sets the rows above and below the baseline; false, and nothing set, when their sum,
    // the height, is not 1 to 255 rows (1 to maxUncroppedHeight once cropLater was called).
    bool setHeight(std::int64_t ascent, std::int64_t descent);

    // Lets the cell be taller than a description holds, as --crop, which comes before the
    // height's bound, may yet drop enough blank rows.
    void cropLater() {
        cropLater_ = true;
    }

    // Takes only the table codes of codes from here on, as --codes asks; all, until then.
    void takeCodes(const CodeSet& codes) {
        codes_ = codes;
    }

    // Whether a new glyph for tableCode or codePoint would be kept: the code is below
    // tableCodes, taken and without a glyph yet, or the code point is wanted and has none. Notes
    // that the font gives code points, kept or not, when codePoint is given.
    bool wants(std::optional<unsigned> tableCode, std::optional<char32_t> codePoint);

    // Adds glyph, after the height is set, for what it takes of tableCode and codePoint, as
    // wants says: its index, or nothing when it takes neither and is passed over. A builder
    // that keeps ink spans leaves glyph's bits to the caller.
    std::optional<std::size_t> add(Glyph&& glyph, std::optional<unsigned> tableCode,
                                   std::optional<char32_t> codePoint);

    // Gives the glyph of index, which add returned, also tableCode and codePoint where they
    // have none yet.
    void alsoAt(std::size_t index, std::optional<unsigned> tableCode,
                std::optional<char32_t> codePoint);

    // Says where the font comes from (see BitmapFont::source).
    void setSource(FontSource source) {
        font_.source = std::move(source);
    }

    // Marks the glyph of index, which add returned, as the one that the font's source ends
    // inside (see BitmapFont::cutShort).
    void endsInside(std::size_t index) {
        font_.cutShort = index;
    }

    // Adds a note for the import to say when it succeeds.
    void note(std::string text) {
        font_.notes.push_back(std::move(text));
    }

    // Room for glyphs and codePoints more, where a reader knows how many may come.
    void reserve(std::size_t glyphs, std::size_t codePoints);

    const KeptCodePoints& wanted() const {
        return wanted_;
    }

    // An empty builder that keeps what this one keeps.
    FontBuilder emptyCopy() const {
        FontBuilder copy(wanted_, what_);
        copy.codes_ = codes_;
        copy.cropLater_ = cropLater_;
        return copy;
    }

    // The font built; the builder is empty after.
    BitmapFont take();

  private:
    bool takesCode(std::optional<unsigned> tableCode) const;
    bool takesCodePoint(std::optional<char32_t> codePoint) const;
    void place(std::size_t index, std::optional<unsigned> tableCode,
               std::optional<char32_t> codePoint);

    KeptCodePoints wanted_;
    Keep what_;
    bool cropLater_ = false;
    CodeSet codes_ = CodeSet().set(); // the table codes taken
    BitmapFont font_;
    std::vector<bool> given_; // a bit for each code point, set once it has its glyph
};

} // namespace fonttab

#endif
