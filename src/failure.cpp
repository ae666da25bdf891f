/*
 * Puts a Failure into words: reasonOf joins its text with the system's, and appendMessage sets
 * program, subject and place before that. The single message and the list share appendMessage, so
 * their lines have one form.
 */
#include "failure.h"

#include <cstring>

#include "text_helpers.h"

namespace fonttab {

std::string reasonOf(const Failure& failure) {
    if (failure.error == 0)
        return failure.text;
    // The C library may reuse this buffer at its next call, so the text is copied into the result
    // at once.
    const char* system = std::strerror(failure.error);
    return failure.text.empty() ? system : failure.text + ": " + system;
}

namespace {

// Appends the line of failure about the subject, quoted already.
void appendMessage(std::string& line, std::string_view program, std::string_view quotedSubject,
                   const Failure& failure) {
    line += program;
    line += ": ";
    line += quotedSubject;
    switch (failure.place) {
    case Failure::Place::file:
        break;
    case Failure::Place::line:
        line += ':';
        line += std::to_string(failure.at);
        break;
    case Failure::Place::offset:
        line += ": offset ";
        line += std::to_string(failure.at);
        break;
    }
    line += ": ";
    // Quoting comes before the line end is added, which therefore stays a real one.
    line += failure.error == 0 ? quoteControlBytes(failure.text)
                               : quoteControlBytes(reasonOf(failure));
    line += '\n';
}

} // namespace

std::string failureMessage(std::string_view program, std::string_view subject,
                           const Failure& failure) {
    std::string line;
    appendMessage(line, program, quoteControlBytes(subject), failure);
    return line;
}

std::string failureMessages(std::string_view program, std::string_view subject,
                            const std::vector<Failure>& failures) {
    std::string lines;
    // Quoted once for the whole list; appendMessage takes it as it is.
    std::string quotedSubject = quoteControlBytes(subject);
    for (const Failure& failure : failures)
        appendMessage(lines, program, quotedSubject, failure);
    return lines;
}

} // namespace fonttab
