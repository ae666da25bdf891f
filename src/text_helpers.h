// Line reader, output writer and the small text operations of the converter.
#ifndef FONTTAB_TEXT_HELPERS_H
#define FONTTAB_TEXT_HELPERS_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifndef FONTTAB_READ_BUFFER
#define FONTTAB_READ_BUFFER 65536
#endif
#ifndef FONTTAB_WRITE_BUFFER
#define FONTTAB_WRITE_BUFFER 65536
#endif

namespace fonttab {

// Size of the one line buffer: a read delivers at most lineSize - 1 characters.
inline constexpr std::size_t lineSize = 128;

static_assert(FONTTAB_READ_BUFFER >= lineSize, "the read-ahead must hold a whole line");

// An open stream together with the read-ahead that readLine keeps for it. It must be made
// before anything else reads from or writes to the stream: it turns the stream's own
// buffering off, which setvbuf may do only then.
struct Input {
    // The read-ahead is the stream's buffer: a second one in stdio would only copy.
    explicit Input(std::FILE* f) : file(f) {
        std::setvbuf(f, nullptr, _IONBF, 0);
    }
    std::FILE* file;
    std::size_t start = 0;  // first byte of buffer not yet delivered
    std::size_t end = 0;    // one past the last byte read ahead
    bool drained = false;   // the stream has nothing more to give
    int readError = 0;      // errno of a read error met beyond the bytes read ahead
    bool failed = false;    // that read error has been reached and reported
    std::size_t length = 0; // length of the text of the line delivered last
    char buffer[FONTTAB_READ_BUFFER];
};

// The next logical line of in (at most 127 characters, cut at its first CR, LF or NUL) in
// the one line buffer, valid until the next read; nullptr at the end of the input or after
// a read error, which is reported once, in the perror form for name.
char* readLine(Input& in, const char* name);

// Cuts s at its first carriage return, line feed or NUL among its first len characters,
// perhaps clearing some characters after the cut too; returns the length of the text left.
std::size_t chomp(char* s, std::size_t len);

// Cuts fileName at its last ".".
std::string& removeExtension(std::string& fileName);

// Replaces every byte that is not an ASCII letter, digit or "_" with "_".
std::string& makeIdentName(std::string& s);

// Makes the output of makeIdentName an identifier that C and C++ accept for an array:
// "font" for the empty name, "font_" before a leading digit, "_" after a keyword.
std::string& makeUsableName(std::string& s);

// Over the first len characters of line, "#" becomes "1" and "." becomes "0".
char* replaceWithOnesAndZeros(char* line, std::size_t len);

// Reads s as binary with its first character the least significant bit; the scan stops at
// the first character that is neither "1" nor "0", or after len characters.
int convertReverseBinaryStringToInt(const char* s);
int convertReverseBinaryStringToInt(const char* s, std::size_t len);

// The output buffer. Its users inline the common case, text that fits, because the
// converter appends a few bytes at a time, millions of times for a large font.
namespace output {
inline char buffer[FONTTAB_WRITE_BUFFER];
inline std::size_t used = 0;
// Where the text and the diagnostics go when set, standard output and standard error
// otherwise: a program that converts in memory points them at memory streams.
inline std::FILE* file = nullptr;
inline std::FILE* diagnostics = nullptr;
// Appends text, writing out the buffer each time it is full.
void spill(std::string_view text);
} // namespace output

// The streams that output::file and output::diagnostics stand for.
inline std::FILE* outputFile() {
    return output::file != nullptr ? output::file : stdout;
}
inline std::FILE* diagnosticFile() {
    return output::diagnostics != nullptr ? output::diagnostics : stderr;
}

// Appends text to standard output through one large buffer.
inline void writeText(std::string_view text) {
    if (text.size() > sizeof output::buffer - output::used)
        return output::spill(text);
    std::memcpy(output::buffer + output::used, text.data(), text.size());
    output::used += text.size();
}

// Appends the first size bytes of block, a text padded to a fixed size: copying all of
// the block is a few stores, where a copy of varying length is a call.
template <std::size_t N> inline void writeBlock(const char (&block)[N], std::size_t size) {
    if (sizeof output::buffer - output::used < sizeof block)
        return output::spill({block, size});
    std::memcpy(output::buffer + output::used, block, sizeof block);
    output::used += size;
}

// Appends value in the given base (10 or 16, lowercase, no leading zeros).
void writeNumber(unsigned long long value, int base);

// Hands everything buffered to standard output and flushes it; false, with errno set to
// the first write error, once standard output has failed.
bool flushOutput();

// Flushes standard output, then writes the perror form for name, its control bytes as
// quoteControlBytes shows them, and the current errno.
void reportError(const char* name);

// Reads f to its end into bytes, which grow only by what was read; false, with errno set,
// after a read error, or with EFBIG when f holds more than limit bytes.
bool readWhole(std::FILE* f, std::string& bytes, std::size_t limit);

// Hands everything buffered to standard output and closes it; false, with errno set, when
// any write failed. A standard output closed before the run is fine as long as nothing had
// to be written to it.
bool closeOutput();

// Closes a stream that was only read, unless it is standard input: a failure to close it
// loses nothing.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != stdin)
            std::fclose(f);
    }
};

// The digits of lowercase hexadecimal.
inline constexpr char hexDigits[] = "0123456789abcdef";

// value in lowercase hexadecimal after "0x", with at least minDigits digits: 0x7f, 0x0a.
std::string hexText(unsigned long long value, int minDigits = 1);

// text as a diagnostic quotes it: each byte below 0x20 and the byte 0x7f as \xHH, in
// lowercase hexadecimal, every other byte as it is, so that no text from a file reaches a
// terminal as a control sequence.
[[gnu::cold]] std::string quoteControlBytes(std::string_view text);

// Text from a file or a command line as a message quotes it: between single quotes, cut
// after shown bytes with "...", each control byte as quoteControlBytes shows it.
[[gnu::cold]] std::string quoted(std::string_view text,
                                 std::size_t shown = std::string_view::npos);

} // namespace fonttab

#endif
