// The editor's token when getrandom is missing, as on kernels before 3.17, or failing: a
// child process runs makeToken under a seccomp filter that answers those system calls with
// an error, so that the fallback to /dev/urandom and its failures run for real.
#include "edit/edit_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace {

#if defined(__x86_64__)
constexpr unsigned thisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned thisArch = AUDIT_ARCH_AARCH64;
#else
// Zero stands for an architecture the filter has no number for; the test checks for it and skips.
constexpr unsigned thisArch = 0;
#endif

// Makes getrandom fail with randomError, and opening any file with openError unless it is 0.
bool denySystemCalls(int randomError, int openError) {
    constexpr unsigned allow = SECCOMP_RET_ALLOW;
    // The low 16 bits of the return value carry the errno the caller sees, so ENOSYS (38) gives
    // 0x00050026 and the system call itself is not run.
    const unsigned failRandom = SECCOMP_RET_ERRNO | static_cast<unsigned>(randomError);
    const unsigned failOpen =
        openError != 0 ? SECCOMP_RET_ERRNO | static_cast<unsigned>(openError) : allow;
    // Jump operands count the instructions to skip when true and when false. System call numbers
    // differ between architectures, so the arch is checked first and a foreign one is allowed
    // through. Then getrandom and openat each reach their own return, and other calls skip to the
    // final allow.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, allow),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, failRandom),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, failOpen),
        BPF_STMT(BPF_RET | BPF_K, allow),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // Without no_new_privs an unprivileged process may not install a filter. A filter cannot be
    // removed once set, so this must run only in a child process.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// makeToken's token and errno in a child under the filter; "filter" when none could be set.
std::string tokenWithout(int randomError, int openError, int& error) {
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe";
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::string out = "filter";
        int e = 0;
        if (denySystemCalls(randomError, openError)) {
            out = fonttab::makeToken();
            // Read errno at once, before the string building and write below can change it.
            e = errno;
        }
        out = std::to_string(e) + " " + out;
        ssize_t n = write(fds[1], out.data(), out.size());
        // _exit skips the exit handlers and stdio buffers inherited from the test process.
        _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    // While the parent holds the write end open, the read loop never sees end of file.
    close(fds[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The first space ends the errno: "13 " gives error 13 and an empty token.
    std::size_t space = got.find(' ');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || space == std::string::npos)
        return "child";
    error = std::stoi(got.substr(0, space));
    return got.substr(space + 1);
}

// An empty string passes too, so the caller also checks the length.
bool isHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(MakeToken, FallsBackToDevUrandomWithoutGetrandomAndSaysWhyItFails) {
    if (thisArch == 0)
        GTEST_SKIP() << "no seccomp filter for this architecture here";
    int error = 0;
    std::string first = tokenWithout(ENOSYS, 0, error);
    std::string second = tokenWithout(ENOSYS, 0, error);
    EXPECT_EQ(first.size(), 32u) << first;
    EXPECT_TRUE(isHex(first)) << first;
    EXPECT_NE(first, second) << "two tokens from /dev/urandom are the same";

    const struct {
        const char* what;
        int randomError, openError;
    } failures[] = {
        {"no getrandom, and /dev/urandom cannot be opened", ENOSYS, EACCES},
        {"getrandom fails otherwise: no fallback", EIO, 0},
    };
    for (const auto& f : failures) {
        // tokenWithout leaves error untouched when it returns early, so a value from the previous
        // case must not linger.
        error = 0;
        EXPECT_EQ(tokenWithout(f.randomError, f.openError, error), "") << f.what;
        // With openat allowed in the EIO case, a fallback would yield a token, so the empty result
        // shows none was tried.
        EXPECT_EQ(error, f.openError != 0 ? f.openError : f.randomError) << f.what;
    }
}

} // namespace
