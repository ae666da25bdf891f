#!/usr/bin/env python3
"""fonttab-sheet -o against what the path names, one case a row: a symbolic link is followed
and stays, a FIFO and a device are written through and stay, a terminal is refused, an
existing file keeps its mode, special bits and owner, a file that the user may not write is
refused, a file of several hard links is written for all its names, a full file system and a
path that flips between a link and a file fail with their cause, or not at all, a long name
works, and a signal or a file size limit leaves no temporary file behind. Each case runs the program in a scratch directory and
checks its status, its message and every file there afterwards.

usage: output_check.py FONTTAB_SHEET DESCRIPTION SAMPLE_FONT
"""
import os
import pty
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

root = os.geteuid() == 0
nobody = 65534
failures = []

# The cases run as nobody must reach the program and the description wherever the checkout
# lies, also below a directory of mode 0700: they run copies in a directory open to all.
shared = tempfile.TemporaryDirectory()
os.chmod(shared.name, 0o755)
sheet, description, sample_font = (shutil.copy(path, shared.name) for path in sys.argv[1:4])
os.chmod(sheet, 0o755)
os.chmod(description, 0o644)
# A font whose sheet at scale 16 takes two pages of 4 KiB: 4,097 to 8,192 bytes.
os.chmod(sample_font, 0o644)


def expect(case, ok, what):
    if not ok:
        failures.append(f"{case}: {what}")


def run(out, *, user=None, size_limit=None, stdout=subprocess.PIPE, source=None):
    """Runs the sheet of source (the small description by default) into -o out."""

    def child():
        if size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))
        if user is not None:
            os.setgroups([])
            os.setgid(user)
            os.setuid(user)

    return subprocess.Popen([sheet, "-o", out, source or description], stdout=stdout,
                            stderr=subprocess.PIPE, preexec_fn=child)


def finish(process):
    out, err = process.communicate(timeout=60)
    return process.returncode, out or b"", err.decode(errors="replace")


png = subprocess.run([sheet, description], capture_output=True, check=True).stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def entries(d):
    return sorted(os.listdir(d))


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


# Each case: its name; what it makes in the scratch directory d; the -o path, relative to d;
# the status and the standard error wanted ({d} stands for d); and a check of d afterwards,
# which returns the problems it finds. Cases marked root make files of other owners, or
# devices, and are left out in a run that is not root's.
def device_case(name, numbers, status, err):
    def make(d):
        os.mknod(os.path.join(d, "dev"), stat.S_IFCHR | 0o666, os.makedev(*numbers))

    def check(d):
        return [] if stat.S_ISCHR(os.lstat(os.path.join(d, "dev")).st_mode) else [
            "the device is no longer a character device"]

    return dict(name=name, root=True, make=make, out="dev", status=status, err=err, check=check)


def links_case(d):
    os.mkdir(os.path.join(d, "sub"))
    write(os.path.join(d, "sub", "real.png"), "old", 0o640)
    os.symlink("sub/real.png", os.path.join(d, "link"))


def check_links(d):
    problems = []
    if os.readlink(os.path.join(d, "link")) != "sub/real.png":
        problems.append("the link changed")
    if read(os.path.join(d, "sub", "real.png")) != png:
        problems.append("the link's target does not hold the PNG")
    if stat.S_IMODE(os.stat(os.path.join(d, "sub", "real.png")).st_mode) != 0o640:
        problems.append("the target lost its mode")
    if entries(d) != ["link", "sub"] or entries(os.path.join(d, "sub")) != ["real.png"]:
        problems.append(f"files left: {entries(d)} {entries(os.path.join(d, 'sub'))}")
    return problems


def dangling_case(d):
    os.mkdir(os.path.join(d, "sub"))
    os.symlink("link2", os.path.join(d, "link"))
    os.symlink(os.path.join(d, "sub", "new.png"), os.path.join(d, "link2"))


def check_dangling(d):
    problems = []
    if not os.path.islink(os.path.join(d, "link")) or not os.path.islink(os.path.join(d, "link2")):
        problems.append("a link was replaced")
    if read(os.path.join(d, "sub", "new.png")) != png:
        problems.append("the chain's end does not hold the PNG")
    return problems


def loop_case(d):
    os.symlink("b", os.path.join(d, "a"))
    os.symlink("a", os.path.join(d, "b"))


def stdout_case(d):
    os.symlink("/proc/self/fd/1", os.path.join(d, "stdout"))


long_name = "n" * 246 + ".png"


def mode_case(d):
    write(os.path.join(d, "out.png"), "old", 0o604)


def check_mode(d):
    st = os.stat(os.path.join(d, "out.png"))
    problems = [] if read(os.path.join(d, "out.png")) == png else ["not replaced"]
    if stat.S_IMODE(st.st_mode) != 0o604:
        problems.append(f"mode {stat.S_IMODE(st.st_mode):o}, want 604")
    return problems + (["files left"] if entries(d) != ["out.png"] else [])


def owner_case(d):
    mode_case(d)
    os.chown(os.path.join(d, "out.png"), nobody, nobody)


def check_owner(d):
    st = os.stat(os.path.join(d, "out.png"))
    return check_mode(d) + ([] if (st.st_uid, st.st_gid) == (nobody, nobody) else [
        f"owner {st.st_uid}:{st.st_gid}, want {nobody}:{nobody}"])


def foreign_case(d):
    # A file of root's in a directory that anyone may write: nobody replaces it, and the
    # new file is nobody's, since it cannot be given away.
    os.chmod(d, 0o777)
    write(os.path.join(d, "out.png"), "old", 0o666)


def check_foreign(d):
    st = os.stat(os.path.join(d, "out.png"))
    problems = [] if read(os.path.join(d, "out.png")) == png else ["not replaced"]
    if (st.st_uid, stat.S_IMODE(st.st_mode)) != (nobody, 0o666):
        problems.append(f"owner {st.st_uid}, mode {stat.S_IMODE(st.st_mode):o}")
    return problems + (["files left"] if entries(d) != ["out.png"] else [])


def locked_case(d):
    # Locked after the file is made there, which a user other than root could not do later.
    os.mkdir(os.path.join(d, "locked"))
    write(os.path.join(d, "locked", "out.png"), "old", 0o666)
    os.chmod(os.path.join(d, "locked"), 0o555)


def check_in_place(d):
    path = os.path.join(d, "locked", "out.png")
    problems = [] if entries(os.path.join(d, "locked")) == ["out.png"] else ["files left"]
    return problems + ([] if read(path) == png else ["no PNG"])


def check_untouched(*names):
    def check(d):
        problems = [] if entries(d) == sorted(n.split("/")[0] for n in names) else [
            f"files: {entries(d)}"]
        for name in names:
            if read(os.path.join(d, name)) != b"old":
                problems.append(f"{name} changed")
        return problems

    return check


def check_only(*names):
    def check(d):
        problems = [] if entries(d) == sorted(names) else [f"files: {entries(d)}"]
        return problems + ([] if read(os.path.join(d, names[0])) == png else ["no PNG"])

    return check


def relative_link_case(d):
    # The link is not in the working directory: its target is found from its own.
    os.mkdir(os.path.join(d, "sub"))
    write(os.path.join(d, "sub", "real.png"), "old", 0o640)
    os.symlink("real.png", os.path.join(d, "sub", "link"))


def check_relative_link(d):
    problems = [] if read(os.path.join(d, "sub", "real.png")) == png else [
        "the link's target does not hold the PNG"]
    if entries(d) != ["sub"] or entries(os.path.join(d, "sub")) != ["link", "real.png"]:
        problems.append(f"files: {entries(d)} {entries(os.path.join(d, 'sub'))}")
    return problems


# Set-user-ID, set-group-ID and sticky: a user may set them on a file of their own group.
special_mode = 0o7755


def check_special_mode(d):
    mode = stat.S_IMODE(os.stat(os.path.join(d, "out.png")).st_mode)
    problems = [] if read(os.path.join(d, "out.png")) == png else ["not replaced"]
    return problems + ([] if mode == special_mode else [f"mode {mode:o}, want {special_mode:o}"])


def own_special_case(links):
    # A file of nobody's, with the set-user-ID and set-group-ID bits, which a write by nobody
    # clears: replaced (one link) or written in place (two), it has them again.
    def make(d):
        os.chmod(d, 0o777)
        write(os.path.join(d, "out.png"), "old")
        os.chown(os.path.join(d, "out.png"), nobody, nobody)
        os.chmod(os.path.join(d, "out.png"), 0o6755)
        for n in range(1, links):
            os.link(os.path.join(d, "out.png"), os.path.join(d, f"link{n}.png"))

    def check(d):
        st = os.stat(os.path.join(d, "out.png"))
        problems = [] if read(os.path.join(d, "out.png")) == png else ["not replaced"]
        if st.st_nlink != links:
            problems.append(f"{st.st_nlink} links, want {links}")
        mode = stat.S_IMODE(st.st_mode)
        return problems + ([] if mode == 0o6755 else [f"mode {mode:o}, want 6755"])

    return dict(name=f"set-user-ID and set-group-ID bits of a file of {links} links that its "
                "owner writes", root=True, user=nobody, make=make, out="out.png", status=0,
                err="", check=check)


def read_only_case(owner):
    # Mode 0444 in a directory that anyone may write: only the mode stands in the way.
    def make(d):
        os.chmod(d, 0o777)
        write(os.path.join(d, "out.png"), "old", 0o444)
        if owner is not None:
            os.chown(os.path.join(d, "out.png"), owner, owner)

    return make


def check_read_only_replaced(d):
    mode = stat.S_IMODE(os.stat(os.path.join(d, "out.png")).st_mode)
    problems = [] if read(os.path.join(d, "out.png")) == png else ["not replaced"]
    return problems + ([] if mode == 0o444 else [f"mode {mode:o}, want 444"])


def hard_link_case(d):
    write(os.path.join(d, "out.png"), "old", 0o640)
    os.link(os.path.join(d, "out.png"), os.path.join(d, "other.png"))


def check_hard_link(d):
    out, other = os.path.join(d, "out.png"), os.path.join(d, "other.png")
    problems = [] if read(out) == png and read(other) == png else [
        "a name does not see the PNG"]
    if not os.path.samefile(out, other) or os.stat(out).st_nlink != 2:
        problems.append("the names are no longer links of one file")
    if stat.S_IMODE(os.stat(out).st_mode) != 0o640:
        problems.append("the file lost its mode")
    return problems + ([] if entries(d) == ["other.png", "out.png"] else [f"files: {entries(d)}"])


cases = [
    dict(name="a relative link in another directory than the working one",
         make=relative_link_case, out="sub/link", status=0, err="", check=check_relative_link),
    dict(name="set-user-ID, set-group-ID and sticky bits",
         make=lambda d: write(os.path.join(d, "out.png"), "old", special_mode), out="out.png",
         status=0, err="", check=check_special_mode),
    own_special_case(1),
    own_special_case(2),
    dict(name="a file of mode 0444 that its owner may not write", make=read_only_case(
        nobody if root else None), user=nobody if root else None, out="out.png", status=1,
         err="fonttab-sheet: out.png: Permission denied\n", check=check_untouched("out.png")),
    dict(name="a file of mode 0444, which root may write as with >", root=True,
         make=read_only_case(None), out="out.png", status=0, err="",
         check=check_read_only_replaced),
    dict(name="a new file in a directory that the user may not write",
         make=lambda d: os.mkdir(os.path.join(d, "locked"), 0o555), out="locked/new.png",
         user=nobody if root else None, status=1,
         err="fonttab-sheet: locked/new.png: Permission denied\n",
         check=lambda d: [] if entries(os.path.join(d, "locked")) == [] else ["a file made"]),
    dict(name="a file of two hard links", make=hard_link_case, out="out.png", status=0, err="",
         check=check_hard_link),
    dict(name="a link to a file in another directory", make=links_case, out="link", status=0,
         err="", check=check_links),
    dict(name="a chain of links that ends at no file", make=dangling_case, out="link", status=0,
         err="", check=check_dangling),
    dict(name="a loop of links", make=loop_case, out="a", status=1,
         err="fonttab-sheet: a: Too many levels of symbolic links\n",
         check=lambda d: [] if entries(d) == ["a", "b"] else [f"files: {entries(d)}"]),
    device_case("a null device", (1, 3), 0, ""),
    device_case("a full device", (1, 7), 1, "fonttab-sheet: dev: No space left on device\n"),
    dict(name="a link to standard output, a pipe", make=stdout_case, out="stdout", status=0,
         err="", stdout=png, check=lambda d: [] if entries(d) == ["stdout"] else ["files left"]),
    dict(name="a mode other than the umask gives", make=mode_case, out="out.png", status=0,
         err="", check=check_mode),
    dict(name="a file of another owner", root=True, make=owner_case, out="out.png", status=0,
         err="", check=check_owner),
    dict(name="a file that its new owner cannot keep", root=True, user=nobody,
         make=foreign_case, out="out.png", status=0, err="", check=check_foreign),
    dict(name="a file that the user may write in a directory where no file can be made, "
              "written in place", make=locked_case, out="locked/out.png",
         user=nobody if root else None, status=0, err="", check=check_in_place),
    dict(name="a new file of 250 bytes' name", make=lambda d: None, out=long_name, status=0,
         err="", check=check_only(long_name)),
    dict(name="an existing file of 250 bytes' name",
         make=lambda d: write(os.path.join(d, long_name), "old"), out=long_name, status=0,
         err="", check=check_only(long_name)),
    dict(name="a file size limit", make=lambda d: write(os.path.join(d, "out.png"), "old"),
         out="out.png", size_limit=len(png) // 2, status=1,
         err="fonttab-sheet: out.png: File too large\n", check=check_untouched("out.png")),
]


def run_case(case, d):
    # The scratch directory and the description are open to nobody for the cases run as nobody.
    os.chmod(d, 0o755)
    case["make"](d)
    cwd = os.getcwd()
    os.chdir(d)
    try:
        status, out, err = finish(run(case["out"], user=case.get("user"),
                                      size_limit=case.get("size_limit")))
    finally:
        os.chdir(cwd)
    name = case["name"]
    expect(name, status == case["status"], f"status {status}, want {case['status']}")
    expect(name, err == case["err"].format(d=d), f"stderr {err!r}, want {case['err']!r}")
    expect(name, out == case.get("stdout", b""), "standard output differs")
    try:
        problems = case["check"](d)
    except OSError as e:  # a file that should be there, or be a link, is not
        problems = [str(e)]
    for problem in problems:
        failures.append(f"{name}: {problem}")


class FullFileSystem:
    """A file system of 64 KiB mounted at d/fs, filled to its last byte after make(fs) has
    put its files there; None where it cannot be mounted (not root, or not allowed)."""

    def __init__(self, d):
        self.path = os.path.join(d, "fs")
        os.mkdir(self.path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.path],
                                 capture_output=True) if root else None
        self.mounted = mounted is not None and mounted.returncode == 0

    def fill(self):
        with open(os.path.join(self.path, "filler"), "wb", buffering=0) as f:
            try:
                while True:
                    f.write(b"x" * 4096)
            except OSError:
                pass
        for size in (1024, 256, 1):
            try:
                with open(os.path.join(self.path, "filler"), "ab", buffering=0) as f:
                    while True:
                        f.write(b"x" * size)
            except OSError:
                pass

    def free(self, pages):
        """Gives pages of 4 KiB back from the filler, which holds the last one in part."""
        filler = os.path.join(self.path, "filler")
        os.truncate(filler, os.path.getsize(filler) - pages * 4096)

    def unmount(self):
        if self.mounted:
            subprocess.run(["umount", self.path], check=True)


def full_file_system():
    """-o on a full file system says why, and leaves the old file, alone or with a second
    hard link, and no temporary file; also where the new file fits but a copy of it into
    the file of two links would not, which fails before the old content changes."""
    for name, links, free in (("a file", ["out.png"], 0),
                              ("a file of two hard links", ["out.png", "link.png"], 0),
                              ("room for the new file alone", ["out.png", "link.png"], 2)):
        case = f"a full file system, {name}"
        with tempfile.TemporaryDirectory() as d:
            fs = FullFileSystem(d)
            if not fs.mounted:
                print(f"left out, cannot mount a small file system: {case}")
                return
            try:
                write(os.path.join(fs.path, "out.png"), "old")
                for link in links[1:]:
                    os.link(os.path.join(fs.path, "out.png"), os.path.join(fs.path, link))
                fs.fill()
                fs.free(free)
                # A sheet of two pages; the old file holds one, so its copy needs one more.
                source = None if free == 0 else sample_font
                status, _, err = finish(subprocess.Popen(
                    [sheet, "--scale", "16", "-o", os.path.join(fs.path, "out.png"),
                     source or description], stdout=subprocess.PIPE, stderr=subprocess.PIPE))
                expect(case, status == 1, f"status {status}")
                want = f"fonttab-sheet: {fs.path}/out.png: No space left on device\n"
                expect(case, err == want, f"stderr {err!r}, want {want!r}")
                for link in links:
                    expect(case, read(os.path.join(fs.path, link)) == b"old", f"{link} changed")
                expect(case, entries(fs.path) == sorted(links + ["filler"]),
                       f"files: {entries(fs.path)}")
            finally:
                fs.unmount()


def flipping_target():
    """A path that an other process keeps turning from a link into a file and back: every
    run writes one or the other, and none fails for the race."""
    case = "a path that flips between a link and a file"
    with tempfile.TemporaryDirectory() as d:
        path, real = os.path.join(d, "out.png"), os.path.join(d, "real.png")
        write(real, "old")
        stop = threading.Event()

        def flip():
            n = 0
            while not stop.is_set():
                n += 1
                spare = os.path.join(d, f"spare{n % 2}")
                if n % 2:
                    os.symlink("real.png", spare)
                else:
                    write(spare, "file")
                os.replace(spare, path)

        flipper = threading.Thread(target=flip, daemon=True)
        flipper.start()
        try:
            errors = []
            for _ in range(300):
                status, _, err = finish(run(path))
                if status != 0:
                    errors.append(err)
        finally:
            stop.set()
            flipper.join(timeout=10)
        expect(case, not errors, f"{len(errors)} of 300 runs failed, the first with {errors[:1]}")


def fifo():
    """A FIFO with a reader: the PNG arrives through it whole, and the FIFO stays."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "fifo")
        os.mkfifo(path)
        got = []
        reader = threading.Thread(target=lambda: got.append(read(path)), daemon=True)
        reader.start()
        status, _, err = finish(run(path))
        reader.join(timeout=10)
        expect("a FIFO", status == 0 and err == "", f"status {status}, {err!r}")
        expect("a FIFO", got == [png], "the reader did not get the PNG")
        expect("a FIFO", stat.S_ISFIFO(os.lstat(path).st_mode) and entries(d) == ["fifo"],
               f"files: {entries(d)}")


def terminal():
    """A terminal is refused and gets nothing."""
    master, slave = pty.openpty()
    try:
        name = os.ttyname(slave)
        status, _, err = finish(run(name))
        os.set_blocking(master, False)
        try:
            written = os.read(master, 100)
        except BlockingIOError:
            written = b""
        expect("a terminal", status == 1, f"status {status}")
        expect("a terminal",
               err == f"fonttab-sheet: {name}: is a terminal, where the file is not written\n",
               f"stderr {err!r}")
        expect("a terminal", written == b"", f"the terminal got {written[:20]!r}")
    finally:
        os.close(master)
        os.close(slave)


def big_description(path):
    """A description whose sheet at scale 32 takes a while to write."""
    height = 60
    lines = [str(height)]
    for code in range(0x21, 0x7f):
        lines.append(chr(code))
        lines += ["".join("#." [(code * row >> column) & 1] for column in range(7))
                  for row in range(height)]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def signals():
    """A signal while the temporary file is being written removes it and ends the run as
    the signal does by default; the file at the path stays as it was. The run is stopped
    once the temporary file shows, so that the signal comes while it exists."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        case = f"{signal.Signals(number).name} while writing"
        with tempfile.TemporaryDirectory() as d:
            source = os.path.join(d, "big.txt")
            big_description(source)
            out = os.path.join(d, "out.png")
            write(out, "old")
            for attempt in range(20):
                process = subprocess.Popen([sheet, "--scale", "32", "-o", out, source],
                                           stderr=subprocess.PIPE)
                caught = False
                while process.poll() is None and not caught:
                    if len(os.listdir(d)) > 2:
                        process.send_signal(signal.SIGSTOP)
                        caught = len(os.listdir(d)) > 2  # still there, stopped before the rename
                        if not caught:
                            process.send_signal(signal.SIGCONT)
                if caught:
                    process.send_signal(number)
                    process.send_signal(signal.SIGCONT)
                status, _, err = finish(process)
                if caught:
                    expect(case, status == -number, f"status {status}, {err!r}")
                    expect(case, entries(d) == ["big.txt", "out.png"], f"files: {entries(d)}")
                    expect(case, read(out) == b"old", "the file at the path changed")
                    break
                write(out, "old")
            else:
                failures.append(f"{case}: the temporary file never showed in 20 runs")


for case in cases:
    if case.get("root") and not root:
        print(f"left out, needs root: {case['name']}")
        continue
    with tempfile.TemporaryDirectory() as d:
        run_case(case, d)
full_file_system()
flipping_target()
fifo()
terminal()
signals()

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
