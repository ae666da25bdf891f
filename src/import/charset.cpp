#include "charset.h"

#include <iconv.h>
#include <strings.h>

#include <memory>
#include <string>
#include <type_traits>

#include "glyph_bitmap.h"

namespace fonttab {

namespace {

struct IconvCloser {
    void operator()(iconv_t cd) const {
        iconv_close(cd);
    }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Whether a and b are the same name, letters in either case.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether name is a plain character set name: iconv reads "//" and "," in a name as
// options, and a font's properties may hold anything.
bool plainName(std::string_view name) {
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.'))
            return false;
    return !name.empty();
}

// The code point of the one byte b in the set that cd converts from, or nothing when it
// converts to anything but one code point.
std::optional<char32_t> convertByte(iconv_t cd, unsigned char b) {
    char in[1] = {static_cast<char>(b)};
    unsigned char out[8] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // each byte from the initial state
    if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0 || sizeof out - outLeft != 4)
        return std::nullopt;
    char32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    if (cp >= codePointLimit)
        return std::nullopt;
    return cp;
}

} // namespace

Charset charsetNamed(std::string_view registry, std::string_view encoding) {
    Charset charset;
    if (sameName(registry, "ISO10646")) {
        charset.unicode = true;
        return charset;
    }
    std::string name = std::string(registry) + "-" + std::string(encoding);
    // The international reference version of ISO 646 is ASCII, which iconv knows by that name.
    if (sameName(name, "ISO646.1991-IRV"))
        name = "ANSI_X3.4-1968";
    if (registry.empty() || !plainName(name))
        return charset;
    Converter cd(iconv_open("UCS-4LE", name.c_str()));
    if (cd.get() == reinterpret_cast<iconv_t>(-1)) {
        cd.release(); // nothing to close
        return charset;
    }
    for (unsigned b = 0; b < 256; ++b)
        charset.bytes[b] = convertByte(cd.get(), static_cast<unsigned char>(b));
    return charset;
}

std::optional<char32_t> codePointOf(const Charset& charset, std::int64_t code) {
    if (code < 0)
        return std::nullopt;
    if (charset.unicode)
        return code < codePointLimit ? std::optional<char32_t>(static_cast<char32_t>(code))
                                     : std::nullopt;
    return code < 256 ? charset.bytes[static_cast<std::size_t>(code)] : std::nullopt;
}

} // namespace fonttab
