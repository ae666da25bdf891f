/* A writer that changes a file at a moment that a test chooses: loaded with LD_PRELOAD into
 * the program under test, it changes the file FONTTAB_CHANGE_PATH, as FONTTAB_CHANGE_HOW
 * says, at the program's first fsync, which a save makes of its new file after writing it
 * and before putting it in place.
 *   append   a line added to the file itself
 *   replace  the file replaced by a new one of the same bytes
 *   remove   the file removed
 *   create   a file made where there was none */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void writeAll(int fd, const char* text) {
    size_t size = strlen(text);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size)
        _exit(99);
}

static void change(const char* path, const char* how) {
    if (strcmp(how, "append") == 0) {
        int fd = open(path, O_WRONLY | O_APPEND);
        writeAll(fd, "B\n");
        close(fd);
    } else if (strcmp(how, "replace") == 0) {
        char copy[4096];
        snprintf(copy, sizeof copy, "%s.new", path);
        int from = open(path, O_RDONLY), to = open(copy, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char chunk[65536];
        ssize_t n;
        while (from >= 0 && (n = read(from, chunk, sizeof chunk)) > 0)
            if (write(to, chunk, (size_t)n) != n)
                _exit(99);
        close(from);
        close(to);
        if (rename(copy, path) != 0)
            _exit(99);
    } else if (strcmp(how, "remove") == 0) {
        if (unlink(path) != 0)
            _exit(99);
    } else if (strcmp(how, "create") == 0) {
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
        writeAll(fd, "1\nB\n#......\n");
        close(fd);
    }
}

int fsync(int fd) {
    static int (*real)(int);
    static int done;
    if (real == NULL) {
        void* found = dlsym(RTLD_NEXT, "fsync");
        memcpy(&real, &found, sizeof real); /* as POSIX has it: dlsym returns a data pointer */
    }
    const char* path = getenv("FONTTAB_CHANGE_PATH");
    const char* how = getenv("FONTTAB_CHANGE_HOW");
    if (!done && path != NULL && how != NULL) {
        done = 1;
        change(path, how);
    }
    return real(fd);
}
