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
// directly and never renamed over; a terminal is refused. Until it is committed,
// destroying it removes the temporary file: a failure leaves nothing behind, and so does
// SIGINT, SIGTERM or SIGHUP, whose handler removes it before the signal takes its course.
struct OutputFile {
    std::string path;     // as given
    std::string target;   // the file written: path with its symbolic links followed
    std::string tempPath; // empty when the target is written through
    std::FILE* file = nullptr;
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

// Closes the file, every write checked, and renames the temporary file onto the target;
// false with errno and out.reason set, and then the temporary file is gone.
bool commitOutputFile(OutputFile& out);

// Writes bytes to path as an output file, opened and committed as above; false with errno
// and reason set (the text for a message after path).
bool writeOutputFile(const char* path, std::string_view bytes, std::string& reason);

} // namespace fonttab

#endif
