// A whole input read into memory, with the bound that every input of the import keeps.
#ifndef FONTTAB_WHOLE_INPUT_H
#define FONTTAB_WHOLE_INPUT_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "diagnostic.h"

namespace fonttab {

// The most that an input may hold, before and after un-gzipping: far above any bitmap font,
// and a bound for a stream that never ends or a compressed file that expands without end.
inline constexpr std::size_t maxInputBytes = std::size_t{64} << 20;

// What a message says of an input beyond maxInputBytes: "more than 64 MiB, which is no
// bitmap font".
std::string tooLargeText();

// Reads f to its end into bytes, which grow only by what was read; false, with failure
// holding the system's reason, after a read error or beyond maxInputBytes.
bool readWholeInput(std::FILE* f, std::string& bytes, Diagnostic& failure);

// An input's bytes, whole: read into memory, or a regular file mapped as it is, which takes
// neither a copy nor memory of its own.
class InputBytes {
  public:
    InputBytes() = default;
    InputBytes(std::string bytes) : text_(std::move(bytes)) {} // NOLINT: converts, as wanted
    InputBytes(InputBytes&& other) noexcept;
    InputBytes& operator=(InputBytes&& other) noexcept;
    InputBytes(const InputBytes&) = delete;
    InputBytes& operator=(const InputBytes&) = delete;
    ~InputBytes();

    std::string_view view() const {
        return mapped_ ? std::string_view(mapped_, mappedSize_) : std::string_view(text_);
    }

    // Frees the bytes, or unmaps them.
    void clear();

  private:
    friend bool readWholeInput(std::FILE* f, InputBytes& bytes, Diagnostic& failure,
                               std::string_view whenCut);
    std::string text_;
    const char* mapped_ = nullptr;
    std::size_t mappedSize_ = 0;
};

// Reads f whole into bytes, as readWholeInput into a string does, but maps a regular file of
// at most maxInputBytes. A mapped file that another program cuts short while it is read has
// the program write whenCut to standard error and end with status 1, where it would read
// beyond the file's end.
bool readWholeInput(std::FILE* f, InputBytes& bytes, Diagnostic& failure, std::string_view whenCut);

} // namespace fonttab

#endif
