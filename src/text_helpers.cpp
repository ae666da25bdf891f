#include "text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fonttab {

namespace {

// Lines and rows are scanned a word of eight bytes at a time where the byte order lets
// byte positions be read off the word; elsewhere one byte at a time. A byte test gives a
// mask of one bit per byte, the first byte in bit 0: from SSE2 where the processor has
// it, else from bit arithmetic on the word.
using Word = std::uint64_t;
constexpr bool wordScan = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

#ifdef __SSE2__
// The word in the low half of a vector, by the 64-bit load and store that 32-bit x86 has
// too; on x86-64 they compile to a move between registers.
__m128i toVector(Word w) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&w));
}

Word toWord(__m128i v) {
    Word w;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&w), v);
    return w;
}

unsigned bytesEqual(Word w, char c) {
    __m128i v = toVector(w);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))) & 0xff;
}

// w with "#" replaced by "1" and "." by "0".
Word pixelsToDigits(Word w) {
    __m128i v = toVector(w);
    __m128i hash = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('#')), _mm_set1_epi8('1' - '#'));
    __m128i dot = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_set1_epi8('0' - '.'));
    return toWord(_mm_add_epi8(v, _mm_or_si128(hash, dot)));
}
#else
constexpr Word ones = ~Word{0} / 0xff; // 0x01 in every byte
constexpr Word lowBits = ones * 0x7f;  // 0x7f in every byte
constexpr Word highBits = ones * 0x80; // 0x80 in every byte

// The high bit of each byte of w that equals c, and no other bit.
constexpr Word equalBytes(Word w, unsigned char c) {
    Word x = w ^ (ones * c);
    return ~((((x & lowBits) + lowBits) | x) & highBits) & highBits;
}

unsigned bytesEqual(Word w, char c) {
    // One bit per byte, gathered into the top byte by one multiplication.
    return static_cast<unsigned>(((equalBytes(w, c) >> 7) * 0x0102040810204080) >> 56);
}

Word pixelsToDigits(Word w) {
    return w + (equalBytes(w, '#') >> 7) * ('1' - '#') + (equalBytes(w, '.') >> 7) * ('0' - '.');
}
#endif

// Cuts the text in w at its first carriage return, line feed or NUL, clearing the bytes
// from there on; returns the length of the text, sizeof w when there is no cut.
std::size_t cutText(Word& w) {
    unsigned end = bytesEqual(w, '\r') | bytesEqual(w, '\n') | bytesEqual(w, '\0');
    if (end == 0)
        return sizeof w;
    auto text = static_cast<std::size_t>(__builtin_ctz(end));
    w &= (Word{1} << 8 * text) - 1;
    return text;
}

// The length of the text of the first len bytes of s: up to its first carriage return,
// line feed or NUL.
std::size_t textLength(const char* s, std::size_t len) {
    std::size_t i = 0;
    for (; wordScan && i + sizeof(Word) <= len; i += sizeof(Word)) {
        Word w;
        std::memcpy(&w, s + i, sizeof w);
        if (std::size_t text = cutText(w); text < sizeof w)
            return i + text;
    }
    for (; i < len; ++i)
        if (s[i] == '\r' || s[i] == '\n' || s[i] == '\0')
            return i;
    return len;
}

// Tops up the read-ahead; a short read means the end of the input or a read error.
void fill(Input& in) {
    std::size_t left = in.end - in.start;
    std::memmove(in.buffer, in.buffer + in.start, left);
    in.start = 0;
    in.end = left;
    std::size_t want = sizeof in.buffer - left;
    std::size_t got;
    if (in.file == nullptr) {
        got = in.rest.copy(in.buffer + left, want);
        in.rest.remove_prefix(got);
    } else {
        errno = 0;
        got = std::fread(in.buffer + left, 1, want, in.file);
    }
    in.end += got;
    if (!in.headTaken) {
        in.headTaken = true;
        in.headLength = std::min(in.end, sizeof in.head);
        std::memcpy(in.head, in.buffer, in.headLength);
    }
    if (got < want) {
        in.drained = true;
        if (in.file != nullptr && std::ferror(in.file))
            in.readError = errno != 0 ? errno : EIO;
    }
}

// readLine for a piece that does not end within the next word of the read-ahead; kept
// out of line so that readLine itself stays small enough to inline.
[[gnu::noinline]] char* readPiece(Input& in, const char* name) {
    if (in.end - in.start < lineSize - 1 && !in.drained)
        fill(in);
    if (in.failed)
        return nullptr;
    Piece piece = firstPiece({in.buffer + in.start, in.end - in.start});
    if (in.readError != 0 && !piece.ended) {
        // Lines read before the error are delivered; the one it cut short is not.
        errno = in.readError;
        in.output.reportError(name);
        in.failed = true;
        in.start = in.end; // what is left is not delivered
        return nullptr;
    }
    if (piece.size == 0)
        return nullptr;
    std::memcpy(in.line, in.buffer + in.start, piece.length);
    in.line[piece.length] = '\0';
    in.start += piece.size;
    in.length = piece.length;
    return in.line;
}

} // namespace

char* readLine(Input& in, const char* name) {
    // Most lines, row lines above all, end within the next word: kept short, this path can
    // be inlined into the converter's loop.
    if (wordScan && in.end - in.start >= sizeof(Word)) {
        Word w;
        std::memcpy(&w, in.buffer + in.start, sizeof w);
        if (unsigned lf = bytesEqual(w, '\n')) {
            in.start += __builtin_ctz(lf) + 1;
            in.length = cutText(w); // what chomp does, on the word in hand
            std::memcpy(in.line, &w, sizeof w);
            return in.line;
        }
    }
    return readPiece(in, name);
}

std::size_t chomp(char* s, std::size_t len) {
    std::size_t text = textLength(s, len);
    if (text < len)
        s[text] = '\0';
    return text;
}

// The line buffer bounds a read: a longer physical line arrives in pieces of lineSize - 1.
Piece firstPiece(std::string_view bytes) {
    std::string_view read = bytes.substr(0, lineSize - 1);
    std::size_t lineFeed = read.find('\n');
    Piece piece;
    piece.size = lineFeed == std::string_view::npos ? read.size() : lineFeed + 1;
    piece.length = textLength(read.data(), piece.size);
    piece.ended = lineFeed != std::string_view::npos || piece.size == lineSize - 1;
    return piece;
}

std::string& removeExtension(std::string& fileName) {
    if (std::size_t dot = fileName.rfind('.'); dot != std::string::npos)
        fileName.erase(dot);
    return fileName;
}

std::string& makeIdentName(std::string& s) {
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
    return s;
}

namespace {

// The keywords of C (C89 to C23) and of C++ (to C++20, the alternative tokens included),
// sorted for binary search.
// clang-format off
constexpr std::string_view keywords[] = {
    "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool", "_Complex", "_Decimal128", "_Decimal32",
    "_Decimal64", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert", "_Thread_local",
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
    "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// clang-format on

} // namespace

std::string& makeUsableName(std::string& s) {
    if (s.empty())
        s = "font";
    else if (s[0] >= '0' && s[0] <= '9')
        s.insert(0, "font_");
    if (std::binary_search(std::begin(keywords), std::end(keywords), s))
        s += '_';
    return s;
}

// Both row helpers do a whole word of eight characters at once, and otherwise avoid
// branching on pixel values: a drawn row is a pattern that a branch predictor cannot learn.
char* replaceWithOnesAndZeros(char* line, std::size_t len) {
    if (wordScan && len == sizeof(Word)) {
        Word w;
        std::memcpy(&w, line, sizeof w);
        w = pixelsToDigits(w);
        std::memcpy(line, &w, sizeof w);
        return line;
    }
    for (std::size_t i = 0; i < len; ++i) {
        char c = line[i];
        c = c == '#' ? '1' : c;
        line[i] = c == '.' ? '0' : c;
    }
    return line;
}

int convertReverseBinaryStringToInt(const char* s) {
    return convertReverseBinaryStringToInt(s, std::strlen(s));
}

int convertReverseBinaryStringToInt(const char* s, std::size_t len) {
    if (wordScan && len == sizeof(Word)) {
        Word w;
        std::memcpy(&w, s, sizeof w);
        unsigned set = bytesEqual(w, '1');
        unsigned digits = set | bytesEqual(w, '0');
        // The scan ends at the lowest clear bit of digits.
        return static_cast<int>(set & ((~digits & (digits + 1)) - 1));
    }
    int value = 0;
    // Positions past bit 30 do not fit an int; rows have only seven.
    for (std::size_t i = 0; i < len && i < 31; ++i) {
        unsigned digit = static_cast<unsigned char>(s[i]) - '0';
        if (digit > 1)
            break;
        value |= static_cast<int>(digit << i);
    }
    return value;
}

int convertReverseBinaryStringToInt(const char* s, std::size_t len, std::size_t& stop) {
    if (wordScan && len + 1 == sizeof(Word)) {
        Word w;
        std::memcpy(&w, s, sizeof w);
        unsigned set = bytesEqual(w, '1');
        unsigned digits = set | bytesEqual(w, '0');
        // The character after the row is no digit, so a row read whole has digits below
        // it alone, and set no bit beyond them: the common case costs one comparison.
        if (digits == (1u << len) - 1) {
            stop = len;
            return static_cast<int>(set);
        }
        stop = static_cast<std::size_t>(__builtin_ctz(~digits));
        return static_cast<int>(set & ((1u << stop) - 1));
    }
    int value = 0;
    for (stop = 0; stop < len; ++stop) {
        unsigned digit = static_cast<unsigned char>(s[stop]) - '0';
        if (digit > 1)
            break;
        // Positions past bit 30 do not fit an int; rows have only seven.
        if (stop < 31)
            value |= static_cast<int>(digit << stop);
    }
    return value;
}

void Output::writeOut(const char* p, std::size_t n) {
    if (writeError != 0 || n == 0)
        return;
    errno = 0;
    if (std::fwrite(p, 1, n, file()) != n)
        writeError = errno != 0 ? errno : EIO;
}

// The stream gets whole buffers only, until the last: writes of one size that start at
// multiples of it let a file system take them a page cache block at a time.
void Output::spill(std::string_view text) {
    std::size_t part = std::min(text.size(), sizeof buffer - used);
    std::memcpy(buffer + used, text.data(), part);
    used += part;
    text.remove_prefix(part);
    if (text.empty())
        return;
    writeOut(buffer, used);
    for (; text.size() >= sizeof buffer; text.remove_prefix(sizeof buffer))
        writeOut(text.data(), sizeof buffer);
    std::memcpy(buffer, text.data(), text.size());
    used = text.size();
}

void Output::writeNumber(unsigned long long value, int base) {
    char digits[20];
    char* end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    write({digits, static_cast<std::size_t>(end - digits)});
}

bool Output::flush() {
    writeOut(buffer, used);
    used = 0;
    if (writeError == 0 && std::fflush(file()) != 0)
        writeError = errno != 0 ? errno : EIO;
    if (writeError == 0 && std::ferror(file()))
        writeError = EIO;
    if (writeError != 0)
        errno = writeError;
    return writeError == 0;
}

void Output::diagnose(const char* format, ...) {
    flush();
    std::va_list args;
    va_start(args, format);
    std::vfprintf(diagnostics(), format, args);
    va_end(args);
}

void Output::reportError(const char* name) {
    int error = errno;
    flush();
    errno = error;
    // perror's form, which has no colon where the name is empty; the name's control bytes
    // as quoteControlBytes shows them.
    std::fprintf(diagnostics(), "%s%s%s\n", quoteControlBytes(name).c_str(),
                 *name != '\0' ? ": " : "", std::strerror(error));
}

namespace {

// A namespace-scope object, not a function's static: nothing converts before main, and a
// function's static would check a guard on each call.
Output standardStreams;

} // namespace

Output& standardOutput() {
    return standardStreams;
}

bool flushOutput() {
    return standardOutput().flush();
}

void reportError(const char* name) {
    standardOutput().reportError(name);
}

bool readWhole(std::FILE* f, std::string& bytes, std::size_t limit) {
    bytes.clear();
    char chunk[65536];
    for (;;) {
        errno = 0; // fread need not set it: a stale one would be reported instead
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n < sizeof chunk && std::ferror(f)) {
            errno = errno != 0 ? errno : EIO;
            return false;
        }
        if (n > limit - bytes.size()) {
            errno = EFBIG;
            return false;
        }
        bytes.append(chunk, n);
        if (n < sizeof chunk)
            return true;
    }
}

bool closeOutput() {
    if (!flushOutput())
        return false;
    if (std::fclose(stdout) != 0 && errno != EBADF)
        return false;
    return true;
}

std::string hexText(unsigned long long value, int minDigits) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    auto length = static_cast<int>(end - digits);
    std::string text = "0x";
    text.append(static_cast<std::size_t>(std::max(0, minDigits - length)), '0');
    return text.append(digits, end);
}

std::string_view trimmed(std::string_view s, bool (*blank)(char)) {
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string padRight(std::string text, std::size_t width) {
    return text.append(width - std::min(width, text.size()), ' ');
}

std::string padLeft(std::string text, std::size_t width) {
    return text.insert(0, width - std::min(width, text.size()), ' ');
}

std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t at, std::size_t& length) {
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned lead = byteAt(at);
    char32_t cp = 0, least = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xc0 && lead < 0xe0) {
        length = 2, cp = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3, cp = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead < 0xf8) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        length = 1;
        return std::nullopt;
    }
    if (bytes.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        unsigned next = byteAt(at + i);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        cp = cp << 6 | (next & 0x3f);
    }
    // An overlong form, a surrogate (which stands for no character), or beyond Unicode.
    if (cp < least || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return std::nullopt;
    return cp;
}

namespace {

// The bytes of the character at text[at] that a message shows as they are, or 0 when the
// byte at must be shown as \xHH: a control, or no part of a well-formed character. A
// control's bytes are each shown so, one by one.
std::size_t shownLength(std::string_view text, std::size_t at) {
    std::size_t length = 1;
    std::optional<char32_t> cp = decodeUtf8(text, at, length);
    if (!cp || *cp < 0x20 || (*cp >= 0x7f && *cp <= 0x9f))
        return 0;
    return length;
}

void appendHexByte(std::string& out, char c) {
    auto byte = static_cast<unsigned char>(c);
    out.append({'\\', 'x', hexDigits[byte >> 4], hexDigits[byte & 15]});
}

} // namespace

std::string quoteControlBytes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Printable ASCII, most of any message, goes as a run; a note is written for every
        // glyph that a large font clips.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x7f)
            ++run;
        quoted.append(text.substr(i, run - i));
        if ((i = run) == text.size())
            break;
        std::size_t length = shownLength(text, i);
        if (length == 0)
            appendHexByte(quoted, text[i++]);
        quoted.append(text.substr(i, length));
        i += length;
    }
    return quoted;
}

std::string quoted(std::string_view text, std::size_t shown) {
    std::size_t cut = 0;
    while (cut < text.size()) {
        std::size_t next = cut + std::max<std::size_t>(1, shownLength(text, cut));
        if (next > shown)
            break;
        cut = next;
    }
    std::string q = "'" + quoteControlBytes(text.substr(0, cut));
    if (cut < text.size())
        q += "...";
    return q + "'";
}

std::string escapeText(std::string_view bytes, bool keepLineFeeds) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = shownLength(bytes, i);
        if (length == 0 && !(keepLineFeeds && bytes[i] == '\n')) {
            appendHexByte(text, bytes[i++]);
            continue;
        }
        if (bytes[i] == '\\')
            text += '\\';
        length = std::max<std::size_t>(length, 1);
        text.append(bytes.substr(i, length));
        i += length;
    }
    return text;
}

std::string unescapeText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
                   hexDigitValue(text[i + 2]) >= 0 && hexDigitValue(text[i + 3]) >= 0) {
            bytes +=
                static_cast<char>(hexDigitValue(text[i + 2]) << 4 | hexDigitValue(text[i + 3]));
            i += 3;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

} // namespace fonttab
