// In-memory streams: over a byte string, for feeding the line reader, and into one, for
// collecting what is written.
#ifndef FONTTAB_TEST_STREAM_H
#define FONTTAB_TEST_STREAM_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/types.h>

struct StreamCloser {
    void operator()(std::FILE* f) const {
        std::fclose(f);
    }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// The stream keeps pointing into bytes, which must outlive it.
inline Stream openBytes(const std::string& bytes) {
    return Stream(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"));
}

// A stream that gives the bytes of rest, consuming them, and then fails with EIO, as a
// failing disk would; rest must outlive it.
inline Stream openFailingAfter(std::string& rest) {
    auto readThenFail = [](void* cookie, char* buf, std::size_t size) -> ssize_t {
        auto* left = static_cast<std::string*>(cookie);
        if (left->empty()) {
            errno = EIO;
            return -1;
        }
        std::size_t n = std::min(size, left->size());
        left->copy(buf, n);
        left->erase(0, n);
        return static_cast<ssize_t>(n);
    };
    return Stream(fopencookie(&rest, "r", {readThenFail, nullptr, nullptr, nullptr}));
}

// What is written to a memory stream, for an Output to write into.
struct Collected {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* file = open_memstream(&data, &size);

    Collected() = default;
    Collected(const Collected&) = delete;
    Collected& operator=(const Collected&) = delete;
    ~Collected() {
        std::fclose(file);
        std::free(data);
    }
    std::string text() {
        if (std::fflush(file) != 0)
            return "(the memory stream failed)";
        return {data, size};
    }
};

#endif
