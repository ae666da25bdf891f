#include "text_helpers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace fonttab {

namespace {

char line[lineSize];

char out[FONTTAB_WRITE_BUFFER];
std::size_t used = 0;
int writeErrno = 0; // first failure of standard output, 0 while it works

// Tops up the read-ahead; a short read means the end of the stream or a read error.
void fill(Input& in) {
    std::size_t left = in.end - in.start;
    std::memmove(in.buffer, in.buffer + in.start, left);
    in.start = 0;
    in.end = left;
    std::size_t want = sizeof in.buffer - left;
    errno = 0;
    std::size_t got = std::fread(in.buffer + left, 1, want, in.file);
    in.end += got;
    if (got < want) {
        in.drained = true;
        if (std::ferror(in.file))
            in.readError = errno != 0 ? errno : EIO;
    }
}

void writeOut(const char* p, std::size_t n) {
    if (writeErrno != 0 || n == 0)
        return;
    errno = 0;
    if (std::fwrite(p, 1, n, stdout) != n)
        writeErrno = errno != 0 ? errno : EIO;
}

} // namespace

char* readLine(Input& in, const char* name) {
    if (in.end - in.start < lineSize - 1 && !in.drained)
        fill(in);
    if (in.failed)
        return nullptr;
    // The line buffer bounds a read: a longer physical line arrives in pieces of 127.
    std::size_t n = std::min(in.end - in.start, lineSize - 1);
    const char* piece = in.buffer + in.start;
    if (const void* lf = std::memchr(piece, '\n', n)) {
        n = static_cast<const char*>(lf) - piece + 1;
    } else if (n < lineSize - 1 && in.readError != 0) {
        // Lines read before the error are delivered; the one it cut short is not.
        errno = in.readError;
        reportError(name);
        in.failed = true;
        return nullptr;
    }
    if (n == 0)
        return nullptr;
    std::memcpy(line, piece, n);
    line[n] = '\0';
    in.start += n;
    chomp(line);
    return line;
}

void chomp(char* s) {
    for (std::size_t i = std::strlen(s); i-- > 0;)
        if (s[i] == '\r' || s[i] == '\n')
            s[i] = '\0';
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

char* replaceWithOnesAndZeros(char* line, std::size_t len) {
    for (std::size_t i = 0; i < len; ++i) {
        if (line[i] == '#')
            line[i] = '1';
        else if (line[i] == '.')
            line[i] = '0';
    }
    return line;
}

int convertReverseBinaryStringToInt(const char* s) {
    int value = 0;
    // Positions past bit 30 do not fit an int; rows have only seven.
    for (int i = 0; s[i] == '1' || s[i] == '0'; ++i)
        if (s[i] == '1' && i < 31)
            value |= 1 << i;
    return value;
}

void writeText(std::string_view text) {
    if (text.size() > sizeof out - used) {
        writeOut(out, used);
        used = 0;
        if (text.size() > sizeof out) {
            writeOut(text.data(), text.size());
            return;
        }
    }
    std::memcpy(out + used, text.data(), text.size());
    used += text.size();
}

void writeNumber(unsigned long long value, int base) {
    char digits[20];
    char* end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    writeText({digits, static_cast<std::size_t>(end - digits)});
}

bool flushOutput() {
    writeOut(out, used);
    used = 0;
    if (writeErrno == 0 && std::fflush(stdout) != 0)
        writeErrno = errno != 0 ? errno : EIO;
    if (writeErrno == 0 && std::ferror(stdout))
        writeErrno = EIO;
    if (writeErrno != 0)
        errno = writeErrno;
    return writeErrno == 0;
}

void reportError(const char* name) {
    int error = errno;
    flushOutput();
    errno = error;
    std::perror(name);
}

} // namespace fonttab
