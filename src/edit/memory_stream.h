// The converter's reading and writing in memory: a stream that collects what is written to
// it, for the table and the diagnostics, and a reading's context of its own.
#ifndef FONTTAB_MEMORY_STREAM_H
#define FONTTAB_MEMORY_STREAM_H

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "text_helpers.h"

namespace fonttab {

// The streams here are written in memory and flushed before they are read, so a failure to
// close one loses nothing.
class MemoryStream {
  public:
    MemoryStream() = default;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        file_.reset();
        std::free(data_);
    }

    // The stream, null when it could not be made (errno says why).
    std::FILE* file() const {
        return file_.get();
    }
    // How many bytes it holds, once flushed.
    std::size_t size() const {
        return size_;
    }
    // The bytes from offset to offset + count, once flushed.
    std::string bytes(std::size_t offset, std::size_t count) const {
        return std::string(data_ + offset, count);
    }
    // Everything written so far into text; false, with errno set, if the stream failed.
    bool take(std::string& text) {
        if (std::fflush(file_.get()) != 0)
            return false;
        text.assign(data_, size_);
        return true;
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<std::FILE, FileCloser> file_{open_memstream(&data_, &size_)};
};

// What a reading reads and where it writes: a context of its own, so that readings run at
// once and a failed one leaves the next untouched. Its buffers are large: make it on the heap.
struct ReadingContext {
    Output output;
    Input input;

    ReadingContext(std::string_view text, std::FILE* table, std::FILE* diagnostics)
        : output(table, diagnostics), input(text, output) {}
};

} // namespace fonttab

#endif
