// The line reader, the output of a conversion, and the small text operations that the
// converter and its companions share.
#ifndef FONTTAB_TEXT_HELPERS_H
#define FONTTAB_TEXT_HELPERS_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#ifndef FONTTAB_READ_BUFFER
#define FONTTAB_READ_BUFFER 65536
#endif
#ifndef FONTTAB_WRITE_BUFFER
#define FONTTAB_WRITE_BUFFER 65536
#endif

namespace fonttab {

// Size of a line buffer: a read delivers at most lineSize - 1 characters.
inline constexpr std::size_t lineSize = 128;

static_assert(FONTTAB_READ_BUFFER >= lineSize, "the read-ahead must hold a whole line");

// Where a conversion writes its text and reports its diagnostics, with the one large buffer
// that its text goes through and the first error met in writing it. Each conversion that
// runs at the same time as another needs one of its own.
class Output {
  public:
    // Writes to file and reports to diagnostics; null stands for standard output and
    // standard error, which are not constants.
    explicit Output(std::FILE* file = nullptr, std::FILE* diagnostics = nullptr)
        : textStream(file), diagnosticStream(diagnostics) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::FILE* file() const {
        return textStream != nullptr ? textStream : stdout;
    }
    std::FILE* diagnostics() const {
        return diagnosticStream != nullptr ? diagnosticStream : stderr;
    }

    // Appends text. The common case, text that fits, is inlined: the converter appends a
    // few bytes at a time, millions of times for a large font.
    void write(std::string_view text) {
        if (text.size() > sizeof buffer - used)
            return spill(text);
        std::memcpy(buffer + used, text.data(), text.size());
        used += text.size();
    }

    // Appends the first size bytes of block, a text padded to a fixed size: copying all of
    // the block is a few stores, where a copy of varying length is a call.
    template <std::size_t N> void writeBlock(const char (&block)[N], std::size_t size) {
        if (sizeof buffer - used < sizeof block)
            return spill({block, size});
        std::memcpy(buffer + used, block, sizeof block);
        used += size;
    }

    // Appends value in the given base (10 or 16, lowercase, no leading zeros).
    void writeNumber(unsigned long long value, int base);

    // Hands everything buffered to the text stream and flushes it; false, with errno set to
    // the first write error, once that stream has failed.
    bool flush();

    // Writes a diagnostic, after the text that comes before it.
    [[gnu::format(printf, 2, 3)]] void diagnose(const char* format, ...);

    // Writes the perror form for name, its control bytes as \xHH, and the current errno
    // as a diagnostic.
    void reportError(const char* name);

  private:
    // Appends text, writing out the buffer each time it is full.
    void spill(std::string_view text);
    void writeOut(const char* p, std::size_t n);

    std::FILE* textStream;
    std::FILE* diagnosticStream;
    int writeError = 0; // first failure of the text stream, 0 while it works
    std::size_t used = 0;
    char buffer[FONTTAB_WRITE_BUFFER];
};

// The context of a program that converts to standard output and reports on standard error.
Output& standardOutput();

// A stream, or bytes in memory, together with the read-ahead and the line buffer that
// readLine keeps for it, and the Output that hears of its read error. A stream's Input must
// be made before anything else reads from or writes to the stream: it turns the stream's
// own buffering off, which setvbuf may do only then.
struct Input {
    // The read-ahead is the stream's buffer: a second one in stdio would only copy.
    explicit Input(std::FILE* f, Output& out = standardOutput()) : file(f), output(out) {
        std::setvbuf(f, nullptr, _IONBF, 0);
    }
    // Reads bytes, which must outlive it, as a stream that holds them.
    Input(std::string_view bytes, Output& out) : file(nullptr), output(out), rest(bytes) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    std::FILE* file;        // null when reading from memory
    Output& output;         // where a read error is reported
    std::string_view rest;  // the bytes in memory not yet read ahead
    std::size_t start = 0;  // first byte of buffer not yet delivered
    std::size_t end = 0;    // one past the last byte read ahead
    bool drained = false;   // the stream has nothing more to give
    int readError = 0;      // errno of a read error met beyond the bytes read ahead
    bool failed = false;    // that read error has been reached and reported
    std::size_t length = 0; // length of the text of the line delivered last
    bool headTaken = false; // head holds the input's first bytes
    std::size_t headLength = 0;
    char head[16];       // the input's first bytes, as the first read took them, for a
                         // message that names the format of a file that is no description
    char line[lineSize]; // the line delivered last
    char buffer[FONTTAB_READ_BUFFER];
};

// The next logical line of in (at most 127 characters, cut at its first CR, LF or NUL) in
// its line buffer, valid until the next read; nullptr at the end of the input or after a
// read error, which is reported once, in the perror form for name, to in.output.
char* readLine(Input& in, const char* name);

// Cuts s at its first carriage return, line feed or NUL among its first len characters,
// perhaps clearing some characters after the cut too; returns the length of the text left.
std::size_t chomp(char* s, std::size_t len);

// The logical line at the start of bytes, as readLine delivers it from an input that holds
// them: the rule by which every program divides a description into lines.
struct Piece {
    std::size_t size = 0;   // the bytes the read takes: through the first line feed, at most
                            // lineSize - 1
    std::size_t length = 0; // the bytes of its text: up to its first CR, LF or NUL
    bool ended = false;     // whether the read ends the line whatever follows it: the piece
                            // ends with its line feed, or fills the line buffer
};
Piece firstPiece(std::string_view bytes);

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
// The same over len characters followed by one that is neither "1" nor "0", which may be
// read (a terminator, say); stop gets the position where the scan stopped, len when every
// one of the len characters is "1" or "0".
int convertReverseBinaryStringToInt(const char* s, std::size_t len, std::size_t& stop);

// Appends text to standardOutput().
inline void writeText(std::string_view text) {
    standardOutput().write(text);
}

// standardOutput().flush().
bool flushOutput();

// standardOutput().reportError(name).
void reportError(const char* name);

// Reads f to its end into bytes, which grow only by what was read; false, with errno set,
// after a read error, or with EFBIG when f holds more than limit bytes.
bool readWhole(std::FILE* f, std::string& bytes, std::size_t limit);

// Flushes standardOutput() and closes standard output; false, with errno set, when any
// write failed. A standard output closed before the run is fine as long as nothing had to
// be written to it.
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

// The white space of C and of the "C" locale: space, tab, line feed, vertical tab, form
// feed and carriage return.
constexpr bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A blank inside a line: a space or a tab.
constexpr bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The value of a hexadecimal digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// s without the characters at either end for which blank holds (isBlank, isSpace).
std::string_view trimmed(std::string_view s, bool (*blank)(char));

// text and the spaces after it, or before it, that make it width bytes long.
std::string padRight(std::string text, std::size_t width);
std::string padLeft(std::string text, std::size_t width);

// value in lowercase hexadecimal after "0x", with at least minDigits digits: 0x7f, 0x0a.
std::string hexText(unsigned long long value, int minDigits = 1);

// The UTF-8 character at bytes[at], of the length that its first byte gives: its code
// point, or nothing when it is malformed, overlong, a surrogate, beyond U+10FFFF or cut off
// by the end of bytes.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length);

// text as every message shows text from outside: well-formed UTF-8 as it is, and as \xHH, in
// lowercase hexadecimal, each byte of a control (C0, DEL and the C1 controls U+0080 to
// U+009F) and each byte that is no part of a well-formed UTF-8 character, so that nothing
// from a file or a command line reaches a terminal as a control sequence.
[[gnu::cold]] std::string quoteControlBytes(std::string_view text);

// How many bytes of a text from outside, a file's or the command line's, a message shows
// before "...".
inline constexpr std::size_t shownBytes = 40;

// Text from a file or a command line as a message quotes it: between single quotes, cut
// with "..." after at most shown bytes where a character ends, each byte as
// quoteControlBytes shows it.
[[gnu::cold]] std::string quoted(std::string_view text, std::size_t shown = std::string_view::npos);

// bytes as text that shows them all and that unescapeText turns back into them: as
// quoteControlBytes shows them, each backslash doubled; line feeds stay line feeds where
// keepLineFeeds.
std::string escapeText(std::string_view bytes, bool keepLineFeeds = false);

// The bytes of text, in which \xHH (two hexadecimal digits) stands for the byte 0xHH and
// two backslashes for one; every other character, a backslash before anything else
// included, stands for itself.
std::string unescapeText(std::string_view text);

} // namespace fonttab

#endif
