#include "diagnostic.h"

#include "text_helpers.h"

namespace fonttab {

std::string formatDiagnostic(std::string_view program, std::string_view font, const Diagnostic& d) {
    std::string line(program);
    line += ": ";
    line += quoteControlBytes(font);
    switch (d.place) {
    case Diagnostic::Place::file:
        break;
    case Diagnostic::Place::line:
        line += ":" + std::to_string(d.at);
        break;
    case Diagnostic::Place::offset:
        line += ": offset " + std::to_string(d.at);
        break;
    }
    line += ": ";
    line += d.text;
    line += '\n';
    return line;
}

} // namespace fonttab
