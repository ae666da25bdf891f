#include "edit_document.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "description_writer.h"
#include "font_table.h"
#include "text_helpers.h"

namespace fonttab {

namespace {

using nlohmann::json;

// A line of the file as fonttab's line reader delivers it (firstPiece): its bytes, with
// its line end where it has one, and its text.
struct Line {
    std::string_view bytes;
    std::string_view text;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        Piece piece = firstPiece(text);
        lines.push_back({text.substr(0, piece.size), text.substr(0, piece.length)});
        text.remove_prefix(piece.size);
    }
    return lines;
}

// The code of a line that may begin a glyph block after one of prevCode.
std::optional<unsigned> charLineCode(const Line& l, unsigned prevCode) {
    if (charLine(l.text, prevCode) != CharLine::glyph)
        return std::nullopt;
    return static_cast<unsigned char>(l.text[0]);
}

// Whether bytes are one line that fonttab reads as a row.
bool isRow(std::string_view line) {
    Piece piece = firstPiece(line);
    return !line.empty() && piece.size == line.size() && piece.length == rowLength;
}

// The line without its line end, a line feed or a carriage return and a line feed, as the
// page shows a line of text; a line without a line feed has no end to take off.
std::string_view withoutEnd(std::string_view bytes) {
    if (bytes.empty() || bytes.back() != '\n')
        return bytes;
    bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    return bytes;
}

// The rows a block seems to have when the height line gives none: the lines between the
// first two character lines, or the default height.
std::uint8_t guessHeight(const std::vector<Line>& lines) {
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto first = charLineCode(lines[i], 0);
        if (!first)
            continue;
        for (std::size_t j = i + 1;
             j < lines.size() && j - i - 1 <= static_cast<std::size_t>(maxFontHeight); ++j)
            if (charLineCode(lines[j], *first))
                return j - i - 1 == 0 ? defaultHeight : static_cast<std::uint8_t>(j - i - 1);
        break;
    }
    return defaultHeight;
}

} // namespace

Document parseDocument(std::string_view text) {
    Document doc;
    std::vector<Line> lines = splitLines(text);
    if (lines.empty())
        return doc;
    doc.empty = false;
    if (lines[0].bytes.size() >= 2 && lines[0].bytes.substr(lines[0].bytes.size() - 2) == "\r\n")
        doc.lineEnd = "\r\n";
    doc.heightLine = withoutEnd(lines[0].bytes);
    doc.heightEnd = lines[0].bytes.substr(doc.heightLine.size());
    std::uint8_t read = parseHeight(lines[0].text);
    doc.heightRead = heightAccepted(read);
    doc.height = doc.heightRead ? read : guessHeight(lines);

    unsigned prevCode = 0;
    std::size_t i = 1;
    while (i < lines.size()) {
        if (auto code = charLineCode(lines[i], prevCode)) {
            DocumentGlyph& g = doc.glyphs.emplace_back();
            g.code = *code;
            g.charLine = lines[i++].bytes;
            for (unsigned r = 0; r < doc.height && i < lines.size(); ++r) {
                const Line& l = lines[i];
                DocumentRow& row = g.rows.emplace_back();
                if (l.text.size() == rowLength) {
                    row.bits = static_cast<std::uint8_t>(readRow(l.text).value);
                } else if (charLineCode(l, g.code)) {
                    // The next block begins early: the rest of this one has no lines.
                    g.rows.pop_back();
                    g.rows.resize(doc.height, DocumentRow{DocumentRow::missing, 0, {}});
                    break;
                } else {
                    row.kind = DocumentRow::text;
                }
                row.line = l.bytes;
                ++i;
            }
            prevCode = g.code;
            continue;
        }
        DocumentText& t = doc.texts.emplace_back();
        t.after = prevCode;
        t.firstLine = i + 1;
        while (i < lines.size() && !charLineCode(lines[i], prevCode))
            t.lines += lines[i++].bytes;
    }
    return doc;
}

namespace {} // namespace

LineCount countLines(std::string_view bytes) {
    LineCount count;
    while (!bytes.empty()) {
        Piece piece = firstPiece(bytes);
        count.ended += piece.ended;
        count.inside = !piece.ended;
        bytes.remove_prefix(piece.size);
    }
    return count;
}

namespace {

// Lines written one after another, each write beginning a line of its own.
struct Lines {
    std::string text;
    bool inside = false; // text ends inside a line

    // Appends bytes, whole lines but perhaps the last, and inside says whether they end
    // inside a line; a line that ended the file without its end gets one first.
    void append(std::string_view bytes, const std::string& lineEnd, bool endsInside) {
        if (bytes.empty())
            return;
        if (inside)
            text += lineEnd;
        text += bytes;
        inside = endsInside;
    }
    void append(std::string_view bytes, const std::string& lineEnd) {
        append(bytes, lineEnd, countLines(bytes).inside);
    }
};

// The composition's output, and the line numbers of what it writes, counted as fonttab
// counts lines and as if everything were kept.
class Composer {
  public:
    Composer(const std::string& lineEnd, bool keepAll) : lineEnd_(lineEnd), keepAll_(keepAll) {}

    // Appends bytes, whose lines count counts, when keep is true; counts their lines either
    // way.
    void write(std::string_view bytes, bool keep, LineCount count) {
        if (bytes.empty())
            return;
        if (inside_) { // a line end comes first
            ++line_;
            inside_ = false;
        }
        line_ += count.ended;
        inside_ = count.inside;
        if (keep || keepAll_)
            out_.append(bytes, lineEnd_, count.inside);
    }
    void write(std::string_view bytes, bool keep) {
        write(bytes, keep, countLines(bytes));
    }
    // The number of the line that the next write begins.
    std::size_t nextLine() const {
        return line_ + (inside_ ? 2 : 1);
    }
    std::string take() {
        return std::move(out_.text);
    }

  private:
    const std::string& lineEnd_;
    bool keepAll_;
    Lines out_;
    std::size_t line_ = 0; // whole lines counted
    bool inside_ = false;  // and bytes of one more after them
};

// A line as the names of what a save leaves out show it: quoted, cut after 40 bytes, which
// keeps a request that confirms them small whatever the line.
std::string inQuotes(std::string_view line) {
    return quoted(line, 40);
}

std::string linesName(std::size_t first, std::size_t last) {
    if (first == last)
        return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// The bytes of row r of glyph g, as loaded where the row is the one loaded there.
std::string rowBytes(const std::string& lineEnd, const DocumentGlyph* loaded,
                     const DocumentRow& row, std::size_t r) {
    const DocumentRow* was = loaded && r < loaded->rows.size() ? &loaded->rows[r] : nullptr;
    if (row.kind == DocumentRow::missing)
        return {};
    if (row.kind == DocumentRow::drawn) {
        if (was && was->kind == DocumentRow::drawn && was->bits == row.bits)
            return was->line;
        return descriptionRow(row.bits) + lineEnd;
    }
    std::string_view text = withoutEnd(row.line);
    if (was && was->kind == DocumentRow::text && withoutEnd(was->line) == text)
        return was->line;
    return std::string(text) + lineEnd;
}

// Writes into text the glyph block of g, whose code's block in the loaded file is
// loadedGlyph, if any, at height; last when it is the description's last part. Whether each
// of its rows is one that fonttab reads.
bool composeBlock(const DocumentGlyph& g, const DocumentGlyph* loadedGlyph, const Document& loaded,
                  const std::string& lineEnd, bool last, std::uint8_t height, std::string& text) {
    bool drawable = true;
    Lines block;
    block.append(loadedGlyph ? loadedGlyph->charLine
                             : std::string(1, static_cast<char>(g.code)) + lineEnd,
                 lineEnd);
    for (std::size_t r = 0; r < height; ++r) {
        DocumentRow clear;
        const DocumentRow& row = r < g.rows.size() ? g.rows[r] : clear;
        // The last block of a file may end early; its rows beyond stay unwritten while
        // they stay clear.
        if (last && loadedGlyph && r >= loadedGlyph->rows.size() &&
            loadedGlyph->rows.size() < loaded.height &&
            std::all_of(g.rows.begin() + std::min(r, g.rows.size()), g.rows.end(),
                        [](const DocumentRow& rest) {
                            return rest.kind == DocumentRow::drawn && rest.bits == 0;
                        }))
            break;
        std::string bytes = rowBytes(lineEnd, loadedGlyph, row, r);
        drawable = drawable && isRow(bytes);
        block.append(bytes, lineEnd);
    }
    text = std::move(block.text);
    return drawable;
}

} // namespace

std::string composeDocument(const Document& doc, const Document& loaded, bool keepAll,
                            std::vector<Dropped>* dropped, BlockCache* cache) {
    // An empty file that stays empty is written as it was.
    if (doc.heightLine.empty() && doc.glyphs.empty() && doc.texts.empty() && loaded.empty)
        return {};
    const std::string& lineEnd = loaded.empty ? doc.lineEnd : loaded.lineEnd;
    Composer out(lineEnd, keepAll);
    std::string height = std::to_string(doc.height);
    // An empty height line is kept only where the file has one: a new font gets its height.
    bool same = !loaded.empty && doc.heightLine == loaded.heightLine;
    const std::string& heightEnd = same ? loaded.heightEnd : lineEnd;
    // The height line is kept where the reader takes it whole, as one line, and reads the
    // height from it.
    std::string heightLine = doc.heightLine + heightEnd;
    Piece piece = firstPiece(heightLine);
    bool heightKept =
        piece.size == heightLine.size() && heightAccepted(doc.height) &&
        parseHeight(std::string_view(heightLine).substr(0, piece.length)) == doc.height;
    if (heightKept || (keepAll && (same || !doc.heightLine.empty()))) {
        out.write(doc.heightLine + heightEnd, true);
    } else {
        if (dropped && (same || !doc.heightLine.empty()))
            dropped->push_back(
                {"line 1: " + inQuotes(doc.heightLine) + ", written as " + inQuotes(height)});
        out.write(height + lineEnd, true);
    }

    std::array<const DocumentGlyph*, tableCodes> was{};
    for (const DocumentGlyph& g : loaded.glyphs)
        was[g.code] = &g;
    std::size_t t = 0;
    auto writeTexts = [&](unsigned before) {
        for (; t < doc.texts.size() && doc.texts[t].after < before; ++t) {
            const std::string& lines = doc.texts[t].lines;
            if (lines.empty())
                continue;
            std::size_t first = out.nextLine();
            out.write(lines, false);
            if (!dropped || keepAll)
                continue;
            std::size_t last = out.nextLine() - 1;
            std::string_view shown =
                withoutEnd(std::string_view(lines).substr(0, lines.find('\n') + 1));
            dropped->push_back({linesName(first, std::max(first, last)) + ": " + inQuotes(shown) +
                                (last > first ? " and more" : "")});
        }
    };
    if (cache && cache->height != doc.height) {
        cache->forgetAll();
        cache->height = doc.height;
    }
    for (std::size_t k = 0; k < doc.glyphs.size(); ++k) {
        const DocumentGlyph& g = doc.glyphs[k];
        writeTexts(g.code);
        bool last = k + 1 == doc.glyphs.size() && t == doc.texts.size();
        bool drawable = true;
        std::string fresh;
        const std::string* block = &fresh;
        LineCount count;
        if (cache && cache->kept[g.code] && cache->last[g.code] == last) {
            block = &cache->bytes[g.code];
            drawable = cache->drawable[g.code];
            count = cache->lines[g.code];
        } else {
            drawable = composeBlock(g, was[g.code], loaded, lineEnd, last, doc.height, fresh);
            count = countLines(fresh);
        }
        std::size_t first = out.nextLine();
        out.write(*block, drawable, count);
        if (cache && block == &fresh) {
            cache->bytes[g.code] = std::move(fresh);
            cache->kept[g.code] = true;
            cache->last[g.code] = last;
            cache->drawable[g.code] = drawable;
            cache->lines[g.code] = count;
        }
        if (dropped && !drawable && !keepAll)
            dropped->push_back({"glyph block " + codeName(g.code) + " (" +
                                linesName(first, out.nextLine() - 1) + ")"});
    }
    writeTexts(256);
    return out.take();
}

namespace {

// Bytes as the page shows them: escapeText's text, which is UTF-8 without controls, each
// byte of no character or of a control as \xHH; a text of several lines keeps its line
// feeds. The page gives back the same text, or what the user typed in the same form.
std::string pageText(std::string_view bytes, bool lines = false) {
    return escapeText(bytes, lines);
}

// The bytes of a text from the page: what it showed comes back as the bytes it showed.
std::string pageBytes(const json& text) {
    return unescapeText(text.get_ref<const std::string&>());
}

// What follows the height in a height line: text that fonttab passes over, such as where
// the font came from; nothing when the line has no numeral.
std::string_view heightRest(std::string_view heightLine) {
    std::size_t end = 0;
    parseHeight(heightLine.substr(0, firstPiece(heightLine).length), &end);
    return end == 0 ? std::string_view() : heightLine.substr(end);
}

bool smallNumber(const json& value, std::uint64_t most) {
    return value.is_number_unsigned() && value.get<std::uint64_t>() <= most;
}

} // namespace

json documentToJson(const Document& doc) {
    json glyphs = json::array();
    for (const DocumentGlyph& g : doc.glyphs) {
        json rows = json::array();
        for (const DocumentRow& row : g.rows) {
            if (row.kind == DocumentRow::drawn)
                rows.push_back(row.bits);
            else if (row.kind == DocumentRow::text)
                rows.push_back(pageText(withoutEnd(row.line)));
            else
                rows.push_back(nullptr);
        }
        glyphs.push_back({{"code", g.code}, {"rows", std::move(rows)}});
    }
    json texts = json::array();
    for (const DocumentText& t : doc.texts)
        texts.push_back(
            {{"after", t.after}, {"text", pageText(t.lines, true)}, {"line", t.firstLine}});
    return {{"height", doc.height},
            {"heightLine", pageText(doc.heightLine)},
            {"heightRest", pageText(heightRest(doc.heightLine))},
            {"heightRead", doc.heightRead},
            {"glyphs", std::move(glyphs)},
            {"texts", std::move(texts)}};
}

bool glyphFromJson(const json& glyph, DocumentGlyph& g, std::string& reason) {
    auto code = glyph.is_object() ? glyph.find("code") : glyph.end();
    if (!glyph.is_object() || code == glyph.end() || !smallNumber(*code, tableCodes - 1)) {
        reason = "a glyph needs a code from 0 to " + std::to_string(tableCodes - 1);
        return false;
    }
    // The description would have no place for such a glyph: refused, not lost.
    if (!describable(code->get<unsigned>())) {
        reason = "a description cannot hold a glyph for " + codeHex(code->get<unsigned>());
        return false;
    }
    g = DocumentGlyph{};
    g.code = code->get<unsigned>();
    auto rows = glyph.find("rows");
    if (rows == glyph.end() || !rows->is_array() ||
        rows->size() > static_cast<std::size_t>(maxFontHeight)) {
        reason = "glyph " + codeHex(g.code) + " needs a list of at most " +
                 std::to_string(maxFontHeight) + " rows";
        return false;
    }
    for (const json& value : *rows) {
        DocumentRow& row = g.rows.emplace_back();
        if (value.is_null()) {
            row.kind = DocumentRow::missing;
        } else if (value.is_string() &&
                   (row.line = pageBytes(value)).find('\n') == std::string::npos) {
            row.kind = DocumentRow::text;
        } else if (smallNumber(value, (1u << rowLength) - 1)) {
            row.bits = value.get<std::uint8_t>();
        } else {
            reason = "a row of glyph " + codeHex(g.code) +
                     " is neither from 0 to 127 nor a line of text";
            return false;
        }
    }
    return true;
}

bool textsFromJson(const json& list, std::vector<DocumentText>& texts, std::string& reason) {
    texts.clear();
    if (!list.is_array()) {
        reason = "the texts need to be a list";
        return false;
    }
    for (const json& t : list) {
        auto after = t.is_object() ? t.find("after") : t.end();
        auto lines = t.is_object() ? t.find("text") : t.end();
        if (!t.is_object() || after == t.end() || !smallNumber(*after, tableCodes - 1) ||
            lines == t.end() || !lines->is_string()) {
            reason = "a text needs the code it follows, 0 to 127, and its lines";
            return false;
        }
        texts.push_back({after->get<unsigned>(), pageBytes(*lines), 0});
    }
    std::stable_sort(texts.begin(), texts.end(), [](const DocumentText& a, const DocumentText& b) {
        return a.after < b.after;
    });
    return true;
}

bool heightFromJson(const json& font, Document& doc, std::string& reason) {
    auto height = font.is_object() ? font.find("height") : font.end();
    if (!font.is_object() || height == font.end() || !smallNumber(*height, maxFontHeight)) {
        reason = "the font needs a height from 0 to " + std::to_string(maxFontHeight);
        return false;
    }
    doc.height = height->get<std::uint8_t>();
    doc.heightLine = std::to_string(doc.height);
    if (auto line = font.find("heightLine"); line != font.end()) {
        if (!line->is_string() ||
            (doc.heightLine = pageBytes(*line)).find('\n') != std::string::npos) {
            reason = "the height line needs to be one line of text";
            return false;
        }
    }
    return true;
}

bool documentFromJson(const json& font, Document& doc, std::string& reason) {
    doc = Document{};
    doc.empty = false;
    if (!heightFromJson(font, doc, reason))
        return false;
    auto list = font.find("glyphs");
    if (list == font.end() || !list->is_array()) {
        reason = "the font needs a list of glyphs";
        return false;
    }
    std::array<bool, tableCodes> seen{};
    for (const json& glyph : *list) {
        DocumentGlyph& g = doc.glyphs.emplace_back();
        if (!glyphFromJson(glyph, g, reason))
            return false;
        if (seen[g.code]) {
            reason = "two glyphs have the code " + codeHex(g.code);
            return false;
        }
        seen[g.code] = true;
    }
    std::sort(doc.glyphs.begin(), doc.glyphs.end(),
              [](const DocumentGlyph& a, const DocumentGlyph& b) { return a.code < b.code; });
    if (auto texts = font.find("texts"); texts != font.end())
        return textsFromJson(*texts, doc.texts, reason);
    return true;
}

} // namespace fonttab
