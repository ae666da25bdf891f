#include "edit_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "output_file.h"

namespace fonttab {

bool canSave(const std::string& path, std::string& where) {
    where = directoryOf(path);
    // A save writes a new file beside path and renames it, or writes through path itself
    // where that cannot be (a FIFO, a device, or a file in a directory it may not change).
    struct stat st;
    if (stat(where.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        errno = ENOTDIR;
    else if (access(where.c_str(), W_OK | X_OK) == 0)
        return true;
    int error = errno;
    if (access(path.c_str(), W_OK) == 0)
        return true;
    errno = error;
    return false;
}

} // namespace fonttab
