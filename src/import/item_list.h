// The lists of the import's options, such as --map's pairs and --codes' ranges: items
// separated by commas, with blanks around each.
#ifndef FONTTAB_ITEM_LIST_H
#define FONTTAB_ITEM_LIST_H

#include <string_view>

namespace fonttab {

// s without the blanks (and a line's CR) at either end.
inline std::string_view trimmedItem(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Calls parse on each item of text, trimmed, in order; false at the first that it refuses.
template <typename Parse> bool parseItems(std::string_view text, Parse parse) {
    for (;;) {
        std::size_t comma = text.find(',');
        if (!parse(trimmedItem(text.substr(0, comma))))
            return false;
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

} // namespace fonttab

#endif
