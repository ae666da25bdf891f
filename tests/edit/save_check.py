#!/usr/bin/env python3
"""fonttab-edit's save against what the file is, one case a row: a full file system says so
and keeps the file; a file of mode 0444 is refused to its owner at the start and written by
root, as ">" would; a file that the user may write in a directory that they may not change
is written in place, as a file of two hard links is, for both names. Each case starts the editor on a
file in a scratch directory, loads it, saves a changed font and checks the answer and every
file there afterwards. The cases of other users run the program as nobody through setpriv,
from a copy in a directory that nobody may enter.
Usage: save_check.py FONTTAB_EDIT SAMPLE_FONT"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile

from editor import Editor

root = os.geteuid() == 0
nobody = 65534
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def largest_font():
    """125 glyphs of 255 rows: a description of about 250 KB, more than the small file
    system holds."""
    codes = [c for c in range(1, 128) if c not in (10, 13)]
    return {"height": 255, "glyphs": [{"code": c, "rows": [c] * 255} for c in codes]}


def full_fs(d):
    fs = os.path.join(d, "fs")
    os.mkdir(fs)
    mounted = root and subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", fs],
                                      capture_output=True).returncode == 0
    return fs if mounted else None


def make_plain(d, sample):
    shutil.copy(sample, os.path.join(d, "font.txt"))
    return ["font.txt"]


def make_read_only(owner):
    def make(d, sample):
        os.chmod(d, 0o777)  # only the mode stands in the way
        make_plain(d, sample)
        os.chmod(os.path.join(d, "font.txt"), 0o444)
        if owner is not None:
            os.chown(os.path.join(d, "font.txt"), owner, owner)
        return ["font.txt"]

    return make


def make_linked(d, sample):
    make_plain(d, sample)
    os.link(os.path.join(d, "font.txt"), os.path.join(d, "other.txt"))
    return ["font.txt", "other.txt"]


def make_locked(owner):
    def make(d, sample):
        make_plain(d, sample)
        os.chmod(os.path.join(d, "font.txt"), 0o644)
        if owner is not None:
            os.chown(os.path.join(d, "font.txt"), owner, owner)
        os.chmod(d, 0o555)  # the directory takes no new file, from anyone but root
        return ["font.txt"]

    return make


# Each case: its name; what it makes in the directory (the names of the files it makes);
# the user it runs as; the font it saves (None: the loaded font with a glyph changed); the
# status and the error wanted ({path} for the file's path), or the message that refuses it
# at the start; and whether the file's mode is to be 0444 afterwards.
cases = [
    dict(name="a full file system", fs=True, make=make_plain, font=largest_font(), status=500,
         error="{path}: No space left on device"),
    dict(name="a file of mode 0444 that its owner may not write, refused at the start",
         make=make_read_only(nobody if root else None), user=nobody if root else None,
         start_error="fonttab-edit: {path}: Permission denied\n"),
    dict(name="a file in a directory that its owner may not change, written in place",
         make=make_locked(nobody if root else None), user=nobody if root else None,
         status=200, same_file=True),
    dict(name="a file of mode 0444, which root may write as with >", needs_root=True,
         make=make_read_only(None), status=200, mode=0o444),
    dict(name="a file of two hard links", make=make_linked, status=200),
]


def run_case(case, program, sample, d):
    os.chmod(d, 0o755)
    where = d
    if case.get("fs"):
        where = full_fs(d)
        if where is None:
            print(f"left out, cannot mount a small file system: {case['name']}")
            return
    try:
        names = case["make"](where, sample)
        path = os.path.join(where, "font.txt")
        before = read(path)
        runner = ()
        if case.get("user") is not None:
            runner = ("setpriv", f"--reuid={case['user']}", f"--regid={case['user']}",
                      "--clear-groups")
        if "start_error" in case:
            want = (1, "", case["start_error"].format(path=path))
            try:
                run = subprocess.run([*runner, program, path], capture_output=True, text=True,
                                     timeout=5)
                got = (run.returncode, run.stdout, run.stderr)
            except subprocess.TimeoutExpired:
                got = "served instead"
            check(got == want, f"{case['name']}: {got}, want {want}")
            check(read(path) == before and sorted(os.listdir(where)) == sorted(names),
                  f"{case['name']}: the files changed")
            return
        inode = os.stat(path).st_ino
        with Editor(program, path, runner=runner) as editor:
            status, loaded = editor.load()
            font = case.get("font")
            if font is None:
                font = loaded["font"]
                font["glyphs"] = [g for g in font["glyphs"] if g["code"] != ord("A")]
            status, answer = editor.save(font, loaded["revision"])
        name = case["name"]
        check(status == case["status"], f"{name}: status {status}, want {case['status']}")
        error = case.get("error", "").format(path=path)
        check(answer.get("error", "") == error, f"{name}: error {answer.get('error')!r}, want {error!r}")
        for n in names:
            got = read(os.path.join(where, n))
            if case["status"] == 200:
                check(got != before and got == read(path), f"{name}: {n} does not hold the save")
            else:
                check(got == before, f"{name}: {n} changed")
        if len(names) > 1:
            check(os.stat(path).st_nlink == len(names), f"{name}: the links were broken")
        if case.get("same_file"):
            check(os.stat(path).st_ino == inode, f"{name}: the file was replaced, not written")
        if "mode" in case:
            mode = stat.S_IMODE(os.stat(path).st_mode)
            check(mode == case["mode"], f"{name}: mode {mode:o}")
        check(sorted(os.listdir(where)) == sorted(names), f"{name}: files {os.listdir(where)}")
    finally:
        if where != d:
            subprocess.run(["umount", where], check=True)


def main():
    program, sample = map(os.path.abspath, sys.argv[1:])
    with tempfile.TemporaryDirectory() as bin_dir:
        # A copy that nobody may run, whatever the modes of the build's directories.
        os.chmod(bin_dir, 0o755)
        copy = os.path.join(bin_dir, os.path.basename(program))
        shutil.copy(program, copy)
        os.chmod(copy, 0o755)
        for case in cases:
            if case.get("needs_root") and not root:
                print(f"left out, needs root: {case['name']}")
                continue
            with tempfile.TemporaryDirectory() as d:
                run_case(case, copy, sample, d)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
