// fonttab-edit's server: the font file read, converted and written by fonttab's own code,
// the page that draws it, and the HTTP routes between them, for the holder of a token on
// the loopback interface alone.
#ifndef FONTTAB_EDIT_SERVER_H
#define FONTTAB_EDIT_SERVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "font_table.h"
#include "glyph_bitmap.h"

namespace httplib {
class Server;
}

namespace fonttab {

// The largest request body: the largest description, 125 glyphs of 255 rows, is about
// 130 KB as the page's JSON; the cap leaves room for the JSON's spacing.
inline constexpr std::size_t maxRequestBody = 1024 * 1024;

// The font that the page draws, as the reading reports a description.
using EditGlyphs = DescriptionGlyphs;

// What fonttab makes of a description: whether it converts it, the glyphs it reads, and
// its table and diagnostics byte for byte.
struct Rendering {
    bool accepted = false;
    EditGlyphs glyphs;
    std::string table;
    std::string diagnostics;
};

// Reads text as fonttab reads a file at path, which names the array; false, with errno set,
// when the memory streams for the table and the diagnostics cannot be made or written.
// Renderings may run at once: each has a context of its own.
bool renderDescription(std::string_view text, const char* path, Rendering& out);
// The same, writing the table and the diagnostics to the two streams instead of into out;
// false, with errno set, when writing the table fails.
bool renderDescription(std::string_view text, const char* path, Rendering& out, std::FILE* table,
                       std::FILE* diagnostics);

// The glyphs as the description writer takes them: a cell of 7 columns and the glyphs'
// rows, every glyph's bitmap filling it.
BitmapFont toBitmapFont(const EditGlyphs& glyphs);

// The page's JSON of a font: {"height": 0 to 255, "glyphs": [{"code": 0 to 127, "rows":
// [0 to 127, at most 255 of them]}]}, each code at most once, the leftmost pixel in bit 0.
nlohmann::json glyphsToJson(const EditGlyphs& glyphs);
// Reads that JSON into glyphs; false with the reason when it is not of that shape.
bool glyphsFromJson(const nlohmann::json& font, EditGlyphs& glyphs, std::string& reason);

// The file being edited and the bytes it held when it was last loaded or saved, against
// which a save finds a change on disk.
struct EditSession {
    std::string path;
    std::string token; // at least 128 random bits, in hexadecimal
    int port = 0;
    std::mutex mutex; // guards the rest
    bool exists = false;
    std::string bytes;
    std::uint64_t revision = 0; // counts the versions of the file this session has seen
};

// The most that the file may hold: far above the largest valid description (125 glyphs of
// 255 rows, under 300 KB), and a bound for a FIFO or a device that never ends.
inline constexpr std::size_t maxFileBytes = std::size_t{4} << 20;

// The bytes of the file at path; absent, exists is false. False with errno when it exists
// and cannot be read, EFBIG when it holds more than maxFileBytes.
bool readWholeFile(const std::string& path, bool& exists, std::string& bytes);

// Reads the session's file as loaded; false, with errno set, when it cannot be read.
bool loadSession(EditSession& session);

// A token of 128 random bits from the system's random source, in hexadecimal; empty, with
// errno set, when the source fails.
std::string makeToken();

// Binds server to port of 127.0.0.1, or to one that the system picks when port is 0;
// returns the port, or -1 when it cannot be bound.
int bindLoopback(httplib::Server& server, int port);

// Adds to server the page, its assets and the routes of the session, behind the checks of
// the Host header and the token; the session's port must be set.
void addEditRoutes(httplib::Server& server, EditSession& session);

} // namespace fonttab

#endif
