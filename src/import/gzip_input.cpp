#include "gzip_input.h"

#include <zlib.h>

#include <algorithm>

#include "whole_input.h"

namespace fonttab {

namespace {

struct Inflater {
    z_stream stream{};
    bool started = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK; // 16: gzip, not zlib
    ~Inflater() {
        if (started)
            inflateEnd(&stream);
    }
};

} // namespace

bool looksLikeGzip(std::string_view bytes) {
    return bytes.substr(0, 2) == "\x1f\x8b";
}

bool gunzip(std::string_view bytes, std::string& out, Diagnostic& failure) {
    out.clear();
    if (bytes.size() > maxInputBytes) {
        failure = aboutFile(tooLargeText());
        return false;
    }
    Inflater z;
    if (!z.started) {
        failure = aboutFile("zlib cannot start un-gzipping");
        return false;
    }
    // The trailer's size of the (last) member, a hint that the data may belie, sizes the
    // output at once, which zlib fills in place: growing it step by step would copy it and
    // hold two copies at the largest step.
    std::size_t hint = 0;
    if (bytes.size() >= 18)
        for (std::size_t i = 1; i <= 4; ++i)
            hint = hint << 8 | static_cast<unsigned char>(bytes[bytes.size() - i]);
    // One byte more than the hint, to see the end without growing the output.
    out.resize(std::min(std::max<std::size_t>(hint, 65535) + 1, maxInputBytes + 1));
    std::size_t produced = 0;
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.stream.avail_in = static_cast<uInt>(bytes.size());
    for (;;) {
        if (produced == out.size())
            out.resize(std::min(out.size() * 2, maxInputBytes + 1));
        z.stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        z.stream.avail_out = static_cast<uInt>(out.size() - produced);
        int result = inflate(&z.stream, Z_NO_FLUSH);
        produced = out.size() - z.stream.avail_out;
        std::size_t at = bytes.size() - z.stream.avail_in;
        if (produced > maxInputBytes) {
            failure = atOffset(at, "un-gzipped, the font is " + tooLargeText());
            return false;
        }
        if (result == Z_STREAM_END && z.stream.avail_in == 0) {
            out.resize(produced);
            return true;
        }
        if (result == Z_OK)
            continue;
        if (result == Z_STREAM_END) {
            // gzip members may follow each other; anything else may not.
            if (!looksLikeGzip(bytes.substr(at))) {
                failure = atOffset(at, "bytes after the end of the gzip stream");
                return false;
            }
            inflateReset(&z.stream);
            continue;
        }
        if (result == Z_BUF_ERROR && z.stream.avail_in == 0) {
            failure = atOffset(at, "the gzip stream is cut short");
        } else if (result == Z_DATA_ERROR) {
            failure = atOffset(at, std::string("corrupt gzip stream: ") +
                                       (z.stream.msg != nullptr ? z.stream.msg : "bad data"));
        } else {
            failure = aboutFile("zlib fails to un-gzip (error " + std::to_string(result) + ")");
        }
        return false;
    }
}

} // namespace fonttab
