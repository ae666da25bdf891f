#!/usr/bin/env python3
"""A font file that another program cuts short while fonttab-import reads it: the import,
which maps a regular file rather than copy it, says so and fails, and writes nothing.

Usage: cut_while_read.py FONTTAB_IMPORT CC FONT

A library preloaded in front of the C library truncates the file to nothing as soon as it
is mapped, as a program writing it afresh would; reading the mapping beyond the new end
then raises the bus error that the import answers.
"""
import os
import shutil
import subprocess
import sys
import tempfile

SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>
void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    void* (*real)(void*, size_t, int, int, int, off_t) = dlsym(RTLD_NEXT, "mmap");
    void* p = real(addr, length, prot, flags, fd, offset);
    if (fd >= 0 && p != MAP_FAILED) {
        char path[64];
        snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        int w = open(path, O_WRONLY);
        if (w >= 0) {
            if (ftruncate(w, 0) != 0) perror("ftruncate");
            close(w);
        }
    }
    return p;
}
"""


def main():
    importer, cc, font = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as work:
        shim = os.path.join(work, "cut.so")
        subprocess.run([cc, "-shared", "-fPIC", "-o", shim, "-x", "c", "-", "-ldl"],
                       input=SHIM.encode(), check=True)
        victim = os.path.join(work, "font.bdf")
        shutil.copy(font, victim)
        env = dict(os.environ, LD_PRELOAD=shim)
        run = subprocess.run([importer, victim], env=env, capture_output=True)
        want = f"fonttab-import: {victim}: the file was cut short as it was read\n".encode()
        failures = []
        if os.path.getsize(victim) != 0:
            failures.append("the file was not cut: the test shows nothing")
        if run.returncode != 1:
            failures.append(f"status {run.returncode}, not 1")
        if run.stdout:
            failures.append(f"wrote {len(run.stdout)} bytes to standard output")
        if run.stderr != want:
            failures.append(f"said {run.stderr!r}, not {want!r}")
    for f in failures:
        print("FAIL:", f)
    print(f"{1 - bool(failures)} passed, {int(bool(failures))} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
