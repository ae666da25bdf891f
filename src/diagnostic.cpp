/*
 * Turns diagnostics into text, one line each with its line feed, from the program name, the font
 * name, the place and the reason. Both public functions quote the font name's control bytes before
 * the shared helper appends it.
 */
#include "diagnostic.h"

#include "text_helpers.h"

namespace fonttab {

namespace {

// Appends the line of d, of the font whose name is quoted already.
void appendDiagnostic(std::string& line, std::string_view program, std::string_view quotedFont,
                      const Diagnostic& d) {
    line += program;
    line += ": ";
    line += quotedFont;
    switch (d.place) {
    case Diagnostic::Place::file:
        break;
    case Diagnostic::Place::line:
        // No space precedes a line number: 12 gives "prog: font:12: reason", while offset 12 gives
        // "prog: font: offset 12: reason".
        line += ":" + std::to_string(d.at);
        break;
    case Diagnostic::Place::offset:
        line += ": offset " + std::to_string(d.at);
        break;
    }
    line += ": ";
    line += d.text;
    line += '\n';
}

} // namespace

std::string formatDiagnostic(std::string_view program, std::string_view font, const Diagnostic& d) {
    std::string line;
    appendDiagnostic(line, program, quoteControlBytes(font), d);
    return line;
}

std::string formatDiagnostics(std::string_view program, std::string_view font,
                              const std::vector<Diagnostic>& diagnostics) {
    std::string lines;
    if (diagnostics.empty())
        return lines;
    // One quoted copy serves the whole list, as the name is the same in each line.
    std::string quotedFont = quoteControlBytes(font);
    for (const Diagnostic& d : diagnostics)
        appendDiagnostic(lines, program, quotedFont, d);
    return lines;
}

} // namespace fonttab
