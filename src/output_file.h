// A file written where its path points, appearing there only when it has been written
// completely; and a program's result written to standard output or to such a file.
#ifndef FONTTAB_OUTPUT_FILE_H
#define FONTTAB_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "failure.h"

namespace fonttab {

// How the file that a path names is written.
// - create, replace: a new or regular file is written under a short temporary name in the
//   directory of the file itself (the final target when the path is a symbolic link, which
//   stays), so that the rename onto it is atomic; it keeps an existing file's permission
//   bits, and its owner and group where the user may keep them.
// - copyInto: a file of several hard links, or one in a directory that takes no new file
//   from the user, is written to a temporary file (beside it where the directory takes
//   one, else an unnamed one of the system's), then copied into the file itself, so that
//   every name sees the new content.
// - through: anything else that exists, a FIFO or a device such as /dev/null, is written
//   directly and never renamed over; a terminal is refused.
// A file that the user may not write, as ">" would find it, is refused with EACCES.
enum class OutputWay { create, replace, copyInto, through };

struct OutputPlan {
    OutputWay way = OutputWay::create;
    std::string target;          // the path with its symbolic links followed
    bool temporaryBeside = true; // the temporary file goes in the target's directory
};

// Whether path could be written, and how, found without creating or opening anything:
// the same decision that openOutputFile takes and then acts on. false with the reason that
// openOutputFile would give.
bool planOutputFile(const char* path, OutputPlan& plan, Failure& failure);

// Which file a file is.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// An output file as above. Until it is committed, destroying it removes the temporary
// file: a failure leaves nothing behind, and so does SIGINT, SIGTERM or SIGHUP, whose
// handler removes it before the signal takes its course.
struct OutputFile {
    std::string path;   // as given
    std::string target; // the file written: path with its symbolic links followed
    OutputWay way = OutputWay::create;
    std::string tempPath; // the named temporary file, while there is one
    std::FILE* file = nullptr;
    int inPlace = -1;     // the target, open to be written over, for copyInto
    int keptMode = -1;    // the replaced file's permission bits, given again once written
    Failure failure;      // why the last call failed, for a message after path
    bool changed = false; // the commit refused since the target was not the one expected
    FileIdentity written; // the file that holds the content once committed
    int slot = -1;        // where the signal handler finds tempPath

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Opens path for writing as planOutputFile plans it, the temporary file with the
// permissions that a new file gets; from then on SIGXFSZ is ignored, so that a file size
// limit fails a write with EFBIG. false with out.failure set.
bool openOutputFile(OutputFile& out, const char* path);

// Writes text to the file; false, with out.failure set, when the write failed, and then
// the temporary file is gone.
bool writeOutputFile(OutputFile& out, std::string_view text);

// The file that a commit expects to replace: none (exists false), or the one of this
// identity that holds exactly bytes.
struct ExpectedTarget {
    bool exists = false;
    FileIdentity identity;
    std::string_view bytes;
};

// Closes the file, every write checked, and renames the temporary file onto the target, or
// copies it into the target; false with out.failure set, and then the temporary file is
// gone. A failure leaves the target as it was, except a failure of the copy itself once it
// has begun (space for it is reserved first), or of the mode given again after it, which
// the reason says. With expected, the target is compared last, right before it is
// replaced: a file that is not the one expected, by its identity, its place at the path
// and its bytes, is left as it is, with out.changed set.
bool commitOutputFile(OutputFile& out, const ExpectedTarget* expected = nullptr);

// Writes what a result is to the stream it is given; false with the reason when it failed.
using ResultWriter = std::function<bool(std::FILE* stream, Failure& failure)>;

// A writer of text, whose failure is the system's error.
ResultWriter textWriter(std::string_view text);

// Opens path, writes it by write and commits it (against expected, where given): the one
// way that a whole result goes into an output file. false with out.failure set.
bool saveOutputFile(OutputFile& out, const char* path, const ResultWriter& write,
                    const ExpectedTarget* expected = nullptr);

// Writes a program's result by write to standard output when output is null, else to the
// output file output; false after saying why on standard error, as
// "program: standard output: reason" or "program: FILE: reason". Standard output is left
// open, for the program to close.
bool writeResult(const char* program, const char* output, const ResultWriter& write);

// The directory that holds path's last component: "." for a bare name, "/" at the root.
std::string directoryOf(const std::string& path);

} // namespace fonttab

#endif
