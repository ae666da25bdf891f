// gzip-compressed bytes un-gzipped through zlib, within the bound of an input: whole, or read
// at any offset without holding the data whole.
#ifndef FONTTAB_GZIP_INPUT_H
#define FONTTAB_GZIP_INPUT_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic.h"

namespace fonttab {

// Whether bytes begin with the gzip magic number.
bool looksLikeGzip(std::string_view bytes);

// The data of the gzip members that bytes hold, one after the other, into out; false,
// with failure naming the byte offset in bytes, for a corrupt, cut or oversized stream
// (beyond maxInputBytes, in or out).
bool gunzip(std::string_view bytes, std::string& out, Diagnostic& failure);

// As much of the first most bytes of the data of bytes as un-gzips, which gunzip or a
// GzipStream then checks.
std::string gunzipStart(std::string_view bytes, std::size_t most);

// The data of gzip-compressed bytes, read at any offset, with no more of it in memory than a
// piece and a few points along it from which zlib starts again: a read inflates from where
// the last one ended, from where the data has been inflated to, or from the nearest point
// before it that the inflating noted. The size is first the one that the trailer claims,
// until finish has inflated the data to its end and checked it as gunzip does.
class GzipStream {
  public:
    GzipStream();
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // Opens the stream of bytes, which must outlive it; false when zlib cannot start or the
    // bytes are beyond maxInputBytes.
    bool open(std::string_view bytes);

    // The size of the data as the trailer claims it, or after finish as it is.
    std::size_t size() const {
        return size_;
    }

    // Copies the count bytes of the data from offset at into out; false for bytes beyond
    // size, or when the data cannot be inflated as far.
    bool read(std::size_t at, char* out, std::size_t count);

    // Inflates the data to its end, checking it; false, with a failure, when it is corrupt,
    // cut or too large.
    bool finish(Diagnostic& failure);

  private:
    struct Point;
    bool fill(Point& point);

    std::string_view bytes_;
    std::size_t size_ = 0;
    std::unique_ptr<Point> front_; // as far as the data has been inflated
    bool ended_ = false;           // the front is at the data's end
    bool failed_ = false;          // the front cannot go on, for failure_
    Diagnostic failure_;
    std::vector<std::unique_ptr<Point>> points_; // every spanBytes of the data, from 0
    std::unique_ptr<Point> reader_;              // behind the front, where the last read ended
    std::vector<char> piece_;                    // the data from pieceAt_ that a read inflated
    std::size_t pieceAt_ = 0;
};

} // namespace fonttab

#endif
