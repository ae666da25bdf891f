// The checks of a request's line and headers before the HTTP library reads them, a case a
// row: what goes on, what waits for more, and each refusal's status.
#include "edit/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These three caps go into every call, and rows sit on both sides of the line and body caps. A
// body of 1048576 bytes, which is maxBody, goes on, and one of 1048577 is refused with 413.
constexpr std::size_t maxBytes = 32 * 1024;
constexpr unsigned maxLines = 64;
constexpr std::size_t maxBody = 1024 * 1024;

// A row gives the bytes received so far and the verdict they should get. Status 0 alone does not
// mean that a request goes on: with complete false, the same 0 means that the check waits for more
// bytes.
struct Case {
    const char* what;
    // Held as a std::string because one row has a NUL in its middle, where a C string would end.
    std::string bytes;
    // True for refusals as well, even where the headers never end: the last row runs past maxBytes
    // without a blank line and is complete with 431.
    bool complete;
    int status;
};

// Stops short of the blank line that ends the headers, so that a row can add header lines and then
// close them. It already holds one Host, so adding another makes the duplicate.
const std::string get = "GET / HTTP/1.1\r\nHost: 127.0.0.1:8008\r\n";

TEST(RequestHead, RefusesWhatHasTwoReadingsAndPassesTheRest) {
    const Case cases[] = {
        {"a request whose headers have ended", get + "\r\n", true, 0},
        {"after the blank lines of the one before", "\r\n\r\n" + get + "\r\n", true, 0},
        {"headers still coming", get + "X-A: 1\r\n", false, 0},
        {"a request line still coming", "GET / HT", false, 0},
        {"absolute form", "GET http://127.0.0.1:8008/api/font HTTP/1.1\r\n\r\n", true, 0},
        {"absolute form of another scheme", "GET https://127.0.0.1:8008/ HTTP/1.1\r\n\r\n", true,
         400},
        {"a target that is no path", "GET api HTTP/1.1\r\n\r\n", true, 400},
        {"no version", "GET /\r\n\r\n", true, 400},
        {"HTTP/2 in the request line", "GET / HTTP/2.0\r\n\r\n", true, 400},
        {"a Content-Length", get + "Content-Length: 12\r\n\r\n", true, 0},
        {"the cap itself", get + "Content-Length: 1048576\r\n\r\n", true, 0},
        {"one byte above the cap", get + "Content-Length: 1048577\r\n\r\n", true, 413},
        {"zeros before the length", get + "Content-Length: 000012\r\n\r\n", true, 0},
        {"2^64", get + "Content-Length: 18446744073709551616\r\n\r\n", true, 413},
        {"a sign", get + "Content-Length: +5\r\n\r\n", true, 400},
        {"a negative length", get + "Content-Length: -1\r\n\r\n", true, 400},
        {"a list", get + "Content-Length: 5, 5\r\n\r\n", true, 400},
        {"an empty length", get + "Content-Length:\r\n\r\n", true, 400},
        {"two lengths alike", get + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n", true, 0},
        {"two lengths that differ", get + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", true,
         400},
        {"chunked", get + "Transfer-Encoding: chunked\r\n\r\n", true, 411},
        {"chunked after gzip", get + "Transfer-Encoding: gzip, chunked\r\n\r\n", true, 501},
        {"xchunked", get + "Transfer-Encoding: xchunked\r\n\r\n", true, 501},
        {"an encoding and a length",
         get + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", true, 400},
        {"two Host headers", get + "Host: 127.0.0.1:8008\r\n\r\n", true, 400},
        {"a NUL in the Host",
         std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1:8008\0.evil\r\n\r\n", 47), true, 400},
        {"a Host whose port is no number", "GET / HTTP/1.1\r\nHost: 127.0.0.1:80x\r\n\r\n", true,
         400},
        {"a Host with a path", "GET / HTTP/1.1\r\nHost: 127.0.0.1/x\r\n\r\n", true, 400},
        {"a Host of an IPv6 literal", "GET / HTTP/1.1\r\nHost: [::1]:8008\r\n\r\n", true, 0},
        {"a control byte in another header",
         get + "X-A: a\x01"
               "b\r\n\r\n",
         true, 400},
        {"a tab in a header", get + "X-A: a\tb\r\n\r\n", true, 0},
        {"a folded line", get + "X-A: a\r\n b\r\n\r\n", true, 400},
        {"a line without a colon", get + "X-A\r\n\r\n", true, 400},
        {"a space before the colon", get + "X-A : 1\r\n\r\n", true, 400},
        {"64 header lines",
         [] {
             // Starts without the shared Host line, which would count as a header line too and
             // make 65 here.
             std::string s = "GET / HTTP/1.1\r\n";
             for (int i = 0; i < 64; ++i)
                 s += "X-" + std::to_string(i) + ": 1\r\n";
             // Neither the request line nor this closing blank line counts towards maxLines, since
             // 64 headers still pass.
             return s + "\r\n";
         }(),
         true, 0},
        {"65 header lines",
         [] {
             // At under 10 bytes a header, 65 of them stay far below maxBytes, so the 431 comes
             // from the count of lines.
             std::string s = "GET / HTTP/1.1\r\n";
             for (int i = 0; i < 65; ++i)
                 s += "X-" + std::to_string(i) + ": 1\r\n";
             return s + "\r\n";
         }(),
         true, 431},
        {"headers of 32 KiB without their end", get + "X-A: " + std::string(maxBytes, 'a'), true,
         431},
    };
    for (const Case& c : cases) {
        fonttab::HeadCheck head = fonttab::checkRequestHead(c.bytes, maxBytes, maxLines, maxBody);
        EXPECT_EQ(head.complete, c.complete) << c.what;
        EXPECT_EQ(head.status, c.status) << c.what;
        // A refusal must carry a text, and a request that goes on or waits must carry none.
        EXPECT_EQ(!head.text.empty(), c.status != 0) << c.what;
    }
}

} // namespace
