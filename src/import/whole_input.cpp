#include "whole_input.h"

#include <cerrno>
#include <cstring>

#include "text_helpers.h"

namespace fonttab {

std::string tooLargeText() {
    return "more than " + std::to_string(maxInputBytes >> 20) + " MiB, which is no bitmap font";
}

bool readWholeInput(std::FILE* f, std::string& bytes, Diagnostic& failure) {
    if (readWhole(f, bytes, maxInputBytes))
        return true;
    failure = aboutFile(errno == EFBIG ? tooLargeText() : std::strerror(errno));
    return false;
}

} // namespace fonttab
