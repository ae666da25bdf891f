#include "edit_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace fonttab {

bool canSave(const std::string& path, std::string& where) {
    std::size_t slash = path.rfind('/');
    where = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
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
