#include "whole_input.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text_helpers.h"

namespace fonttab {

std::string tooLargeText() {
    return "more than " + std::to_string(maxInputBytes >> 20) + " MiB, which is no bitmap font";
}

namespace {

// Reads f to its end into bytes: a regular file in one read into a buffer of its size, any
// other stream, or a file that grows, a piece at a time. False, with errno set, after a read
// error or beyond maxInputBytes (EFBIG).
bool readAll(std::FILE* f, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    std::size_t size = 0;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        size = static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t(maxInputBytes)));
    // One byte more than the file holds, to see its end without another read.
    std::size_t piece = size > 0 ? size + 1 : 65536;
    for (;;) {
        std::size_t at = bytes.size();
        if (piece > maxInputBytes + 1 - at)
            piece = maxInputBytes + 1 - at;
        bytes.resize(at + piece);
        errno = 0; // fread need not set it: a stale one would be reported instead
        std::size_t n = std::fread(bytes.data() + at, 1, piece, f);
        bytes.resize(at + n);
        if (n < piece && std::ferror(f)) {
            errno = errno != 0 ? errno : EIO;
            return false;
        }
        if (bytes.size() > maxInputBytes) {
            errno = EFBIG;
            return false;
        }
        if (n < piece)
            return true;
        piece = 65536;
    }
}

} // namespace

bool readWholeInput(std::FILE* f, std::string& bytes, Diagnostic& failure) {
    if (readAll(f, bytes))
        return true;
    failure = errno == EFBIG ? aboutFile(tooLargeText()) : systemFailure(errno);
    return false;
}

namespace {

// What the program says, and how it ends, when a mapped file is cut short under it: a bus
// error, at the first page beyond the new end.
char cutMessage[1024];
std::size_t cutLength = 0;

extern "C" void onCut(int) {
    ssize_t ignored = write(STDERR_FILENO, cutMessage, cutLength);
    (void)ignored;
    _exit(1);
}

} // namespace

InputBytes::InputBytes(InputBytes&& other) noexcept
    : text_(std::move(other.text_)), mapped_(std::exchange(other.mapped_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
    if (this != &other) {
        clear();
        text_ = std::move(other.text_);
        mapped_ = std::exchange(other.mapped_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

InputBytes::~InputBytes() {
    clear();
}

void InputBytes::clear() {
    if (mapped_)
        munmap(const_cast<char*>(mapped_), mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    std::string().swap(text_);
}

bool readWholeInput(std::FILE* f, InputBytes& bytes, Diagnostic& failure,
                    std::string_view whenCut) {
    bytes.clear();
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= maxInputBytes) {
        auto size = static_cast<std::size_t>(st.st_size);
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(f), 0);
        if (p != MAP_FAILED) {
            cutLength = std::min(whenCut.size(), sizeof cutMessage);
            std::copy(whenCut.begin(), whenCut.begin() + std::ptrdiff_t(cutLength), cutMessage);
            struct sigaction action {};
            action.sa_handler = onCut;
            sigaction(SIGBUS, &action, nullptr);
            bytes.mapped_ = static_cast<const char*>(p);
            bytes.mappedSize_ = size;
            return true;
        }
    }
    return readWholeInput(f, bytes.text_, failure);
}

} // namespace fonttab
