#include "output_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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

// Discards out after a failure, whose reason is failure.
bool fail(OutputFile& out, Failure failure) {
    out.failure = std::move(failure);
    discard(out);
    return false;
}

// Discards out after a failure of what (empty for the path itself), which errno tells.
bool fail(OutputFile& out, const std::string& what) {
    return fail(out, systemFailure(errno, what));
}

} // namespace

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

// Follows the symbolic links of the last component of target to where they end, which
// need not exist yet; as bounded as the system's own resolution. false with the failure
// of path, the path as given.
bool followLinks(const std::string& path, std::string& target, Failure& failure) {
    constexpr int maxLinks = 40;
    // A link replaced by a file between the lstat and the readlink fails the readlink with
    // EINVAL, which names no cause: look again, as often as a link may be followed.
    int changes = 0;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true;
            failure = systemFailure(errno, target == path ? "" : target);
            return false;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t size = readlink(target.c_str(), link, sizeof link);
        if (size < 0 && errno == EINVAL && changes < maxLinks) {
            ++changes;
            --links;
            continue;
        }
        if (size < 0 && errno == EINVAL) {
            failure =
                failureText("changes between a symbolic link and a file while it is followed");
            return false;
        }
        if (links == maxLinks || size < 0 || static_cast<std::size_t>(size) == sizeof link) {
            int error = links == maxLinks ? ELOOP : size < 0 ? errno : ENAMETOOLONG;
            failure = systemFailure(error, target == path ? "" : target);
            return false;
        }
        std::string next(link, static_cast<std::size_t>(size));
        target = next[0] == '/' ? next : directoryOf(target) + "/" + next;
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
// be copied into the target (inPlace), which keeps its own, and then an unnamed file of the
// system's when beside is false.
bool openTemporary(OutputFile& out, const struct stat* existing, bool inPlace, bool beside) {
    if (!beside) {
        out.keptMode = static_cast<int>(existing->st_mode & 07777);
        if ((out.file = std::tmpfile()) == nullptr)
            return fail(out, "cannot create a temporary file");
        return true;
    }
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

bool planOutputFile(const char* path, OutputPlan& plan, Failure& failure) {
    plan = OutputPlan{};
    plan.target = path;
    if (*path == '\0') {
        failure = systemFailure(ENOENT);
        return false;
    }
    struct stat st;
    bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT) {
        failure = systemFailure(errno);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        plan.way = OutputWay::through;
        return true;
    }
    if (!followLinks(path, plan.target, failure))
        return false;
    std::string what = plan.target == path ? "" : plan.target;
    std::string dir = directoryOf(plan.target);
    // Whom ">" would refuse, by the mode and the file system: root may write a file of any
    // mode, as with ">"; and whether the directory takes the temporary file.
    bool dirTakesFile = faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    int dirError = errno;
    if (!exists) {
        if (dirTakesFile)
            return true;
        // Where no file at all could be made, the path's own failure, as ">" would say it.
        failure = systemFailure(
            dirError, dirError == EACCES ? "" : "cannot create a temporary file in " + dir);
        return false;
    }
    if (faccessat(AT_FDCWD, plan.target.c_str(), W_OK, AT_EACCESS) != 0) {
        failure = systemFailure(errno, what);
        return false;
    }
    plan.temporaryBeside = dirTakesFile;
    plan.way = st.st_nlink > 1 || !dirTakesFile ? OutputWay::copyInto : OutputWay::replace;
    return true;
}

OutputFile::~OutputFile() {
    discard(*this);
}

namespace {

// Opens out.target, which exists and is no regular file, to be written through; false
// with again set when a regular file has taken its place, to be planned again.
bool openThrough(OutputFile& out, bool& again) {
    // Opened through every link, also the links of /proc/self/fd that name no file.
    int fd = open(out.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(out, "");
    if (isatty(fd)) {
        close(fd);
        return fail(out, failureText("is a terminal, where the file is not written"));
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        close(fd);
        again = true;
        return false;
    }
    if ((out.file = fdopen(fd, "wb")) == nullptr) {
        close(fd);
        return fail(out, "");
    }
    return true;
}

} // namespace

bool openOutputFile(OutputFile& out, const char* path) {
    discard(out);
    static const bool handlersInstalled = installHandlers();
    (void)handlersInstalled;
    out.path = path;
    out.failure = Failure{};
    out.changed = false;
    // A regular file that takes the place of a FIFO or a device as it is opened is written
    // as such: planned once more.
    OutputPlan plan;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!planOutputFile(path, plan, out.failure))
            return false;
        out.target = plan.target;
        out.way = plan.way;
        if (plan.way != OutputWay::through)
            break;
        bool again = false;
        if (openThrough(out, again))
            return true;
        if (!again)
            return false;
    }
    if (plan.way == OutputWay::through) // it changed again
        return fail(out, systemFailure(EAGAIN));
    std::string what = out.target == out.path ? "" : out.target;
    if (plan.way == OutputWay::create)
        return openTemporary(out, nullptr, false, true);
    struct stat st;
    if (plan.way == OutputWay::copyInto) {
        out.inPlace = open(out.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (out.inPlace < 0 || fstat(out.inPlace, &st) != 0)
            return fail(out, what);
        return openTemporary(out, &st, true, plan.temporaryBeside);
    }
    if (stat(out.target.c_str(), &st) != 0)
        return fail(out, what);
    return openTemporary(out, &st, false, true);
}

bool writeOutputFile(OutputFile& out, std::string_view text) {
    if (out.file == nullptr)
        return fail(out, systemFailure(EBADF));
    errno = 0; // fwrite need not set it
    if (std::fwrite(text.data(), 1, text.size(), out.file) == text.size())
        return true;
    return fail(out, systemFailure(errno != 0 ? errno : EIO));
}

namespace {

// Whether the file open as fd holds exactly bytes.
bool holds(int fd, std::string_view bytes, bool& same) {
    char chunk[65536];
    std::size_t at = 0;
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            same = at == bytes.size();
            return true;
        }
        std::size_t got = static_cast<std::size_t>(n);
        if (got > bytes.size() - at || bytes.compare(at, got, chunk, got) != 0) {
            same = false;
            return true;
        }
        at += got;
    }
}

// Whether target is still the file expected, right before it is replaced: the one of its
// identity, still at the path, holding its bytes; or none. false with failure set when the
// target cannot be compared.
bool stillExpected(const std::string& target, const ExpectedTarget& expected, bool& same,
                   Failure& failure) {
    same = false;
    int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        same = !expected.exists;
        return true;
    }
    bool compared = false;
    struct stat open, named;
    if (fd >= 0 && fstat(fd, &open) == 0 && stat(target.c_str(), &named) == 0) {
        compared = true;
        FileIdentity identity{open.st_dev, open.st_ino};
        if (expected.exists && S_ISREG(open.st_mode) && identity == expected.identity &&
            FileIdentity{named.st_dev, named.st_ino} == identity)
            compared = holds(fd, expected.bytes, same);
    }
    if (!compared)
        failure = systemFailure(errno, "cannot compare it with the file expected");
    if (fd >= 0)
        close(fd);
    return compared;
}

// Renames the temporary file onto the target, or, where no file is expected, only where
// none has come meanwhile.
int renameOnto(const OutputFile& out, const ExpectedTarget* expected) {
    if (expected != nullptr && !expected->exists) {
        int done = renameat2(AT_FDCWD, out.tempPath.c_str(), AT_FDCWD, out.target.c_str(),
                             RENAME_NOREPLACE);
        if (done == 0 || (errno != EINVAL && errno != ENOSYS))
            return done;
        // A file system that cannot refuse to replace: the comparison just made stands.
    }
    return std::rename(out.tempPath.c_str(), out.target.c_str());
}

// Refuses the commit: the target is not the file expected.
bool refuseChanged(OutputFile& out) {
    out.changed = true;
    return fail(out, failureText("has changed since it was read"));
}

} // namespace

bool commitOutputFile(OutputFile& out, const ExpectedTarget* expected) {
    if (out.file == nullptr) // never opened, or failed already
        return fail(out, systemFailure(EBADF));
    std::FILE* file = out.file;
    out.file = nullptr;
    errno = 0;
    bool written = std::fflush(file) == 0 && !std::ferror(file);
    bool copy = out.way == OutputWay::copyInto;
    // Its bytes on the disk before its name is: a crash after the rename keeps the old file
    // or the whole new one, never an empty one. A copy in place needs them only readable.
    if (written && !copy)
        written = keepSpecialBits(out, fileno(file));
    if (written && out.way != OutputWay::through && !copy)
        written = fsync(fileno(file)) == 0;
    struct stat st;
    if (written && !copy && fstat(fileno(file), &st) == 0)
        out.written = {st.st_dev, st.st_ino};
    if (written && expected != nullptr && out.way != OutputWay::through) {
        bool same = false;
        Failure failure;
        bool compared = stillExpected(out.target, *expected, same, failure);
        if (!compared || !same) {
            std::fclose(file);
            return compared ? refuseChanged(out) : fail(out, std::move(failure));
        }
    }
    if (written && copy) {
        if (expected != nullptr && fstat(out.inPlace, &st) == 0 &&
            !(FileIdentity{st.st_dev, st.st_ino} == expected->identity)) {
            std::fclose(file);
            return refuseChanged(out);
        }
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
        if (fstat(out.inPlace, &st) == 0)
            out.written = {st.st_dev, st.st_ino};
        int closed = close(out.inPlace);
        out.inPlace = -1;
        if (closed != 0)
            return fail(out, "");
        if (!out.tempPath.empty())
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
    if (out.way == OutputWay::through)
        return true;
    if (renameOnto(out, expected) != 0) {
        if (errno == EEXIST && expected != nullptr && !expected->exists)
            return refuseChanged(out);
        return fail(out, out.target == out.path
                             ? "cannot rename the temporary file into place"
                             : "cannot rename the temporary file onto " + out.target);
    }
    // Only now: a signal before the rename removes the temporary file, one after it finds
    // none to remove.
    disarm(out.slot);
    out.tempPath.clear();
    return true;
}

ResultWriter textWriter(std::string_view text) {
    return [text](std::FILE* stream, Failure& failure) {
        errno = 0; // fwrite need not set it
        if (std::fwrite(text.data(), 1, text.size(), stream) == text.size())
            return true;
        failure = systemFailure(errno != 0 ? errno : EIO);
        return false;
    };
}

bool saveOutputFile(OutputFile& out, const char* path, const ResultWriter& write,
                    const ExpectedTarget* expected) {
    if (!openOutputFile(out, path))
        return false;
    Failure failure;
    if (!write(out.file, failure))
        return fail(out, std::move(failure));
    return commitOutputFile(out, expected);
}

bool writeResult(const char* program, const char* output, const ResultWriter& write) {
    Failure failure;
    if (output == nullptr) {
        if (write(stdout, failure))
            return true;
        std::fputs(failureMessage(program, "standard output", failure).c_str(), stderr);
        return false;
    }
    OutputFile out;
    if (saveOutputFile(out, output, write))
        return true;
    std::fputs(failureMessage(program, output, out.failure).c_str(), stderr);
    return false;
}

} // namespace fonttab
