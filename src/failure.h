// Why something failed, carried from the call that failed to the one line that says so.
#ifndef FONTTAB_FAILURE_H
#define FONTTAB_FAILURE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fonttab {

// A failure's reason: the words that say what failed, the system's error where a call
// failed, and the place in a file where there is one (a line of a text format, a byte
// offset of a binary one). Either of the words and the error may be missing: the reason
// is then the other alone.
struct Failure {
    enum class Place { file, line, offset };
    Place place = Place::file;
    std::uint64_t at = 0;
    std::string text; // what failed, "cannot create a temporary file in DIR"
    int error = 0;    // the errno of the call that failed, 0 when the words say all
};

// The failure of a system call, errno error, in doing what (nothing: the file itself).
inline Failure systemFailure(int error, std::string what = {}) {
    Failure f;
    f.text = std::move(what);
    f.error = error;
    return f;
}

// A failure that the words alone say.
inline Failure failureText(std::string text) {
    Failure f;
    f.text = std::move(text);
    return f;
}

// The reason as a message gives it after the file's name: the words, then ": " and the
// system's text for the error, "cannot create a temporary file in DIR: Permission denied".
std::string reasonOf(const Failure& failure);

// The line that reports failure about subject on standard error, "program: subject: reason"
// with the place after subject (":12", ": offset 40"), control bytes quoted.
std::string failureMessage(std::string_view program, std::string_view subject,
                           const Failure& failure);

// The lines of failureMessage for each of failures, one after the other.
std::string failureMessages(std::string_view program, std::string_view subject,
                            const std::vector<Failure>& failures);

} // namespace fonttab

#endif
