#include "gzip_input.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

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

// What one step of inflating did.
enum class Step { more, end, failed };

// Inflates the members of bytes, one after the other, from z's state into the room bytes at
// out, adding what it wrote to produced: failed, with failure naming the offset in bytes, for
// a corrupt, cut or oversized stream.
Step inflateStep(z_stream& z, std::string_view bytes, char* out, std::size_t room,
                 std::size_t& produced, Diagnostic& failure) {
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = static_cast<uInt>(room);
    int result = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    std::size_t at = bytes.size() - z.avail_in;
    if (produced > maxInputBytes) {
        failure = atOffset(at, "un-gzipped, the font is " + tooLargeText());
        return Step::failed;
    }
    if (result == Z_STREAM_END && z.avail_in == 0)
        return Step::end;
    if (result == Z_OK)
        return Step::more;
    if (result == Z_STREAM_END) {
        // gzip members may follow each other; anything else may not.
        if (!looksLikeGzip(bytes.substr(at))) {
            failure = atOffset(at, "bytes after the end of the gzip stream");
            return Step::failed;
        }
        inflateReset(&z);
        return Step::more;
    }
    if (result == Z_BUF_ERROR && z.avail_in == 0) {
        failure = atOffset(at, "the gzip stream is cut short");
    } else if (result == Z_DATA_ERROR) {
        failure = atOffset(at, std::string("corrupt gzip stream: ") +
                                   (z.msg != nullptr ? z.msg : "bad data"));
    } else {
        failure = aboutFile("zlib fails to un-gzip (error " + std::to_string(result) + ")");
    }
    return Step::failed;
}

// The data between two of a stream's points, and the piece that a read inflates at once.
constexpr std::size_t spanBytes = std::size_t{384} << 10;
constexpr std::size_t pieceBytes = std::size_t{64} << 10;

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
        switch (inflateStep(z.stream, bytes, out.data() + produced, out.size() - produced, produced,
                            failure)) {
        case Step::more:
            continue;
        case Step::end:
            out.resize(produced);
            return true;
        case Step::failed:
            return false;
        }
    }
}

std::string gunzipStart(std::string_view bytes, std::size_t most) {
    std::string out(std::min(most, maxInputBytes), '\0');
    Inflater z;
    std::size_t produced = 0;
    if (z.started) {
        z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        z.stream.avail_in = static_cast<uInt>(std::min(bytes.size(), maxInputBytes));
        Diagnostic ignored;
        while (produced < out.size() &&
               inflateStep(z.stream, bytes, out.data() + produced, out.size() - produced, produced,
                           ignored) == Step::more) {
        }
    }
    out.resize(produced);
    return out;
}

// A state of zlib's along the data, and the data's offset that it inflates next.
struct GzipStream::Point {
    z_stream stream{};
    bool started = false;
    std::size_t at = 0;

    Point() = default;
    Point(const Point&) = delete;
    Point& operator=(const Point&) = delete;
    ~Point() {
        if (started)
            inflateEnd(&stream);
    }

    // Starts at the beginning of bytes; false when zlib cannot.
    bool start(std::string_view bytes) {
        started = inflateInit2(&stream, 16 + MAX_WBITS) == Z_OK;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream.avail_in = static_cast<uInt>(bytes.size());
        return started;
    }

    // Takes the state of from, and goes on from there; false when zlib cannot.
    bool copy(Point& from) {
        if (started)
            inflateEnd(&stream);
        started = inflateCopy(&stream, &from.stream) == Z_OK;
        at = from.at;
        return started;
    }
};

GzipStream::GzipStream() = default;
GzipStream::~GzipStream() = default;

bool GzipStream::open(std::string_view bytes) {
    bytes_ = bytes;
    points_.clear();
    reader_.reset();
    piece_.clear();
    pieceAt_ = 0;
    failed_ = false;
    // The size that the trailer of the (last) member gives, which finish checks.
    size_ = 0;
    if (bytes.size() >= 18)
        for (std::size_t i = 1; i <= 4; ++i)
            size_ = size_ << 8 | static_cast<unsigned char>(bytes[bytes.size() - i]);
    front_ = std::make_unique<Point>();
    ended_ = false;
    return bytes.size() <= maxInputBytes && front_->start(bytes);
}

bool GzipStream::read(std::size_t at, char* out, std::size_t count) {
    if (at > size_ || count > size_ - at)
        return false;
    while (count > 0) {
        if (at >= pieceAt_ && at < pieceAt_ + piece_.size()) {
            std::size_t n = std::min(count, pieceAt_ + piece_.size() - at);
            std::memcpy(out, piece_.data() + (at - pieceAt_), n);
            out += n;
            at += n;
            count -= n;
            continue;
        }
        if (at >= front_->at) {
            if (!fill(*front_))
                return false;
            continue;
        }
        // Behind the front: on from where the reader is, where at lies ahead of it and of
        // the last point before at; else from that point.
        Point& nearest = *points_[at / spanBytes];
        if (!reader_ || at < reader_->at || nearest.at > reader_->at) {
            if (!reader_)
                reader_ = std::make_unique<Point>();
            // The front checked the data the reader inflates again.
            if (!reader_->copy(nearest) || inflateValidate(&reader_->stream, 0) != Z_OK)
                return false;
        }
        if (!fill(*reader_))
            return false;
    }
    return true;
}

bool GzipStream::finish(Diagnostic& failure) {
    while (!ended_ && !failed_)
        fill(*front_);
    if (failed_) {
        failure = failure_;
        return false;
    }
    size_ = front_->at;
    return true;
}

// Inflates the piece of the data that follows point into piece_, the front noting a point at
// each span's start as it passes it; false when zlib cannot, or at the end.
bool GzipStream::fill(Point& point) {
    bool front = &point == front_.get();
    if (front && failed_)
        return false;
    if (front && point.at == points_.size() * spanBytes) {
        points_.push_back(std::make_unique<Point>());
        if (!points_.back()->copy(point)) {
            failed_ = true;
            failure_ = aboutFile("zlib cannot start un-gzipping");
            return false;
        }
    }
    // The front stops at the next span, for its point there.
    piece_.resize(front ? std::min(pieceBytes, points_.size() * spanBytes - point.at) : pieceBytes);
    pieceAt_ = point.at;
    std::size_t produced = point.at;
    Diagnostic failure;
    Step step = Step::more;
    while (produced - pieceAt_ < piece_.size() && step == Step::more)
        step = inflateStep(point.stream, bytes_, piece_.data() + (produced - pieceAt_),
                           piece_.size() - (produced - pieceAt_), produced, failure);
    piece_.resize(produced - pieceAt_);
    point.at = produced;
    if (front) {
        ended_ = step == Step::end;
        if (step == Step::failed) {
            failed_ = true;
            failure_ = failure;
        }
    }
    return !piece_.empty();
}

} // namespace fonttab
