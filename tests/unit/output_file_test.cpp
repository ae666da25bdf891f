/*
 * Checks that an output file goes through a temporary file and reaches its path only by a commit,
 * and that an abandoned, failed or interrupted write leaves nothing behind. Each test opens a file
 * in its own ScratchDir, writes to it, commits or drops it, and then looks at the directory's
 * entries and at the recorded failure. The umask, the file size limit and the signal handlers
 * belong to the whole process, so a test either puts them back or changes them in a child process.
 */
#include "output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh, empty directory, removed with what is in it.
struct ScratchDir {
    fs::path path;
    ScratchDir() {
        // mkdtemp replaces the X's in place, so it needs a writable buffer. It returns a pointer
        // into that same buffer, which path copies before name goes away.
        std::string name = (fs::temp_directory_path() / "output_file_test.XXXXXX").string();
        path = mkdtemp(name.data());
    }
    // The tests declare the directory before the output file, so the file's own clean-up runs
    // first and this removal comes last.
    ~ScratchDir() {
        fs::remove_all(path);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutputFile, AppearsAtItsPathOnlyWhenCommitted) {
    ScratchDir dir;
    std::string path = (dir.path / "out.png").string();
    {
        // The unnamed stream is closed at the end of the statement, so "old" is on disk before the
        // open.
        std::ofstream(path) << "old";
        fonttab::OutputFile out;
        ASSERT_TRUE(fonttab::openOutputFile(out, path.c_str()));
        std::fputs("new", out.file);
        // Pushes the bytes out of the stdio buffer. Without this, "old" could still be read merely
        // because nothing had been written yet.
        std::fflush(out.file);
        EXPECT_EQ(contents(path), "old"); // until the commit
        // The old file and the temporary one, which lies in the same directory.
        EXPECT_EQ(dir.entries().size(), 2u);
        ASSERT_TRUE(fonttab::commitOutputFile(out));
    }
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The committed file has the mode of any newly created file: with a mask of 022, 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(OutputFile, LeavesNothingBehindWhenAbandoned) {
    ScratchDir dir;
    std::string path = (dir.path / "out.png").string();
    {
        fonttab::OutputFile out;
        ASSERT_TRUE(fonttab::openOutputFile(out, path.c_str()));
        std::fputs("half", out.file);
    }
    // The block ended without a commit, so the destructor had to remove the temporary file.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(OutputFile, FailsWithTheErrorNamingWhatFailedAndLeavesNothingBehind) {
    ScratchDir dir;
    fs::create_directory(dir.path / "dir");
    std::ofstream(dir.path / "file") << "";
    struct {
        const char* what;
        const char* name;
        bool opens; // the failure comes at the rename
        int error;
        std::string reason; // after the directory's path, for the temporary file's failures
    } cases[] = {
        {"a missing directory", "none/out.png", false, ENOENT,
         "cannot create a temporary file in " + (dir.path / "none").string() +
             ": No such file or directory"},
        {"a file as a directory", "file/out.png", false, ENOTDIR, "Not a directory"},
        {"a directory at the path", "dir", false, EISDIR, "Is a directory"},
        {"a directory made at the path after the open", "late", true, EISDIR,
         "cannot rename the temporary file into place: Is a directory"},
    };
    for (const auto& c : cases) {
        std::string path = (dir.path / c.name).string();
        fonttab::OutputFile out;
        // Cleared so that an error left by an earlier case cannot pass for this one's.
        errno = 0;
        bool ok = fonttab::openOutputFile(out, path.c_str());
        EXPECT_EQ(ok, c.opens) << c.what;
        if (ok) {
            std::fputs("png", out.file);
            // The path was free at the open, so only the rename can meet this directory, and a
            // file cannot replace a directory.
            fs::create_directory(path);
            std::ofstream(path + "/inside") << "";
            errno = 0;
            EXPECT_FALSE(fonttab::commitOutputFile(out)) << c.what;
        }
        EXPECT_EQ(out.failure.error, c.error) << c.what;
        EXPECT_EQ(fonttab::reasonOf(out.failure), c.reason) << c.what;
        // The test made this directory itself, so it must go before the entries are compared.
        if (ok)
            fs::remove_all(path);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"dir", "file"})) << c.what;
        EXPECT_TRUE(fs::is_empty(dir.path / "dir")) << c.what;
    }
}

// A program's own handler still runs for a signal that removes the temporary file: it is
// called after the removal, and the process goes on as that handler lets it.
TEST(OutputFileDeathTest, RemovesTheTemporaryFileOnASignalAndCallsTheProgramsHandler) {
    ScratchDir dir;
    std::string path = (dir.path / "out.png").string();
    // The statement runs in a child process, whose exit code tells the result: 0 for success, 1 if
    // the handler did not run or a file remains, 2 if the setup failed. std::_Exit runs no
    // destructors, so out cannot remove the file in place of the signal handling, and the
    // directory is left for the parent to delete.
    EXPECT_EXIT(
        {
            static volatile std::sig_atomic_t caught = 0;
            std::signal(SIGTERM, [](int) { caught = 1; });
            fonttab::OutputFile out;
            if (!fonttab::openOutputFile(out, path.c_str()) || dir.entries().size() != 1)
                std::_Exit(2);
            std::raise(SIGTERM);
            std::_Exit(caught == 1 && dir.entries().empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A file size limit makes the buffered bytes fail when the commit flushes them, as a full
// disk would.
TEST(OutputFile, FailsACommitWhoseBufferedBytesCannotBeWritten) {
    ScratchDir dir;
    std::string path = (dir.path / "out.png").string();
    fonttab::OutputFile out;
    ASSERT_TRUE(fonttab::openOutputFile(out, path.c_str()));
    std::fputs("more than the limit allows", out.file);
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The text has 26 bytes, so it cannot fit below a limit of 4.
    small.rlim_cur = 4;
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead, so
    // this must come before the limit is set.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    errno = 0;
    bool committed = fonttab::commitOutputFile(out);
    int error = out.failure.error;
    // The limit holds for every file the process writes, the test's own output included, so it is
    // lifted before any result is checked.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, EFBIG);
    // out is still alive here, so the failed commit itself has removed the temporary file.
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace

// An output file that never opened, or whose open failed, has nothing to commit or write:
// both fail with EBADF, and touch no other stream (a commit once flushed every stream).
TEST(OutputFile, FailsACommitOrAWriteWithoutAnOpenFile) {
    ScratchDir dir;
    std::string missing = (dir.path / "none" / "out.png").string();
    for (bool tried : {false, true}) {
        fonttab::OutputFile out;
        if (tried) {
            ASSERT_FALSE(fonttab::openOutputFile(out, missing.c_str()));
        }
        char buffer[64] = {};
        // A bystander stream: its text waits in the stdio buffer and would show up in buffer if
        // all streams were flushed.
        std::FILE* other = fmemopen(buffer, sizeof buffer, "w");
        ASSERT_NE(other, nullptr);
        std::fputs("pending", other);
        EXPECT_FALSE(fonttab::writeOutputFile(out, "png")) << tried;
        EXPECT_EQ(out.failure.error, EBADF) << tried;
        // Reset so that the EBADF checked next must come from the commit and not from the write
        // before it.
        out.failure = {};
        EXPECT_FALSE(fonttab::commitOutputFile(out)) << tried;
        EXPECT_EQ(out.failure.error, EBADF) << tried;
        EXPECT_EQ(fonttab::reasonOf(out.failure), std::strerror(EBADF)) << tried;
        // Must come before the fclose, which flushes "pending" into buffer.
        EXPECT_STREQ(buffer, "") << "another stream was flushed";
        std::fclose(other);
    }
    EXPECT_TRUE(dir.entries().empty());
}
