#include "glyph_map.h"

#include <unictype.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "code_list.h"
#include "description_writer.h"
#include "import_text.h"

namespace fonttab {

namespace {

// The code point of "U+" and 4 to 6 hex digits, or nothing.
std::optional<std::uint32_t> readCodePoint(std::string_view text) {
    if (text.size() < 6 || text.size() > 8 || text.substr(0, 2) != "U+")
        return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data() + 2, end, value, 16);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Adds the one pair to map, or says why not.
bool parsePair(std::string_view pair, GlyphMap& map, Failure& failure) {
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
        failure = failureText(pair.empty() ? "an empty pair, where CODE=U+XXXX belongs"
                                           : excerpt(pair) + " is not a pair CODE=U+XXXX");
        return false;
    }
    std::string_view codeText = trimmed(pair.substr(0, eq), isBlank);
    std::string_view cpText = trimmed(pair.substr(eq + 1), isBlank);
    std::string in = "in " + excerpt(pair) + ": ";
    std::optional<std::uint64_t> number = cNumber(codeText);
    if (!number) {
        failure = failureText(in + "the code " + excerpt(codeText) +
                              " is not a number such as 0x41 or 65");
        return false;
    }
    std::uint64_t code = *number;
    if (std::string why = codeRefusal(code, codeText); !why.empty()) {
        failure = failureText(in + why);
        return false;
    }
    std::optional<std::uint32_t> cp = readCodePoint(cpText);
    if (!cp) {
        failure = failureText(in + excerpt(cpText) + " is not U+ followed by 4 to 6 hex digits");
        return false;
    }
    if (*cp >= codePointLimit) {
        failure =
            failureText(in + std::string(cpText) + " is beyond U+10FFFF, the last code point");
        return false;
    }
    if (map[code]) {
        failure =
            failureText(in + "code " + codeHex(static_cast<unsigned>(code)) + " is placed twice");
        return false;
    }
    map[code] = *cp;
    return true;
}

// Whether a terminal shows cp as a character of its own: not a control, a format character
// (which moves or hides the text around it), a surrogate, a private use or unassigned code
// point (noncharacters among them), nor a line or paragraph separator.
bool printable(char32_t cp) {
    constexpr std::uint32_t hidden =
        UC_CATEGORY_MASK_Cc | UC_CATEGORY_MASK_Cf | UC_CATEGORY_MASK_Cs | UC_CATEGORY_MASK_Co |
        UC_CATEGORY_MASK_Cn | UC_CATEGORY_MASK_Zl | UC_CATEGORY_MASK_Zp;
    return !uc_is_general_category_withtable(cp, hidden);
}

} // namespace

bool parseMapPairs(std::string_view text, GlyphMap& map, Failure& failure) {
    return parseItems(text, [&](std::string_view pair) { return parsePair(pair, map, failure); });
}

bool parseMapFile(std::string_view text, GlyphMap& map, Diagnostic& failure) {
    for (std::uint64_t line = 1; !text.empty(); ++line) {
        std::size_t end = text.find('\n');
        std::string_view content = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        content = trimmed(content.substr(0, content.find('#')), isBlank);
        if (!content.empty() && !parseMapPairs(content, map, failure)) {
            failure.place = Failure::Place::line;
            failure.at = line;
            return false;
        }
    }
    return true;
}

bool applyMap(BitmapFont& font, const GlyphMap& map, std::vector<Diagnostic>& failures) {
    std::vector<std::pair<char32_t, unsigned>> wanted; // code point, code
    for (unsigned code = 0; code < tableCodes; ++code)
        if (map[code])
            wanted.push_back({*map[code], code});
    if (wanted.empty())
        return true;
    if (!font.givesCodePoints) {
        failures.push_back(aboutFile(
            "the font gives its glyphs no Unicode code points, by which --map places them"));
        return false;
    }
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::optional<std::size_t>> found(wanted.size());
    for (const CodePoint& cp : font.codePoints) {
        auto at = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(cp.value, 0u));
        for (; at != wanted.end() && at->first == cp.value; ++at)
            found[static_cast<std::size_t>(at - wanted.begin())] = cp.glyph;
    }
    std::vector<Diagnostic> missing;
    for (unsigned code = 0; code < tableCodes; ++code) {
        if (!map[code])
            continue;
        auto at = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(*map[code], code));
        const std::optional<std::size_t>& glyph =
            found[static_cast<std::size_t>(at - wanted.begin())];
        if (glyph)
            font.table[code] = *glyph;
        else
            missing.push_back(aboutFile("the font has no glyph for " + codePointName(*map[code]) +
                                        ", which the map places at " + codeHex(code)));
    }
    failures.insert(failures.end(), missing.begin(), missing.end());
    return missing.empty();
}

bool writeGlyphList(const BitmapFont& font, const std::function<bool(std::string_view)>& write) {
    // Each glyph's table codes: the first few, and how many more, as a glyph of every code
    // point would otherwise repeat all 128 on each of its lines.
    constexpr int shownCodes = 3;
    std::unordered_map<std::size_t, std::pair<std::string, int>> takenBy; // text, count
    // The codes that a glyph takes but that a description cannot hold, as the note says them.
    std::unordered_map<std::size_t, std::vector<std::string>> notHeld;
    for (unsigned code = 0; code < tableCodes; ++code)
        if (font.table[code]) {
            auto& [codes, count] = takenBy[*font.table[code]];
            if (count++ < shownCodes)
                codes += (codes.empty() ? "" : ",") + codeHex(code);
            if (!describable(code))
                notHeld[*font.table[code]].push_back(codeHex(code));
        }
    for (auto& [glyph, taken] : takenBy)
        if (taken.second > shownCodes)
            taken.first += ",+" + std::to_string(taken.second - shownCodes);
    struct Line {
        bool hasCodePoint;
        std::uint32_t key; // the code point, or the code
        std::size_t glyph;
    };
    // The lines of the code points, by code point: in the order of the font's, which its
    // charmap gives in order more often than not, else sorted; then the lines of the glyphs
    // that have none, by code.
    auto byCodePoint = [](const CodePoint& a, const CodePoint& b) { return a.value < b.value; };
    std::vector<CodePoint> sorted;
    const std::vector<CodePoint>* codePoints = &font.codePoints;
    if (!std::is_sorted(font.codePoints.begin(), font.codePoints.end(), byCodePoint)) {
        sorted = font.codePoints;
        std::stable_sort(sorted.begin(), sorted.end(), byCodePoint);
        codePoints = &sorted;
    }
    std::vector<bool> named(font.glyphs.size());
    for (const CodePoint& cp : font.codePoints)
        named[cp.glyph] = true;
    std::vector<Line> unnamed;
    for (std::size_t g = 0; g < font.glyphs.size(); ++g)
        if (!named[g] && font.glyphs[g].code)
            unnamed.push_back({false, *font.glyphs[g].code, g});
    std::stable_sort(unnamed.begin(), unnamed.end(),
                     [](const Line& a, const Line& b) { return a.key < b.key; });

    // The columns are as wide as their widest text can be, whatever the font: a code point
    // (U+10FFFF) or a font's own code up to 0xffffff, and three codes with a count.
    constexpr std::size_t labelWidth = 8;
    const std::size_t codesWidth =
        ("0x7d,0x7e,0x7f,+" + std::to_string(tableCodes - shownCodes)).size();
    // Each taken glyph's codes, and the others' "-", as wide as their column.
    std::unordered_map<std::size_t, std::string> codesColumn;
    for (const auto& [glyph, taken] : takenBy)
        codesColumn[glyph] =
            taken.first +
            std::string(codesWidth + 2 - std::min(codesWidth + 2, taken.first.size()), ' ');
    const std::string none = "-" + std::string(codesWidth + 1, ' ');
    // Which glyphs a table code takes, or a description cannot hold, to look up only those.
    std::vector<bool> taken(font.glyphs.size());
    for (const auto& entry : takenBy)
        taken[entry.first] = true;
    // Written as it goes, a piece at a time.
    constexpr std::size_t pieceBytes = 65536;
    std::string text;
    text.reserve(pieceBytes + 256);
    auto writeLine = [&](const Line& l) {
        if (text.size() >= pieceBytes) {
            if (!write(text))
                return false;
            text.clear();
        }
        // The line but its codes and what a description cannot hold, made in place.
        char line[labelWidth + 2 + 9 + inkTextBytes + 16];
        char* at = line;
        if (l.hasCodePoint) {
            at = writeCodePointName(at, l.key);
        } else {
            std::string hex = codeHex(l.key);
            at = std::copy(hex.begin(), hex.end(), at);
        }
        at =
            std::fill_n(at, labelWidth + 2 - std::min<std::size_t>(labelWidth + 2, at - line), ' ');
        if (l.hasCodePoint && printable(l.key)) {
            *at++ = '\'';
            at = writeUtf8(at, l.key);
            at = std::copy_n("'  ", 3, at);
        } else {
            at = std::fill_n(at, 5, ' ');
        }
        text.append(line, at);
        text += taken[l.glyph] ? codesColumn[l.glyph] : none;
        at = line;
        const Glyph& g = font.glyphs[l.glyph];
        InkSpan span;
        if (g.ink ? spanOutside(font, span = *g.ink) : inkOutside(font, g.bitmap, span)) {
            constexpr std::string_view misfit = "does not fit: ";
            at = writeInkText(std::copy(misfit.begin(), misfit.end(), at), span);
        } else {
            at = std::copy_n("fits", 4, at);
        }
        auto held = taken[l.glyph] ? notHeld.find(l.glyph) : notHeld.end();
        if (held == notHeld.end())
            *at++ = '\n';
        text.append(line, at);
        if (held != notHeld.end()) {
            for (std::size_t i = 0; i < held->second.size(); ++i)
                text += (i == 0                         ? "; a description cannot hold "
                         : i + 1 == held->second.size() ? " or "
                                                        : ", ") +
                        held->second[i];
            text += '\n';
        }
        return true;
    };
    for (const CodePoint& cp : *codePoints)
        if (!writeLine({true, cp.value, cp.glyph}))
            return false;
    for (const Line& l : unnamed)
        if (!writeLine(l))
            return false;
    return text.empty() || write(text);
}

std::string listGlyphs(const BitmapFont& font) {
    std::string text;
    writeGlyphList(font, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace fonttab
