// The messages that the font readers and the import report: a failure or a note, placed at
// a line of a text format or a byte offset of a binary one.
#ifndef FONTTAB_DIAGNOSTIC_H
#define FONTTAB_DIAGNOSTIC_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_helpers.h" // quoted, which the readers use for their messages

namespace fonttab {

// A message about a font. It names a line of a text format or a byte offset in a binary
// one, or neither.
struct Diagnostic {
    enum class Place { file, line, offset };
    Place place = Place::file;
    std::uint64_t at = 0;
    std::string text;
};

inline Diagnostic atLine(std::uint64_t line, std::string text) {
    return {Diagnostic::Place::line, line, std::move(text)};
}

inline Diagnostic atOffset(std::uint64_t offset, std::string text) {
    return {Diagnostic::Place::offset, offset, std::move(text)};
}

inline Diagnostic aboutFile(std::string text) {
    return {Diagnostic::Place::file, 0, std::move(text)};
}

// The one line that reports d on standard error: program, font, the place, the text.
std::string formatDiagnostic(std::string_view program, std::string_view font, const Diagnostic& d);

// The lines of formatDiagnostic for each of diagnostics, one after the other.
std::string formatDiagnostics(std::string_view program, std::string_view font,
                              const std::vector<Diagnostic>& diagnostics);

} // namespace fonttab

#endif
