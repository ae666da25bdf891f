#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fonttab {

namespace {

// A handler may read only lock-free atomics.
static_assert(std::atomic<bool>::is_always_lock_free);

// The temporary files that the signal handler removes, one slot for each output file open
// at a time: the path is written while the slot is taken, then published by armed. A
// program that had more open at once would leave the others' behind on a signal.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    char path[PATH_MAX] = {}; // so that no code runs at start-up to make the slots
};
Slot slots[8];

const int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previousActions[std::size(cleanupSignals)];

// Removes the temporary files, then lets the signal do what it did before: the program's
// own handler, or the default action, which for these signals ends the process.
void removeTemporaryFiles(int number, siginfo_t* info, void* context) {
    int error = errno;
    for (Slot& slot : slots)
        if (slot.armed.load())
            unlink(slot.path);
    std::size_t i = 0;
    while (cleanupSignals[i] != number)
        ++i;
    const struct sigaction& previous = previousActions[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(number, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(number);
    } else {
        // Blocked until the handler returns, the signal then ends the process as it would
        // have, with the status that says so.
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(number, &byDefault, nullptr);
        raise(number);
    }
    errno = error;
}

// Installs the handler for each signal that the program does not ignore (as nohup makes it
// ignore SIGHUP), and ignores SIGXFSZ, which would end the process at a size limit.
bool installHandlers() {
    for (std::size_t i = 0; i < std::size(cleanupSignals); ++i) {
        struct sigaction& previous = previousActions[i];
        if (sigaction(cleanupSignals[i], nullptr, &previous) != 0 ||
            ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN))
            continue;
        struct sigaction action {};
        action.sa_sigaction = removeTemporaryFiles;
        action.sa_flags = SA_SIGINFO | (previous.sa_flags & SA_RESTART);
        sigfillset(&action.sa_mask);
        sigaction(cleanupSignals[i], &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

void blockCleanupSignals(sigset_t& old) {
    sigset_t block;
    sigemptyset(&block);
    for (int signal : cleanupSignals)
        sigaddset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, &old);
}

// Hands path to the signal handler; the slot, or -1 when none is free.
int arm(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1; // no system call would take it either
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        bool free = false;
        if (slots[i].taken.compare_exchange_strong(free, true)) {
            std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
            slots[i].armed.store(true);
            return i;
        }
    }
    return -1;
}

void disarm(int& slot) {
    if (slot < 0)
        return;
    slots[slot].armed.store(false);
    slots[slot].taken.store(false);
    slot = -1;
}

// Closes the file and removes the temporary file, keeping the errno of what failed before.
void discard(OutputFile& out) {
    int error = errno;
    if (out.file != nullptr)
        std::fclose(out.file);
    out.file = nullptr;
    if (out.inPlace >= 0)
        close(out.inPlace);
    out.inPlace = -1;
    if (!out.tempPath.empty())
        unlink(out.tempPath.c_str());
    disarm(out.slot);
    out.tempPath.clear();
    out.keptMode = -1;
    errno = error;
}

// Discards out after a failure of what (empty for the path itself), which errno tells, or
// which what says alone when withErrno is false.
bool fail(OutputFile& out, const std::string& what, bool withErrno = true) {
    int error = errno;
    if (!withErrno)
        out.reason = what;
    else
        out.reason = what.empty() ? std::strerror(error) : what + ": " + std::strerror(error);
    discard(out);
    errno = error;
    return false;
}

} // namespace

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// Follows the symbolic links of the last component of out.target to where they end, which
// need not exist yet; as bounded as the system's own resolution.
bool followLinks(OutputFile& out) {
    constexpr int maxLinks = 40;
    // A link replaced by a file between the lstat and the readlink fails the readlink with
    // EINVAL, which names no cause: look again, as often as a link may be followed.
    int changes = 0;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(out.target.c_str(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t size = readlink(out.target.c_str(), link, sizeof link);
        if (size < 0 && errno == EINVAL && changes < maxLinks) {
            ++changes;
            --links;
            continue;
        }
        if (size < 0 && errno == EINVAL) {
            errno = EAGAIN;
            out.reason = "changes between a symbolic link and a file while it is followed";
            return false;
        }
        if (links == maxLinks || size < 0 || static_cast<std::size_t>(size) == sizeof link) {
            errno = links == maxLinks ? ELOOP : size < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        std::string next(link, static_cast<std::size_t>(size));
        out.target = next[0] == '/' ? next : directoryOf(out.target) + "/" + next;
    }
}

// A name for a temporary file in dir: short, so that it fits wherever the target's does.
std::string temporaryName(const std::string& dir) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned long long bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^
               static_cast<unsigned long long>(getpid());
    }
    std::string name = (dir == "/" ? "" : dir) + "/.fonttab-";
    for (int i = 0; i < 8; ++i, bits /= 36)
        name += letters[bits % 36];
    return name;
}

// Creates the temporary file beside out.target, with the mode, owner and group of existing
// when that is the file it replaces, else with what a new file gets; private when it is to
// be copied into a file of several links (inPlace), which keeps its own.
bool openTemporary(OutputFile& out, const struct stat* existing, bool inPlace) {
    std::string dir = directoryOf(out.target);
    // Created with O_EXCL under the umask rather than by mkstemp, whose private mode would
    // have to be widened by reading the umask, which no thread can do safely.
    mode_t mode = existing != nullptr || inPlace ? 0600 : 0666;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        std::string name = temporaryName(dir);
        // Blocked until the slot holds the name, a signal finds the file to remove.
        sigset_t old;
        blockCleanupSignals(old);
        // Readable too, for the copy into a file of several links.
        fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        int error = errno;
        if (fd >= 0) {
            out.tempPath = name;
            out.slot = arm(name);
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        errno = error;
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Where no file at all could be made, the path's own failure, as ">" would say it.
    if (fd < 0 && existing == nullptr && errno == EACCES)
        return fail(out, "");
    if (fd < 0)
        return fail(out, "cannot create a temporary file in " + dir);
    if (existing != nullptr && !inPlace) {
        // A user may give a file to nobody else and to their own groups only: keep the
        // owner and group where allowed, else the group alone where allowed.
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            int error = errno;
            if (error != EPERM ||
                (fchown(fd, static_cast<uid_t>(-1), existing->st_gid) != 0 && errno != EPERM)) {
                close(fd);
                return fail(out, "cannot give the temporary file in " + dir + " its owner");
            }
        }
        // After the change of owner, which clears the set-user-ID and set-group-ID bits.
        if (fchmod(fd, existing->st_mode & 07777) != 0) {
            close(fd);
            return fail(out, "cannot give the temporary file in " + dir + " its mode");
        }
    }
    if (existing != nullptr)
        out.keptMode = static_cast<int>(existing->st_mode & 07777);
    if ((out.file = fdopen(fd, "w+b")) == nullptr) {
        close(fd);
        return fail(out, "");
    }
    return true;
}

// Gives fd the replaced file's set-user-ID and set-group-ID bits again once every byte is
// written into it, since a write by a user who may not keep them clears them; true when
// there are none to give.
bool keepSpecialBits(const OutputFile& out, int fd) {
    if (out.keptMode < 0 || (out.keptMode & (S_ISUID | S_ISGID)) == 0)
        return true;
    return fchmod(fd, static_cast<mode_t>(out.keptMode)) == 0;
}

// Copies the file from, whose bytes are all written, over the file to in place, and cuts
// that to its size; false with errno set, and begun when to may have changed.
bool copyInPlace(int from, int to, bool& begun) {
    struct stat st;
    if (fstat(from, &st) != 0)
        return false;
    // Space for all of it first where the file system reserves it: a full one then fails
    // before a byte of the old content changes.
    if (st.st_size > 0 && fallocate(to, FALLOC_FL_KEEP_SIZE, 0, st.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    begun = true;
    char chunk[65536];
    for (off_t at = 0; at < st.st_size;) {
        ssize_t n = pread(from, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errno = n == 0 ? EIO : errno; // the file shrank under us
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = pwrite(to, chunk + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                errno = w == 0 ? EIO : errno; // a write that makes no progress
                return false;
            }
            done += w;
        }
        at += n;
    }
    return ftruncate(to, st.st_size) == 0 && fsync(to) == 0;
}

} // namespace

OutputFile::~OutputFile() {
    discard(*this);
}

bool openOutputFile(OutputFile& out, const char* path) {
    discard(out);
    static const bool handlersInstalled = installHandlers();
    (void)handlersInstalled;
    out.path = path;
    out.target = path;
    out.reason.clear();
    if (out.path.empty()) {
        errno = ENOENT;
        return fail(out, "");
    }
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT)
        return fail(out, "");
    if (exists && !S_ISREG(st.st_mode)) {
        // Opened through every link, also the links of /proc/self/fd that name no file.
        int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return fail(out, "");
        if (isatty(fd)) {
            close(fd);
            errno = EPERM;
            out.reason = "is a terminal, where the file is not written";
            return false;
        }
        if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            if ((out.file = fdopen(fd, "wb")) == nullptr) {
                close(fd);
                return fail(out, "");
            }
            return true;
        }
        close(fd); // a regular file took its place meanwhile: replaced as such
    }
    if (!followLinks(out))
        return out.reason.empty() ? fail(out, out.target == out.path ? "" : out.target)
                                  : fail(out, out.reason, false);
    if (!exists)
        return openTemporary(out, nullptr, false);
    // Whom ">" would refuse, by the mode and the file system: root may write a file of any
    // mode, as with ">".
    if (faccessat(AT_FDCWD, out.target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(out, out.target == out.path ? "" : out.target);
    if (st.st_nlink > 1) {
        out.inPlace = open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out.inPlace < 0)
            return fail(out, out.target == out.path ? "" : out.target);
    }
    return openTemporary(out, &st, out.inPlace >= 0);
}

bool writeOutputFile(OutputFile& out, std::string_view text) {
    if (out.file == nullptr) {
        errno = EBADF;
        return fail(out, "");
    }
    errno = 0; // fwrite need not set it
    if (std::fwrite(text.data(), 1, text.size(), out.file) == text.size())
        return true;
    errno = errno != 0 ? errno : EIO;
    return fail(out, "");
}

bool commitOutputFile(OutputFile& out) {
    if (out.file == nullptr) { // never opened, or failed already
        errno = EBADF;
        return fail(out, "");
    }
    std::FILE* file = out.file;
    out.file = nullptr;
    errno = 0;
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    // Its bytes on the disk before its name is: a crash after the rename keeps the old file
    // or the whole new one, never an empty one. A copy in place needs them only readable.
    if (written && out.inPlace < 0)
        written = keepSpecialBits(out, fileno(file));
    if (written && !out.tempPath.empty() && out.inPlace < 0)
        written = fsync(fileno(file)) == 0;
    if (written && out.inPlace >= 0) {
        // Not cut short by a signal: its handler comes once the copy is whole.
        sigset_t old;
        blockCleanupSignals(old);
        bool begun = false;
        written = copyInPlace(fileno(file), out.inPlace, begun);
        int error = errno;
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (!written) {
            std::fclose(file);
            errno = error;
            return fail(out, begun ? "its new content is written in place only in part" : "");
        }
        std::fclose(file); // only read: the target holds its bytes now
        // Its owner's write cleared them; anyone else's loses them, as the system means.
        if (!keepSpecialBits(out, out.inPlace) && errno != EPERM)
            return fail(out, "its new content is written, but not its mode");
        int closed = close(out.inPlace);
        out.inPlace = -1;
        if (closed != 0)
            return fail(out, "");
        unlink(out.tempPath.c_str());
        disarm(out.slot);
        out.tempPath.clear();
        return true;
    }
    int error = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        errno = error;
        return fail(out, "");
    }
    if (out.tempPath.empty())
        return true;
    if (std::rename(out.tempPath.c_str(), out.target.c_str()) != 0)
        return fail(out, out.target == out.path
                             ? "cannot rename the temporary file into place"
                             : "cannot rename the temporary file onto " + out.target);
    // Only now: a signal before the rename removes the temporary file, one after it finds
    // none to remove.
    disarm(out.slot);
    out.tempPath.clear();
    return true;
}

} // namespace fonttab
