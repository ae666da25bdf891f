/*
 * Turns a font's bytes into a description or a glyph listing. An import loads and reads the file,
 * crops columns, judges which glyphs fit, crops rows, checks the height and only then writes.
 * Diagnostics gather in the result along the way, as notes on success or reasons on failure; ok is
 * set only at the end, so each early return is a failure. A listing takes the shorter path through
 * a builder that keeps ink spans instead of bitmaps.
 */
#include "font_import.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "code_list.h"
#include "crop.h"
#include "description_writer.h"
#include "font_builder.h"
#include "font_reading.h"
#include "glyph_map.h"
#include "import_text.h"
#include "libraries.h"
#include "provenance.h"
#include "size_choice.h"

namespace fonttab {

std::string misfitText(const InkSpan& misfit, std::optional<char32_t> codePoint,
                       std::int64_t height, bool clip) {
    std::string text = "glyph " + codeName(misfit.code);
    if (codePoint) {
        text += " (";
        appendCodePointName(text, *codePoint);
        text += ')';
    }
    text += clip ? " clipped to " : " does not fit ";
    text += "the " + std::to_string(cellWidth) + " by " + std::to_string(height) + " cell: ";
    appendInkText(text, misfit);
    return text;
}

ImportResult importFont(InputBytes bytes, const ImportOptions& options) {
    const GlyphMap& map = options.map;
    const bool clip = options.clip;
    ImportResult result;
    Diagnostic failure;
    BitmapFont font;
    FontFile file;
    if (!file.load(std::move(bytes), failure)) {
        result.diagnostics.push_back(failure);
        return result;
    }
    if (!file.takeGlyphs(options, font, result.diagnostics)) {
        // When no pixel size was asked for and the trouble is that one must be chosen, that advice
        // replaces the reader's own messages.
        if (std::vector<Diagnostic> needed;
            options.pixelSize == 0 && sizeNeeded(file, options, needed))
            result.diagnostics = needed;
        return result;
    }

    for (std::string& note : font.notes)
        result.diagnostics.push_back(aboutFile(std::move(note)));
    // The columns go before the fit is judged, so that the glyphs they move may fit.
    if (std::optional<std::string> columns = options.crop ? cropColumns(font) : std::nullopt)
        result.diagnostics.push_back(aboutFile(*columns));
    // Taken before the rows are cropped: misfit messages name this cell, and croppedHeightFits
    // reports it as the uncropped height.
    std::int64_t height = std::int64_t{font.ascent} + font.descent;
    std::vector<Diagnostic> misfits;
    // The map is indexed by table code, so a misfit names a code point only where the map placed
    // one.
    for (const InkSpan& m : findMisfits(font))
        misfits.push_back(aboutFile(misfitText(m, map[m.code], height, clip)));
    // Without clip any misfit ends the import, with every misfit listed before the count.
    if (!misfits.empty() && !clip) {
        result.diagnostics.insert(result.diagnostics.end(), misfits.begin(), misfits.end());
        result.diagnostics.push_back(aboutFile(
            std::to_string(misfits.size()) + (misfits.size() == 1 ? " glyph does" : " glyphs do") +
            " not fit; --clip drops the pixels outside the cell"));
        return result;
    }

    std::vector<std::string> leftOut;
    bool any = false;
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (font.table[code] && !describable(code))
            leftOut.push_back(codeHex(code));
        // Only describable codes count: a font whose sole table glyph is at 0x0a has that glyph
        // left out and is also noted as having none.
        any = any || (font.table[code] && describable(code));
    }
    if (!leftOut.empty())
        result.diagnostics.push_back(
            aboutFile("left out the " + std::string(leftOut.size() == 1 ? "glyph" : "glyphs") +
                      " for " + joined(leftOut) + ", which a description cannot hold"));
    // Not empty only with clip, where the misfits become notes.
    result.diagnostics.insert(result.diagnostics.end(), misfits.begin(), misfits.end());
    // A note, not a failure: the import goes on and writes a description even so.
    if (!any)
        result.diagnostics.push_back(
            aboutFile("the font has no glyph for " +
                      (!options.codes ? "the codes 0x01 to 0x7f"
                                      : (options.codes->count() == 1 ? "the code " : "the codes ") +
                                            codeListText(*options.codes))));
    if (options.crop) {
        // Rows go after the fit is judged, since dropping them changes the ascent and descent that
        // the cell is measured by.
        result.diagnostics.push_back(aboutFile(cropRows(font)));
        if (!croppedHeightFits(font, height, failure)) {
            // The failure replaces the notes gathered so far, which described an import that did
            // not happen.
            result.diagnostics = {failure};
            return result;
        }
    }
    // Being off the grid only adds a note; failure merely carries its text here.
    if (offTheGrid(file, options, failure))
        result.diagnostics.push_back(failure);
    result.description = writeDescription(font, heightNote(font, options.fontName));
    result.ok = true;
    return result;
}

ImportResult listFont(InputBytes bytes, const ImportOptions& options) {
    ImportResult result;
    Diagnostic failure;
    FontBuilder builder(KeptCodePoints{}, Keep::inkSpans);
    FontFile file;
    // The listing asks libunistring which characters a terminal shows.
    if (!file.load(std::move(bytes), failure) || !file.read(options, builder, failure) ||
        !loadLibrary(Library::unistring, failure)) {
        result.diagnostics.push_back(failure);
        return result;
    }
    result.listed = builder.take();
    result.ok = true;
    return result;
}

// The presence of listed tells the two kinds of result apart; a description goes to write in a
// single piece.
bool writeImportResult(const ImportResult& result,
                       const std::function<bool(std::string_view)>& write) {
    return result.listed ? writeGlyphList(*result.listed, write) : write(result.description);
}

} // namespace fonttab
