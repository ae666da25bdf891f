// The messages that the font readers and the import report, a failure or a note, placed at
// a line of a text format or a byte offset of a binary one: a Failure (failure.h), the one
// carrier of a reason, so that every program says them in the same form.
#ifndef FONTTAB_DIAGNOSTIC_H
#define FONTTAB_DIAGNOSTIC_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "failure.h"
#include "text_helpers.h" // quoted, which the readers use for their messages

namespace fonttab {

// A message about a font, which names a line of a text format, a byte offset in a binary
// one, or neither; failureMessage gives its line on standard error.
using Diagnostic = Failure;

inline Diagnostic atLine(std::uint64_t line, std::string text) {
    return {Failure::Place::line, line, std::move(text)};
}

inline Diagnostic atOffset(std::uint64_t offset, std::string text) {
    return {Failure::Place::offset, offset, std::move(text)};
}

inline Diagnostic aboutFile(std::string text) {
    return failureText(std::move(text));
}

} // namespace fonttab

#endif
