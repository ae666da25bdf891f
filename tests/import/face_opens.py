#!/usr/bin/env python3
"""Counts the FreeType faces that fonttab-import opens: one for every import of a font.

Usage: face_opens.py FONTTAB_IMPORT CC

A library preloaded before FreeType counts each call of FT_Open_Face, FT_New_Memory_Face
and FT_New_Face, but those that one of them makes, and passes it on. DejaVu Sans Mono without --size (whose message names the largest size at
which every glyph fits, found by trying sizes), with --sizes (45 sizes), with --size (the
import, then the search for its own pixel grid) and with --list each open one face.
Without fonts-dejavu-core the test is skipped, or fails under CI=true.
"""
import os
import subprocess
import sys
import tempfile

SKIP = 77
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
static unsigned opens;
static void said(void) {
    FILE* f = fopen(getenv("FACE_OPENS"), "w");
    if (f) { fprintf(f, "%u\n", opens); fclose(f); }
}
__attribute__((constructor)) static void start(void) { atexit(said); }
static unsigned depth; /* of the calls below: FreeType's own open faces through FT_Open_Face */
typedef int (*open_face)(void*, const void*, long, void**);
typedef int (*open_memory)(void*, const void*, long, long, void**);
typedef int (*open_path)(void*, const char*, long, void**);
#define COUNTED(call) (opens += depth == 0, ++depth, result = (call), --depth, result)
int FT_Open_Face(void* library, const void* args, long index, void** face) {
    int result;
    return COUNTED(((open_face)dlsym(RTLD_NEXT, "FT_Open_Face"))(library, args, index, face));
}
int FT_New_Memory_Face(void* library, const void* bytes, long size, long index, void** face) {
    int result;
    return COUNTED(((open_memory)dlsym(RTLD_NEXT, "FT_New_Memory_Face"))(library, bytes, size,
                                                                         index, face));
}
int FT_New_Face(void* library, const char* path, long index, void** face) {
    int result;
    return COUNTED(((open_path)dlsym(RTLD_NEXT, "FT_New_Face"))(library, path, index, face));
}
"""
RUNS = [([], 1), (["--sizes"], 0), (["--size", "16", "--clip"], 0), (["--list", "--size", "16"], 0)]


def main():
    importer, cc = sys.argv[1:3]
    if not os.path.exists(DEJAVU):
        print(f"face-opens: needs {DEJAVU} (apt-get install fonts-dejavu-core)")
        return 1 if os.environ.get("CI") == "true" else SKIP
    failures = []
    with tempfile.TemporaryDirectory() as work:
        shim = os.path.join(work, "count.so")
        subprocess.run([cc, "-shared", "-fPIC", "-o", shim, "-x", "c", "-", "-ldl"],
                       input=SHIM.encode(), check=True)
        for options, status in RUNS:
            count = os.path.join(work, "count")
            env = dict(os.environ, LD_PRELOAD=shim, FACE_OPENS=count)
            run = subprocess.run([importer, *options, DEJAVU], env=env, capture_output=True)
            opens = open(count).read().strip() if os.path.exists(count) else "no count"
            what = "fonttab-import " + " ".join(options + ["DejaVuSansMono.ttf"])
            print(f"{what}: status {run.returncode}, {opens} faces opened")
            if run.returncode != status:
                failures.append(f"{what}: status {run.returncode}, not {status}")
            if opens != "1":
                failures.append(f"{what}: opened {opens} faces, not 1")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(RUNS) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
