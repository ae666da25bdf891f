// The file as fonttab-edit holds it: every glyph block of a description, also of one that
// fonttab rejects, with the rows that cannot be drawn kept as text, and every other line
// kept where it stands; and the description made of it again, byte for byte where nothing
// changed.
#ifndef FONTTAB_EDIT_DOCUMENT_H
#define FONTTAB_EDIT_DOCUMENT_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "table_codes.h"

namespace fonttab {

// One row line of a glyph block: a row that the page draws, a line that is no row (kept as
// its text, without its line end), or no line at all (a block that ends early).
struct DocumentRow {
    enum Kind : std::uint8_t { drawn, text, missing };
    Kind kind = drawn;
    std::uint8_t bits = 0; // drawn: the leftmost pixel in bit 0
    std::string line;      // text: the line; as loaded, any kind: the bytes with the line end
};

struct DocumentGlyph {
    unsigned code = 0;
    std::vector<DocumentRow> rows; // one for each row of the height, or fewer
    std::string charLine;          // as loaded: the character line's bytes with its end
};

// Lines that stand where no glyph block can begin, kept as their bytes with their ends;
// they follow the height line (after 0) or the glyph block of code after.
struct DocumentText {
    unsigned after = 0;
    std::string lines;
    std::size_t firstLine = 0; // as loaded, from 1
};

struct Document {
    bool empty = true;                   // the file has no line at all
    std::string heightLine;              // its first line, without its line end
    std::uint8_t height = defaultHeight; // what the page draws: the height line's, or a guess
    bool heightRead = false;             // fonttab reads a height from heightLine
    std::vector<DocumentGlyph> glyphs;   // by ascending code, each code once
    std::vector<DocumentText> texts;     // in the order of the file
    std::string lineEnd = "\n";          // the file's own, for the lines written anew
    std::string heightEnd;               // the height line's end as loaded
};

// Reads text into the document that keeps all of it: composing it again gives text.
Document parseDocument(std::string_view text);

// What a composition leaves out when only what fonttab can read is kept: a glyph block with
// a row that is no row, or lines that stand where no block can begin; named by its lines.
struct Dropped {
    std::string what; // "glyph block 0x42 'B' (lines 20 to 28)", "line 30: 'xyz'"
};

// The lines of bytes as fonttab's line reader delivers them: how many end (with a line
// feed or at the reader's limit), and whether the bytes end inside one more.
struct LineCount {
    std::size_t ended = 0;
    bool inside = false;
};
LineCount countLines(std::string_view bytes);

// The glyph blocks of a description as a composition last wrote them, for one document
// against one loaded file, kept so that a composition after a change of some glyphs writes
// only their blocks anew. A block depends on the height, on the glyph, on the loaded file's
// block of its code and on whether it is the description's last part; the owner forgets the
// codes of the glyphs that change, and everything when the loaded file does.
struct BlockCache {
    std::uint8_t height = 0; // of the blocks kept; another height forgets them all
    bool kept[tableCodes] = {};
    bool last[tableCodes] = {};
    bool drawable[tableCodes] = {};
    LineCount lines[tableCodes];
    std::string bytes[tableCodes];

    void forget(unsigned code) {
        kept[code] = false;
    }
    void forgetAll() {
        std::fill(std::begin(kept), std::end(kept), false);
    }
};

// The description of doc; where a line is what loaded holds for the same place, its bytes
// are loaded's. With keepAll false, the glyph blocks and lines that fonttab cannot read
// are left out and named in dropped. With cache, the blocks that it keeps are taken from
// it, and those written are kept there.
std::string composeDocument(const Document& doc, const Document& loaded, bool keepAll,
                            std::vector<Dropped>* dropped, BlockCache* cache = nullptr);

// The page's JSON of a document: {"height": 0 to 255, "heightLine": text, "heightRest":
// text, "glyphs": [{"code": 1 to 127, "rows": [0 to 127, or a line's text, or null for no
// line; at most 255]}], "texts": [{"after": 0 to 127, "text": lines}]}. Each text is the
// bytes as escapeText shows them, which the page shows, and from the page the bytes that
// unescapeText makes of it: bytes that the user did not change come back as they were, and
// what the user typed is UTF-8. heightRest is what follows the numeral of the height line,
// which a new height keeps. The height line and the texts may be left out of what the page
// sends; heightRest it need not send.
nlohmann::json documentToJson(const Document& doc);

// The most bytes of that JSON that one byte of the file takes, as a browser's JSON.stringify
// writes it: a byte shown as \xHH has its backslash escaped ("\\xHH"), and a backslash is
// four; any other byte takes at most two. A row drawn takes less than its line.
inline constexpr std::size_t pageJsonBytesPerByte = 5;
// Reads that JSON into doc; false with the reason when it is not of that shape.
bool documentFromJson(const nlohmann::json& font, Document& doc, std::string& reason);
// Reads the height and the height line of that JSON (the line is the height's numeral
// when it gives none) into doc; false with the reason when they are not of that shape.
bool heightFromJson(const nlohmann::json& font, Document& doc, std::string& reason);
// Reads one glyph of that JSON, {"code": ..., "rows": [...]}, into g; false with the reason
// when it is not of that shape or its code is one that no description holds.
bool glyphFromJson(const nlohmann::json& glyph, DocumentGlyph& g, std::string& reason);
// Reads the texts of that JSON into texts, in the order of the codes they follow; false
// with the reason when they are not of that shape.
bool textsFromJson(const nlohmann::json& list, std::vector<DocumentText>& texts,
                   std::string& reason);

} // namespace fonttab

#endif
