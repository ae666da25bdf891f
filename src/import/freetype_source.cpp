#include "freetype_source.h"

#include <optional>
#include <string>

#include FT_BDF_H
#include FT_FONT_FORMATS_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "import_text.h"

namespace fonttab {

namespace {

// The text of a name record: UTF-16BE for the Unicode and Windows platforms, Macintosh
// Roman for the Macintosh one, of which the ASCII is kept and the rest left out; a lone
// surrogate is left out as well.
std::string recordText(const FT_SfntName& name) {
    std::string text;
    text.reserve(name.string_len);
    if (name.platform_id == TT_PLATFORM_MACINTOSH) {
        for (FT_UInt i = 0; i < name.string_len; ++i)
            if (name.string[i] < 0x80)
                text += static_cast<char>(name.string[i]);
        return text;
    }
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
        char32_t unit = static_cast<char32_t>(name.string[i] << 8 | name.string[i + 1]);
        if (unit >= 0xd800 && unit < 0xdc00 && i + 3 < name.string_len) {
            char32_t low = static_cast<char32_t>(name.string[i + 2] << 8 | name.string[i + 3]);
            if (low >= 0xdc00 && low < 0xe000) {
                appendUtf8(text, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                i += 2;
                continue;
            }
        }
        if (unit < 0xd800 || unit >= 0xe000)
            appendUtf8(text, unit);
    }
    return text;
}

// How much a name record is preferred, 0 the most; nothing for a record of no encoding
// that is read.
std::optional<int> rank(const FT_SfntName& name) {
    bool windowsUnicode =
        name.platform_id == TT_PLATFORM_MICROSOFT &&
        (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4);
    if (windowsUnicode)
        return name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 0 : 1;
    if (name.platform_id == TT_PLATFORM_APPLE_UNICODE)
        return 2;
    if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN)
        return 3;
    return std::nullopt;
}

// The text of face's name record id, by rank, or nothing.
std::optional<std::string> nameRecord(FT_Face face, FT_UShort id) {
    std::optional<int> best;
    FT_SfntName chosen{};
    for (FT_UInt i = 0, count = FT_Get_Sfnt_Name_Count(face); i < count; ++i) {
        FT_SfntName name{};
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != id)
            continue;
        std::optional<int> r = rank(name);
        if (r && (!best || *r < *best)) {
            best = r;
            chosen = name;
        }
    }
    if (!best)
        return std::nullopt;
    return recordText(chosen);
}

} // namespace

FontSource freetypeSource(FT_Face face) {
    FontSource source;
    const char* format = FT_Get_Font_Format(face);
    if (format && std::string_view(format) == "PCF") {
        BDF_PropertyRec property{};
        if (FT_Get_BDF_Property(face, "PIXEL_SIZE", &property) == 0 &&
            ((property.type == BDF_PROPERTY_TYPE_INTEGER && property.u.integer > 0) ||
             (property.type == BDF_PROPERTY_TYPE_CARDINAL && property.u.cardinal > 0)))
            source.pixels = property.type == BDF_PROPERTY_TYPE_INTEGER
                                ? static_cast<unsigned>(property.u.integer)
                                : static_cast<unsigned>(property.u.cardinal);
        for (const char* name : {"COPYRIGHT", "NOTICE"})
            if (FT_Get_BDF_Property(face, name, &property) == 0 &&
                property.type == BDF_PROPERTY_TYPE_ATOM && property.u.atom)
                source.notices.push_back(property.u.atom);
        return source;
    }
    if (face->size)
        source.pixels = face->size->metrics.y_ppem;
    for (FT_UShort id : {TT_NAME_ID_COPYRIGHT, TT_NAME_ID_LICENSE, TT_NAME_ID_LICENSE_URL})
        if (std::optional<std::string> text = nameRecord(face, id))
            source.notices.push_back(std::move(*text));
    return source;
}

} // namespace fonttab
