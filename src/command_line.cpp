#include "command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "text_helpers.h"

namespace fonttab {

void complain(const char* program, const char* format, ...) {
    std::fprintf(stderr, "%s: ", program);
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

bool parseDecimal(std::string_view text, int low, int high, int& value) {
    int number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < low || number > high)
        return false;
    value = number;
    return true;
}

bool closeStdout(const char* program) {
    if (closeOutput())
        return true;
    complain(program, "standard output: %s", std::strerror(errno != 0 ? errno : EIO));
    return false;
}

} // namespace fonttab
