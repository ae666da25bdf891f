// An in-memory stream over a byte string, for feeding the line reader.
#ifndef FONTTAB_TEST_STREAM_H
#define FONTTAB_TEST_STREAM_H

#include <cstdio>
#include <memory>
#include <string>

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

#endif
