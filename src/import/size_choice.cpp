/*
 * Tries a font at one size after another to tell the user which sizes suit the table's cell.
 * measure makes a trial import at one size; listSizes lays the trials out as a table, and
 * sizeNeeded uses them to word the failure for an outline font given no size. offTheGrid makes no
 * trial and only compares the size asked for with the font's own. The trials share one FontFile,
 * and both loops over sizes end early once its workSpent() is true.
 */
#include "size_choice.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "crop.h"
#include "description_writer.h"

namespace fonttab {

namespace {

// How the glyphs taken fit at one size.
struct SizeFit {
    unsigned size = 0; // pixels per em, 0 for a font of one size that FreeType does not read
    std::vector<Diagnostic> failures; // why the font cannot be read at this size, if it cannot
    std::int64_t rows = 0;
    std::size_t taken = 0, fit = 0;

    // Also true when no glyph was taken, as long as the font could be read.
    bool allFit() const {
        return failures.empty() && fit == taken;
    }
};

// Stops at the first step that fails, leaving the reason in failures and the numbers not yet
// reached at 0, so failures must be looked at before the counts.
SizeFit measure(FontFile& file, const ImportOptions& options, unsigned size) {
    SizeFit fit;
    fit.size = size;
    // Works on a copy, so the caller's options keep their own pixelSize.
    ImportOptions at = options;
    at.pixelSize = size;
    BitmapFont font;
    if (!file.takeGlyphs(at, font, fit.failures))
        return fit;
    // Columns are cropped before the misfits are counted, so a glyph is judged by its cropped
    // width.
    if (options.crop)
        cropColumns(font);
    for (unsigned code = 0; code < tableCodes; ++code)
        fit.taken += describable(code) && tableGlyph(font, code);
    // Relies on findMisfits giving one entry for each misfit, and only for glyphs counted in
    // taken; otherwise the subtraction is wrong.
    fit.fit = fit.taken - findMisfits(font).size();
    if (options.crop) {
        // The height has to be noted before cropRows, as croppedHeightFits takes it along with the
        // cropped font.
        std::int64_t uncropped = std::int64_t{font.ascent} + font.descent;
        cropRows(font);
        if (Diagnostic failure; !croppedHeightFits(font, uncropped, failure)) {
            fit.failures.push_back(failure);
            return fit;
        }
    }
    fit.rows = std::int64_t{font.ascent} + font.descent;
    return fit;
}

} // namespace

ImportResult listSizes(InputBytes bytes, const ImportOptions& options) {
    ImportResult result;
    Diagnostic failure;
    FontFile file;
    if (!file.load(std::move(bytes), failure)) {
        result.diagnostics.push_back(failure);
        return result;
    }
    // A single trial at size 0 stands for a font that offers no choice of sizes.
    std::vector<unsigned> sizes{0};
    const FontSizes* faceSizes = file.freetypeSizes();
    std::optional<unsigned> own = faceSizes ? faceSizes->ownSize : std::nullopt;
    if (faceSizes && faceSizes->scalable) {
        sizes.clear();
        for (unsigned size = smallestShownSize; size <= largestShownSize; ++size)
            sizes.push_back(size);
        // An own size outside the range shown is added in its sorted place; one inside is already
        // listed and must not appear twice.
        if (own && (*own < smallestShownSize || *own > largestShownSize))
            sizes.insert(std::upper_bound(sizes.begin(), sizes.end(), *own), *own);
    } else if (faceSizes && !faceSizes->strikes.empty()) {
        sizes = faceSizes->strikes;
    }
    std::vector<SizeFit> fits;
    std::optional<unsigned> largest;
    for (unsigned size : sizes) {
        fits.push_back(measure(file, options, size));
        // Gives up the whole table, not just the sizes left, and reports what the last trial said.
        if (file.workSpent()) {
            result.diagnostics = fits.back().failures;
            return result;
        }
        // A later size replaces an earlier one, so this is the largest only while sizes run
        // upwards.
        if (fits.back().allFit())
            largest = size;
    }
    // One readable size is enough for a table. When there is none, the first size's reasons stand
    // for them all.
    if (std::none_of(fits.begin(), fits.end(),
                     [](const SizeFit& f) { return f.failures.empty(); })) {
        result.diagnostics = fits.front().failures;
        return result;
    }
    std::string text = "size  rows  glyphs that fit\n";
    for (const SizeFit& f : fits) {
        text += padLeft(f.size == 0 ? "-" : std::to_string(f.size), 4);
        if (!f.failures.empty()) {
            text += "     -  cannot be read at this size: " + reasonOf(f.failures.front()) + "\n";
            continue;
        }
        text += padLeft(std::to_string(f.rows), 6) + "  " + padLeft(std::to_string(f.fit), 3) +
                " of " + std::to_string(f.taken);
        std::vector<std::string> marks;
        if (largest && f.size == *largest)
            marks.push_back(f.size == 0 ? "all fit" : "the largest size at which all fit");
        if (own && f.size == *own)
            marks.push_back("its own size, where the outlines lie on whole pixels");
        for (std::size_t i = 0; i < marks.size(); ++i)
            text += (i == 0 ? "  " : "; ") + marks[i];
        text += "\n";
    }
    result.description = std::move(text);
    result.ok = true;
    return result;
}

// Returns true, with failures replaced, when the font has scalable outlines; otherwise failures is
// left as it was.
bool sizeNeeded(FontFile& file, const ImportOptions& options, std::vector<Diagnostic>& failures) {
    const FontSizes* sizes = file.freetypeSizes();
    if (!sizes || !sizes->scalable)
        return false;
    std::string named; // the size to give, in words
    // Why the font cannot be read at any size, where that is so, as a map's missing code
    // point makes it: those reasons then stand in place of a size.
    std::vector<Diagnostic> unread;
    if (sizes->ownSize) {
        named = "its outlines lie on whole pixels at --size " + std::to_string(*sizes->ownSize) +
                ", its own size";
        // The own size is named even when glyphs do not fit there or the trial fails; the trial
        // only adds the count of those that fit.
        if (SizeFit fit = measure(file, options, *sizes->ownSize);
            fit.failures.empty() && !fit.allFit())
            named += ", at which " + std::to_string(fit.fit) + " of " + std::to_string(fit.taken) +
                     " glyphs fit the cell";
    } else {
        bool read = false;
        // Runs downwards and stops once named is set, so the first size at which all fit is the
        // largest.
        for (unsigned size = largestShownSize; size >= smallestShownSize && named.empty(); --size) {
            SizeFit fit = measure(file, options, size);
            if (file.workSpent()) {
                unread = std::move(fit.failures);
                break;
            }
            // Stays true after one readable size, so the reasons at the smallest size are kept
            // only if no size could be read.
            read = read || fit.failures.empty();
            if (fit.allFit())
                named = "--size " + std::to_string(size) +
                        " is the largest at which every glyph fits the cell";
            else if (!read && size == smallestShownSize)
                unread = std::move(fit.failures);
        }
        if (named.empty() && unread.empty() && !file.workSpent())
            named = "at no size from " + std::to_string(smallestShownSize) + " to " +
                    std::to_string(largestShownSize) +
                    " does every glyph fit the cell; --sizes shows how many do";
    }
    // With no size to name, the message ends after its first part and the reasons in unread follow
    // it.
    failures = {aboutFile("an outline font needs --size PX, its size in pixels per em" +
                          (named.empty() ? "" : ": " + named))};
    failures.insert(failures.end(), unread.begin(), unread.end());
    return true;
}

bool offTheGrid(FontFile& file, const ImportOptions& options, Diagnostic& note) {
    // Without a size the font is no outline font, which needs one.
    if (options.pixelSize == 0)
        return false;
    const FontSizes* sizes = file.freetypeSizes();
    // The tests run in order, so ownSize is read only when it is there. With an own size of 16, 32
    // is a multiple and passes, while 24 leaves 8 and gets the note.
    if (!sizes || !sizes->scalable || !sizes->ownSize || options.pixelSize % *sizes->ownSize == 0)
        return false;
    note = aboutFile("its outlines lie on whole pixels at --size " +
                     std::to_string(*sizes->ownSize) + ", its own size, and at its multiples; at " +
                     std::to_string(options.pixelSize) + " its pixels may come out distorted");
    return true;
}

} // namespace fonttab
