/*
 * Builds command-line options that write straight into the caller's ImportOptions. The clip, crop
 * and size rows hand one field to a shared helper, while the codes and map rows carry a lambda of
 * their own, which parses the value, complains when that fails and tells the outcome as a Parsed.
 * Both lambdas hold references, so options and mapped must outlive the rows.
 */
#include "import_rows.h"

#include <string>

#include "code_list.h"
#include "glyph_map.h"

namespace fonttab {

Option clipRow(ImportOptions& options) {
    return flagOption("clip",
                      "drop the pixels outside the seven columns and the font's rows, and\n"
                      "name the glyphs that lost some, instead of failing",
                      options.clip);
}

Option cropRow(ImportOptions& options) {
    return flagOption("crop",
                      "drop the rows at the top and the bottom, and the columns at the\n"
                      "left, that no glyph has ink in",
                      options.crop);
}

Option sizeRow(ImportOptions& options) {
    // The heights that a description holds.
    return decimalOption("size", "PX",
                         "take the font at PX pixels per em, 1 to 255: an outline font needs\n"
                         "it, a bitmap font of several sizes picks its strike of PX",
                         options.pixelSize, 1, 255, "size", "give pixels per em, %d to %d");
}

Option codesRow(ImportOptions& options) {
    return {"codes", 0, "LIST",
            "give only the codes of LIST (0x20-0x7e,0x01 or A-Z) the font's own\n"
            "glyphs; the codes of a map are taken all the same",
            [&options](const char* value, const char* program) {
                Failure error;
                // An engaged set, even an empty one, is not the same as no --codes at all. It is
                // made only once, so that a second list finds the codes of the first still there.
                if (!options.codes)
                    options.codes.emplace();
                if (!parseCodeList(value, *options.codes, error)) {
                    complain(program, "--codes: %s", reasonOf(error).c_str());
                    return Parsed::error;
                }
                return Parsed::more;
            }};
}

Option mapRow(ImportOptions& options, bool& mapped) {
    return {"map", 0, "CODE=U+XXXX,...",
            "place the font's glyph of code point U+XXXX at CODE (0x01 to 0x7f)",
            [&options, &mapped](const char* value, const char* program) {
                Failure error;
                if (!parseMapPairs(value, options.map, error)) {
                    complain(program, "--map: %s", reasonOf(error).c_str());
                    return Parsed::error;
                }
                // Reached only once a list has parsed; a refused one returns above and leaves
                // mapped as it was.
                mapped = true;
                return Parsed::more;
            }};
}

} // namespace fonttab
