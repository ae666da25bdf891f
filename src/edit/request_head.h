// The line and headers of a request as they come, checked before the HTTP library reads
// them: where a request ends and where it goes has one reading, or the request is refused
// here, with an answer of the program's own.
#ifndef FONTTAB_REQUEST_HEAD_H
#define FONTTAB_REQUEST_HEAD_H

#include <cstddef>
#include <string>
#include <string_view>

namespace fonttab {

// What the bytes of a request so far allow.
struct HeadCheck {
    bool complete = false; // its headers have ended, or it is refused
    int status = 0;        // 0: it goes on; else the status of its refusal
    std::string text;      // the refusal's body
};

// Checks the bytes that have come of a request: its line, in origin or absolute form, and
// its header lines, at most maxLines of them in at most maxBytes; a Host of its grammar,
// once; a Content-Length of digits alone, of at most maxBody, and one value of it; no
// Transfer-Encoding (a body needs its length). Incomplete and not refused yet while the
// blank line after the headers has not come.
HeadCheck checkRequestHead(std::string_view bytes, std::size_t maxBytes, unsigned maxLines,
                           std::size_t maxBody);

// The refusal of a body larger than maxBody bytes, which it names in MiB.
std::string bodyTooLarge(std::size_t maxBody);

} // namespace fonttab

#endif
