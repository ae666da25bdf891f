// The font that the page draws, kept by the program between requests, so that the page sends
// only what changed and the program writes again only the table entries that changed: the
// document, the description it composes (its glyph blocks kept composed), and fonttab's
// reading of that description.
#ifndef FONTTAB_WORKING_FONT_H
#define FONTTAB_WORKING_FONT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "edit_document.h"
#include "table_entries.h"

namespace fonttab {

// A change that the page sends: glyphs set or removed, and perhaps a new height (with its
// height line) or new texts.
struct FontChange {
    std::vector<DocumentGlyph> glyphs; // each replaces the glyph of its code, or is added
    std::vector<unsigned> removed;     // codes whose glyphs go
    std::optional<Document> height;    // its height and heightLine, when they change
    std::optional<std::vector<DocumentText>> texts;
};

// Reads a change from the page's JSON {"glyphs": [{"code": c, "rows": [...] or null}],
// "height": h, "heightLine": text, "texts": [...]}, each part as documentToJson writes it and
// each but the glyphs optional (null rows: the glyph goes); false with the reason when it is
// not of that shape.
bool changeFromJson(const nlohmann::json& body, FontChange& change, std::string& reason);

class WorkingFont {
  public:
    WorkingFont();

    // Takes doc as the whole font, composed against loaded, the file as loaded, and read as
    // fonttab reads a file at path; false, with errno set, when the reading's streams fail.
    bool open(Document doc, const Document& loaded, const char* path);

    // Composes the same font again against loaded, a file loaded anew, and reads it.
    bool reopen(const Document& loaded, const char* path);

    // Applies change and reads the description again; entries gets the codes whose table
    // entries are not what the last reading had, or whole is set when the table's first
    // lines changed too (a height) and everything is new. False, with errno set, when the
    // reading's streams fail, which leaves the font as the change made it.
    bool apply(const FontChange& change, const Document& loaded, const char* path,
               std::vector<unsigned>& entries, bool& whole);

    const Document& document() const {
        return doc_;
    }
    // composeDocument(document(), loaded, true, nullptr), byte for byte.
    const std::string& description() const {
        return description_;
    }
    const EntryReading& reading() const {
        return *reading_;
    }
    // Names this version of the font: every open and every change gives a new number, so
    // that a page whose changes rest on another version is told.
    std::uint64_t edits() const {
        return edits_;
    }

  private:
    bool read(const Document& loaded, const char* path);

    Document doc_;
    std::unique_ptr<BlockCache> cache_;
    std::string description_;
    std::unique_ptr<EntryReading> reading_;
    std::uint64_t edits_ = 0;
};

} // namespace fonttab

#endif
