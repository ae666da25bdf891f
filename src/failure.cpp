#include "failure.h"

#include <cstring>

#include "text_helpers.h"

namespace fonttab {

std::string reasonOf(const Failure& failure) {
    if (failure.error == 0)
        return failure.text;
    const char* system = std::strerror(failure.error);
    return failure.text.empty() ? system : failure.text + ": " + system;
}

std::string failureMessage(std::string_view program, std::string_view subject,
                           const Failure& failure) {
    std::string line(program);
    line += ": ";
    line += quoteControlBytes(subject);
    switch (failure.place) {
    case Failure::Place::file:
        break;
    case Failure::Place::line:
        line += ":" + std::to_string(failure.at);
        break;
    case Failure::Place::offset:
        line += ": offset " + std::to_string(failure.at);
        break;
    }
    return line + ": " + quoteControlBytes(reasonOf(failure)) + "\n";
}

std::string failureMessages(std::string_view program, std::string_view subject,
                            const std::vector<Failure>& failures) {
    std::string lines;
    for (const Failure& failure : failures)
        lines += failureMessage(program, subject, failure);
    return lines;
}

} // namespace fonttab
