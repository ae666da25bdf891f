#include "code_list.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "diagnostic.h"
#include "import_text.h"
#include "table_codes.h"

namespace fonttab {

namespace {

// The code that text stands for, or nothing when it is neither a number nor one ASCII
// character; a number may lie beyond the table's codes.
std::optional<std::uint64_t> readCode(std::string_view text) {
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        auto c = static_cast<unsigned char>(text[0]);
        return c < tableCodes ? std::optional<std::uint64_t>(c) : std::nullopt;
    }
    return cNumber(text);
}

bool inTable(std::uint64_t code) {
    return code >= 0x01 && code < tableCodes;
}

// Adds the codes of one item to codes, or says why not.
bool parseItem(std::string_view item, CodeSet& codes, Failure& failure) {
    std::string in = "in " + excerpt(item) + ": ";
    if (item.empty()) {
        failure = failureText("an empty item, where a code or a range such as 0x20-0x7e belongs");
        return false;
    }
    // The '-' between the ends of a range: the first that parts the item into two codes, so
    // that '-' itself may end a range ("!--").
    for (std::size_t dash = item.find('-', 1); dash != std::string_view::npos;
         dash = item.find('-', dash + 1)) {
        std::string_view firstText = trimmed(item.substr(0, dash), isBlank);
        std::string_view lastText = trimmed(item.substr(dash + 1), isBlank);
        std::optional<std::uint64_t> first = readCode(firstText);
        std::optional<std::uint64_t> last = readCode(lastText);
        if (!first || !last)
            continue;
        if (!inTable(*first) || !inTable(*last)) {
            bool lastOut = inTable(*first);
            failure = failureText(
                in + codeRefusal(lastOut ? *last : *first, lastOut ? lastText : firstText));
            return false;
        }
        if (*first > *last) {
            failure = failureText(in + "the range runs down from " +
                                  codeHex(static_cast<unsigned>(*first)) + " to " +
                                  codeHex(static_cast<unsigned>(*last)));
            return false;
        }
        // A range passes over the line ends, which no description holds; a range of one
        // code is that code alone.
        if (std::string why = *first == *last ? codeRefusal(*first, firstText) : ""; !why.empty()) {
            failure = failureText(in + why);
            return false;
        }
        for (auto code = static_cast<unsigned>(*first); code <= *last; ++code)
            if (describable(code))
                codes.set(code);
        return true;
    }
    std::optional<std::uint64_t> code = readCode(item);
    if (!code) {
        failure = failureText(excerpt(item) +
                              " is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)");
        return false;
    }
    if (std::string why = codeRefusal(*code, item); !why.empty()) {
        failure = failureText(in + why);
        return false;
    }
    codes.set(static_cast<std::size_t>(*code));
    return true;
}

} // namespace

std::string codeRefusal(std::uint64_t code, std::string_view text) {
    if (describable(static_cast<unsigned>(std::min<std::uint64_t>(code, tableCodes))))
        return {};
    // Of the codes from 0x01 to 0x7f, a description holds all but its line ends.
    if (inTable(code))
        return "the code " + codeHex(static_cast<unsigned>(code)) +
               " is a line end, which no description can hold";
    return "the code " + cutWord(text) + " is not from 0x01 to 0x7f";
}

std::string codeListText(const CodeSet& codes) {
    // Runs of the codes of codes, each from its first to its last, the codes that no
    // description holds neither breaking a run nor counting in one.
    std::vector<std::string> runs;
    for (unsigned code = 0; code < tableCodes;) {
        if (!codes[code]) {
            ++code;
            continue;
        }
        unsigned last = code, count = 0;
        for (unsigned next = code; next < tableCodes && (codes[next] || !describable(next)); ++next)
            if (codes[next])
                last = next, ++count;
        runs.push_back(count < 3 ? codeHex(code) : codeHex(code) + " to " + codeHex(last));
        if (count == 2)
            runs.push_back(codeHex(last));
        code = last + 1;
    }
    return joined(runs, 8);
}

bool parseCodeList(std::string_view text, CodeSet& codes, Failure& failure) {
    return parseItems(text, [&](std::string_view item) { return parseItem(item, codes, failure); });
}

} // namespace fonttab
