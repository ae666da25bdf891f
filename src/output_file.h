// A file written where its path points, appearing there only when it has been written
// completely.
#ifndef FONTTAB_OUTPUT_FILE_H
#define FONTTAB_OUTPUT_FILE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace fonttab {

// The file that a path names, written one of two ways. A new or regular file is written
// under a short temporary name in the directory of the file itself (the final target when
// the path is a symbolic link, which stays), so that the rename onto it is atomic; it keeps
// an existing file's permission bits, and its owner and group where the user may keep them.
// Anything else that exists, a FIFO or a device such as /dev/null, is written through
// directly and never renamed over; a terminal is refused. A file of several hard links is
// written under the temporary name too, then copied into the file itself, so that every
// name sees the new content. A file that the user may not write, as ">" would find it, is
// refused with EACCES. Until it is committed,
// destroying it removes the temporary file: a failure leaves nothing behind, and so does
// SIGINT, SIGTERM or SIGHUP, whose handler removes it before the signal takes its course.
struct OutputFile {
    std::string path;     // as given
    std::string target;   // the file written: path with its symbolic links followed
    std::string tempPath; // empty when the target is written through
    std::FILE* file = nullptr;
    int inPlace = -1;  // the target of several hard links, open to be written over
    int keptMode = -1; // the replaced file's permission bits, given again once written
    // The reason for the last failure, for a message after path: the system's text for
    // errno, after what failed when that is not the path itself ("cannot create a temporary
    // file in DIR: Permission denied").
    std::string reason;
    int slot = -1; // where the signal handler finds tempPath

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();
};

// Opens path for writing as above, the temporary file with the permissions that a new file
// gets; from then on SIGXFSZ is ignored, so that a file size limit fails a write with
// EFBIG. false with errno and out.reason set.
bool openOutputFile(OutputFile& out, const char* path);

// Writes text to the file; false, with errno and out.reason set, when the write failed,
// and then the temporary file is gone.
bool writeOutputFile(OutputFile& out, std::string_view text);

// Closes the file, every write checked, and renames the temporary file onto the target, or
// copies it into a target of several hard links; false with errno and out.reason set, and
// then the temporary file is gone. A failure leaves the target as it was, except a failure
// of the copy itself once it has begun (space for it is reserved first), or of the mode
// given again after it, which the reason says.
bool commitOutputFile(OutputFile& out);

// The directory that holds path's last component: "." for a bare name, "/" at the root.
std::string directoryOf(const std::string& path);

} // namespace fonttab

#endif
