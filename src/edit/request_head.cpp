/*
 * Judges the head of an HTTP/1.x request from the bytes received so far: still incomplete, refused
 * with a status and a line of text, or acceptable with status 0. checkRequestHead looks for the
 * blank line that ends the head, checks the request line, then walks the header lines and gathers
 * what it needs on Host, Transfer-Encoding and Content-Length. Conflicts between headers are
 * judged after that walk, since they may come in either order. No state is kept between calls, so
 * each call needs the bytes from the request's start.
 */
#include "request_head.h"

#include <utility>

#include <strings.h>

namespace fonttab {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A character of a token, as header names and methods are.
bool isTokenChar(char c) {
    return isAlpha(c) || isDigit(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty text is no token, which refuses a header line that starts with its colon.
bool isToken(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Whether a header's value holds only visible characters, spaces and tabs: no NUL, no
// other control byte.
bool isFieldValue(std::string_view value) {
    for (char c : value) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control byte;
        // as unsigned it passes.
        auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

// Compares without regard to case. The sizes must match first, as strncasecmp is bounded by a's
// length alone and a view has no ending NUL.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// Whether text is a Host's value, uri-host [":" port]: a name or an IPv4 address of
// unreserved characters, percent escapes and sub-delimiters, or an IP literal in brackets.
bool isHost(std::string_view text) {
    std::string_view host = text, port;
    // "[::1]:80" leaves ":80" after the bracket and so the port "80"; anything but a colon there
    // is refused.
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        for (char c : text.substr(1, close - 1))
            if (!(isDigit(c) || isAlpha(c) || c == ':' || c == '.'))
                return false;
        host = {};
        text.remove_prefix(close + 1);
        if (!text.empty() && text.front() != ':')
            return false;
        port = text.empty() ? text : text.substr(1);
    } else if (std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        // The split is at the last colon, so an IPv6 address without brackets keeps a colon in
        // host and fails below. An empty host or port passes both loops.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    for (char c : host)
        if (!(isAlpha(c) || isDigit(c) ||
              std::string_view("-._~%!$&'()*+,;=").find(c) != std::string_view::npos))
            return false;
    for (char c : port)
        if (!isDigit(c))
            return false;
    return true;
}

// The request line: a method, a target in origin form ("/...") or absolute form
// ("http://host/..."), and the version.
bool isRequestLine(std::string_view line) {
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos || !isToken(line.substr(0, space)))
        return false;
    line.remove_prefix(space + 1);
    space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    std::string_view target = line.substr(0, space), version = line.substr(space + 1);
    // A third space in the line would end up in version and break its length of 8.
    if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." || !isDigit(version[7]))
        return false;
    if (target.empty())
        return false;
    for (char c : target) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    if (target.front() == '/' || target == "*")
        return true;
    if (target.size() < 7 || !sameWord(target.substr(0, 7), "http://"))
        return false;
    // Without a "/" or "?" the count is npos - 7, still huge, and substr cuts it to the rest of
    // the target.
    std::string_view authority = target.substr(7, target.find_first_of("/?", 7) - 7);
    return isHost(authority);
}

HeadCheck refuse(int status, std::string text) {
    return {true, status, std::move(text)};
}

} // namespace

// The limit is shown in whole MiB, rounded down: 5767168 bytes give 5.
std::string bodyTooLarge(std::size_t maxBody) {
    return "fonttab-edit: the body is larger than " + std::to_string(maxBody >> 20) + " MiB\n";
}

HeadCheck checkRequestHead(std::string_view bytes, std::size_t maxBytes, unsigned maxLines,
                           std::size_t maxBody) {
    // A request may follow blank lines, as the line ends of the one before it.
    while (bytes.substr(0, 2) == "\r\n")
        bytes.remove_prefix(2);
    std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos || end + 4 > maxBytes) {
        // An end found beyond maxBytes means at least that many bytes are here, so it is refused
        // too; below this, the end has not come yet.
        if (bytes.size() >= maxBytes)
            return refuse(431, "fonttab-edit: the request's headers are larger than 32 KiB\n");
        // No more lines than allowed, also before the end has come.
        unsigned lines = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
             at = bytes.find("\r\n", at + 2))
            ++lines;
        // The request line has a line end of its own: with maxLines 64, 65 line ends pass and the
        // 66th is refused.
        if (lines > maxLines + 1)
            return refuse(431, "fonttab-edit: too many header lines\n");
        return {};
    }
    // Keeps the line end of the last line, so every search for one in the loop below succeeds; a
    // request without headers leaves head empty.
    std::string_view head = bytes.substr(0, end + 2);
    std::size_t lineEnd = head.find("\r\n");
    if (!isRequestLine(head.substr(0, lineEnd)))
        return refuse(400, "fonttab-edit: a malformed request line\n");
    head.remove_prefix(lineEnd + 2);
    unsigned lines = 0, hosts = 0;
    bool encoded = false, chunked = false;
    std::string_view length;
    bool lengthsDiffer = false;
    while (!head.empty()) {
        lineEnd = head.find("\r\n");
        std::string_view line = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 2);
        if (++lines > maxLines)
            return refuse(431, "fonttab-edit: too many header lines\n");
        std::size_t colon = line.find(':');
        // A name of a token, right before its colon; no line folded onto the one before.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)) ||
            line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos)
            return refuse(400, "fonttab-edit: a malformed header line\n");
        std::string_view name = line.substr(0, colon), value = trimmed(line.substr(colon + 1));
        if (!isFieldValue(value))
            return refuse(400, "fonttab-edit: a control byte in a header\n");
        if (sameWord(name, "Host")) {
            ++hosts;
            if (!isHost(value))
                return refuse(400, "fonttab-edit: a malformed Host header\n");
        } else if (sameWord(name, "Transfer-Encoding")) {
            encoded = true;
            // Only a value that is just "chunked" counts: "gzip, chunked" sets encoded alone and
            // gets 501 instead of 411.
            chunked = chunked || sameWord(value, "chunked");
        } else if (sameWord(name, "Content-Length")) {
            // With empty values refused, an empty length later means that no Content-Length came.
            if (value.empty())
                return refuse(400, "fonttab-edit: a malformed Content-Length\n");
            for (char c : value)
                if (!isDigit(c))
                    return refuse(400, "fonttab-edit: a malformed Content-Length\n");
            // Values are compared as text, so a repeated "5" passes but "5" and "05" differ.
            lengthsDiffer |= !length.empty() && length != value;
            length = value;
        }
    }
    if (hosts > 1)
        return refuse(400, "fonttab-edit: two Host headers\n");
    if (lengthsDiffer)
        return refuse(400, "fonttab-edit: two different Content-Length headers\n");
    if (encoded && !length.empty())
        return refuse(400, "fonttab-edit: Transfer-Encoding with Content-Length\n");
    if (encoded && chunked)
        return refuse(411, "fonttab-edit: a body needs a Content-Length, not chunks\n");
    if (encoded)
        return refuse(501, "fonttab-edit: no Transfer-Encoding is taken\n");
    // Leading zeros go first, so that the limit of 19 digits below counts significant ones; a lone
    // "0" stays.
    while (length.size() > 1 && length.front() == '0')
        length.remove_prefix(1);
    std::size_t bytesOfBody = 0;
    for (char c : length) {
        // Stopping above maxBody keeps the product from growing until it wraps. With maxBody
        // 1048576, "20000000" stops at 2000000, before its last digit, and is already too large.
        if (bytesOfBody > maxBody)
            break;
        bytesOfBody = bytesOfBody * 10 + static_cast<std::size_t>(c - '0');
    }
    if (length.size() > 19 || bytesOfBody > maxBody)
        return refuse(413, bodyTooLarge(maxBody));
    return {true, 0, {}};
}

} // namespace fonttab
