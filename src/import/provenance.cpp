#include "provenance.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "import_text.h"

namespace fonttab {

namespace {

// text as one line of plain UTF-8: each run of blanks, controls (C0, DEL, C1) and bytes of
// no well-formed character one space, none at either end; only as far as a height line
// could show, since the note is cut there (a licence's text may run to pages).
std::string plainText(std::string_view text) {
    std::string plain;
    bool gap = false;
    for (std::size_t at = 0; at < text.size() && plain.size() <= heightLineBytes;) {
        std::size_t length = 1;
        std::optional<char32_t> cp = decodeUtf8(text, at, length);
        if (!cp || *cp <= 0x20 || (*cp >= 0x7f && *cp <= 0x9f)) {
            gap = true;
        } else {
            if (gap && !plain.empty())
                plain += ' ';
            gap = false;
            plain.append(text.substr(at, length));
        }
        at += cp ? length : 1;
    }
    return plain;
}

} // namespace

std::string_view fileNameOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string heightNote(const BitmapFont& font, std::string_view fontName) {
    if (!font.source)
        return {};
    const FontSource& source = *font.source;
    std::vector<std::string> parts; // the name and size, then each notice
    std::string name = plainText(fontName);
    std::string size = source.pixels ? "at " + std::to_string(*source.pixels) + " px" : "";
    std::string head = name.empty() || size.empty() ? name + size : name + " " + size;
    if (!head.empty())
        parts.push_back(name.empty() ? head : "from " + head);
    for (const std::string& notice : source.notices) {
        std::string plain = plainText(notice);
        if (!plain.empty() && std::find(parts.begin(), parts.end(), plain) == parts.end())
            parts.push_back(std::move(plain));
    }
    std::string note;
    for (const std::string& part : parts)
        note += (note.empty() ? "" : "; ") + part;
    // The height and the space before the note take the rest of the line.
    std::size_t room =
        heightLineBytes - std::to_string(std::int64_t{font.ascent} + font.descent).size() - 1;
    if (note.size() > room) {
        std::size_t cut = room - 3;
        // Back to the first byte of the character that the cut falls in.
        while (cut > 0 && (static_cast<unsigned char>(note[cut]) & 0xc0) == 0x80)
            --cut;
        note.resize(cut);
        note += "...";
    }
    return note;
}

} // namespace fonttab
