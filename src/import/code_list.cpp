#include "code_list.h"

#include <cstdint>
#include <optional>

#include "diagnostic.h"
#include "import_text.h"
#include "table_codes.h"

namespace fonttab {

namespace {

// The code that text stands for, or nothing when it is neither a number nor one ASCII
// character; outOfRange is set for a number beyond 0x01 to 0x7f.
std::optional<unsigned> readCode(std::string_view text, bool& outOfRange) {
    if (text.size() == 1 && !(text[0] >= '0' && text[0] <= '9')) {
        auto c = static_cast<unsigned char>(text[0]);
        outOfRange = false;
        return c < tableCodes ? std::optional<unsigned>(c) : std::nullopt;
    }
    std::optional<std::uint64_t> value = cNumber(text);
    if (!value)
        return std::nullopt;
    outOfRange = *value < 0x01 || *value >= tableCodes;
    return outOfRange ? 0 : static_cast<unsigned>(*value);
}

// Adds the codes of one item to codes, or says why not.
bool parseItem(std::string_view item, CodeSet& codes, std::string& error) {
    std::string in = "in " + excerpt(item) + ": ";
    auto notACode = [&](std::string_view text) {
        error = in + "the code " + cutWord(text) + " is not from 0x01 to 0x7f";
        return false;
    };
    if (item.empty()) {
        error = "an empty item, where a code or a range such as 0x20-0x7e belongs";
        return false;
    }
    // The '-' between the ends of a range: the first that parts the item into two codes, so
    // that '-' itself may end a range ("!--").
    for (std::size_t dash = item.find('-', 1); dash != std::string_view::npos;
         dash = item.find('-', dash + 1)) {
        std::string_view firstText = trimmed(item.substr(0, dash), isBlank);
        std::string_view lastText = trimmed(item.substr(dash + 1), isBlank);
        bool firstOut = false, lastOut = false;
        std::optional<unsigned> first = readCode(firstText, firstOut);
        std::optional<unsigned> last = readCode(lastText, lastOut);
        if (!first || !last)
            continue;
        if (firstOut || lastOut)
            return notACode(firstOut ? firstText : lastText);
        if (*first > *last) {
            error = in + "the range runs down from " + codeHex(*first) + " to " + codeHex(*last);
            return false;
        }
        for (unsigned code = *first; code <= *last; ++code)
            codes.set(code);
        return true;
    }
    bool out = false;
    std::optional<unsigned> code = readCode(item, out);
    if (!code) {
        error = excerpt(item) + " is neither a code (0x41, 65 or A) nor a range (0x20-0x7e)";
        return false;
    }
    if (out)
        return notACode(item);
    codes.set(*code);
    return true;
}

} // namespace

bool parseCodeList(std::string_view text, CodeSet& codes, std::string& error) {
    return parseItems(text, [&](std::string_view item) { return parseItem(item, codes, error); });
}

} // namespace fonttab
