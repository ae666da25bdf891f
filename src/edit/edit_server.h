// fonttab-edit's session: the font file read, converted and written by fonttab's own code,
// the page that draws it, and the routes between them; loopback_server.h puts them on the
// loopback interface for the holder of a token.
#ifndef FONTTAB_EDIT_SERVER_H
#define FONTTAB_EDIT_SERVER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "edit_document.h"
#include "failure.h"
#include "font_panel.h"
#include "font_table.h"
#include "output_file.h"
#include "working_font.h"

namespace fonttab {

// What fonttab makes of a description: whether it converts it, the glyphs it reads, and
// its table and diagnostics byte for byte.
struct Rendering {
    bool accepted = false;
    DescriptionGlyphs glyphs;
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

// The file being edited and the bytes it held when it was last loaded or saved, against
// which a save finds a change on disk.
struct EditSession {
    std::string path;
    std::string token; // at least 128 random bits, in hexadecimal
    int port = 0;
    bool exists = false;
    FileIdentity identity; // of the file that held bytes
    std::string bytes;
    std::uint64_t revision = 0; // counts the versions of the file this session has seen
    Document loaded;            // bytes as the page gets them, whose lines a save keeps
    // With --from: the description that the page opens while the file does not exist, the
    // font's name and what the import said of it, which the page shows.
    std::string imported;
    std::string importedFrom;
    std::string importNotes;
    WorkingFont working; // the font as the page draws it
    FontPanel panel;     // and the font that it takes glyphs from
    // The version of working that is the file as loaded at revision loadedRevision.
    std::uint64_t loadedEdits = 0;
    std::uint64_t loadedRevision = 0;
};

// The most that the file may hold: far above the largest valid description (125 glyphs of
// 255 rows, under 300 KB), and a bound for a file that grows while it is read.
inline constexpr std::size_t maxFileBytes = std::size_t{4} << 20;

// A file as read whole: absent, or the file of identity that held bytes.
struct FileContent {
    bool exists = false;
    FileIdentity identity;
    std::string bytes;
};

// The bytes of the file at path, opened without waiting for a FIFO's writer. False with
// the reason when it exists and cannot be read: it is no regular file, or it holds more
// than maxFileBytes.
bool readWholeFile(const std::string& path, FileContent& content, Failure& failure);

// Whether the session's file can be saved, as the output file plans to write it and as a
// regular file; false with the reason that a save would give.
bool canSave(const EditSession& session, Failure& failure);

// Reads the session's file as loaded; false, with the reason, when it cannot be read.
bool loadSession(EditSession& session, Failure& failure);

// A token of 128 random bits from the system's random source, in hexadecimal; empty, with
// errno set, when the source fails.
std::string makeToken();

// A request as the routes take it, checked and with its body read whole.
struct EditRequest {
    std::string_view method;
    std::string_view path; // without the query
    std::string_view body;
};

// The answer to a request.
struct EditReply {
    int status = 200;
    const char* type = "text/plain; charset=utf-8";
    std::string body;
};

// Answers request from the page's files and the session's routes, a fixed set: no path
// leads to any other file, and none holds the token, which the page takes from its address.
// One request of a session at a time: the server answers them in its one thread.
void answerRequest(EditSession& session, const EditRequest& request, EditReply& reply);

} // namespace fonttab

#endif
