/*
 * Turns the page's JSON into a change and keeps document, description and reading in step with it.
 * A change is checked in full by changeFromJson; apply then puts it into the document, has read
 * compose and read the description anew, and compares the new record with the former one to find
 * the entries to write. open and reopen share that read but first forget every cached block, where
 * apply forgets those of the glyphs it sets.
 */
#include "working_font.h"

#include <algorithm>
#include <array>
#include <utility>

namespace fonttab {

using nlohmann::json;

bool changeFromJson(const json& body, FontChange& change, std::string& reason) {
    change = FontChange{};
    auto glyphs = body.is_object() ? body.find("glyphs") : body.end();
    if (glyphs == body.end() || !glyphs->is_array()) {
        reason = "a change needs a list of glyphs";
        return false;
    }
    // One array serves glyphs set and glyphs removed, so a code in both lists is refused too, and
    // apply may treat the lists in either order.
    std::array<bool, tableCodes> seen{};
    for (const json& glyph : *glyphs) {
        DocumentGlyph g;
        auto rows = glyph.is_object() ? glyph.find("rows") : glyph.end();
        // A glyph that goes has no rows; its code is checked as any glyph's is.
        bool removed = rows != glyph.end() && rows->is_null();
        if (removed) {
            // The copy gets an empty list in place of null, so that glyphFromJson can check the
            // code; of its result only the code is used.
            json probe = glyph;
            probe["rows"] = json::array();
            if (!glyphFromJson(probe, g, reason))
                return false;
        } else if (!glyphFromJson(glyph, g, reason)) {
            return false;
        }
        if (seen[g.code]) {
            reason = "the change names " + codeHex(g.code) + " twice";
            return false;
        }
        seen[g.code] = true;
        if (removed)
            change.removed.push_back(g.code);
        else
            change.glyphs.push_back(std::move(g));
    }
    if (body.contains("height")) {
        change.height.emplace();
        if (!heightFromJson(body, *change.height, reason))
            return false;
    }
    if (auto texts = body.find("texts"); texts != body.end()) {
        change.texts.emplace();
        if (!textsFromJson(*texts, *change.texts, reason))
            return false;
    }
    return true;
}

WorkingFont::WorkingFont()
    : cache_(std::make_unique<BlockCache>()), reading_(std::make_unique<EntryReading>()) {}

bool WorkingFont::read(const Document& loaded, const char* path) {
    description_ = composeDocument(doc_, loaded, true, nullptr, cache_.get());
    // A new object each time: apply has moved the former one out, which leaves reading_ null until
    // here, and reading() dereferences it even after a failure.
    reading_ = std::make_unique<EntryReading>();
    return readEntries(description_, path, *reading_);
}

bool WorkingFont::open(Document doc, const Document& loaded, const char* path) {
    ++edits_;
    doc_ = std::move(doc);
    cache_->forgetAll();
    return read(loaded, path);
}

bool WorkingFont::reopen(const Document& loaded, const char* path) {
    ++edits_;
    cache_->forgetAll();
    return read(loaded, path);
}

bool WorkingFont::apply(const FontChange& change, const Document& loaded, const char* path,
                        std::vector<unsigned>& entries, bool& whole) {
    // A new number first: a change that fails halfway leaves no number that it matches.
    ++edits_;
    // The binary searches need the document's glyphs in ascending order of code; inserting at the
    // position found keeps that order.
    auto byCode = [](const DocumentGlyph& g, unsigned code) { return g.code < code; };
    for (const DocumentGlyph& g : change.glyphs) {
        auto at = std::lower_bound(doc_.glyphs.begin(), doc_.glyphs.end(), g.code, byCode);
        if (at != doc_.glyphs.end() && at->code == g.code)
            *at = g;
        else
            doc_.glyphs.insert(at, g);
        // The block kept for this code was composed from the former rows.
        cache_->forget(g.code);
    }
    for (unsigned code : change.removed) {
        auto at = std::lower_bound(doc_.glyphs.begin(), doc_.glyphs.end(), code, byCode);
        if (at != doc_.glyphs.end() && at->code == code)
            doc_.glyphs.erase(at);
    }
    if (change.height) {
        doc_.height = change.height->height;
        doc_.heightLine = change.height->heightLine;
    }
    if (change.texts)
        doc_.texts = *change.texts;

    // Taken before read, which replaces reading_; the comparison needs both records.
    std::unique_ptr<EntryReading> before = std::move(reading_);
    if (!read(loaded, path))
        return false;
    const TableRecord& was = before->record;
    const TableRecord& now = reading_->record;
    entries.clear();
    // The height stands in the table's first lines, and sameEntry compares only tables of one
    // height. When whole is set, the loop below does not run and entries stays empty.
    whole = !was.began || !now.began || was.height != now.height;
    for (unsigned code = 1; !whole && code <= now.last; ++code)
        if (code > was.last || !sameEntry(was, now, code))
            entries.push_back(code);
    return true;
}

} // namespace fonttab
