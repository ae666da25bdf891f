"""fonttab-edit when memory runs out while it answers: its address space is capped, by
prlimit from outside, a little above what it holds, for a render and a save of the largest
font, a cap a row from 1 to 15 MiB above. Each request answers, 200 or 500 with the error
("out of memory"), a save writes the whole file or leaves it as it was (a 500 may come after
the file is whole, when the answer itself runs out), and once the cap is lifted the editor
goes on serving; at least one cap makes a request fail. It stops with status 0 and says
nothing on standard error.
Usage: memory_check.py FONTTAB_EDIT SAMPLE_FONT"""
import os
import resource
import shutil
import sys
import tempfile

from editor import Editor, check, report

UNLIMITED = (resource.RLIM_INFINITY, resource.RLIM_INFINITY)


def largest_font(flip):
    codes = [c for c in range(1, 128) if c not in (10, 13)]
    return {"height": 255, "glyphs": [{"code": c, "rows": [c ^ flip] * 255} for c in codes]}


def address_space(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(l.split()[1]) << 10 for l in f if l.startswith("VmSize:"))


def main():
    program, sample = map(os.path.abspath, sys.argv[1:])
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "font.txt")
        shutil.copy(sample, path)
        fonts = [largest_font(0), largest_font(1)]
        failed = 0
        # What a save of each font writes, without a cap, by an editor of its own: the
        # memory that its saves take stays in its heap.
        saved = []
        with Editor(program, path) as editor:
            for font in fonts:
                editor.json("POST", "/api/save", {"font": font, "overwrite": True})
                with open(path, "rb") as f:
                    saved.append(f.read())
            editor.stop()
        shutil.copy(sample, path)
        with Editor(program, path) as editor:
            pid = editor.process.pid
            # From 1 MiB: with none, the library cannot even take the connection.
            for margin in range(1, 16):
                font, want = fonts[margin % 2], saved[margin % 2]
                with open(path, "rb") as f:
                    before = f.read()
                resource.prlimit(pid, resource.RLIMIT_AS,
                                 (address_space(pid) + (margin << 20), resource.RLIM_INFINITY))
                try:
                    for route, body in (("/api/render", {"font": font}),
                                        ("/api/save", {"font": font, "overwrite": True})):
                        try:
                            status, answer = editor.json("POST", route, body)
                        except OSError as e:
                            status, answer = repr(e), {}
                        failed += status == 500
                        check(status == 200 or (status == 500 and "error" in answer),
                              f"{route} at {margin} MiB above: {status} {str(answer)[:80]}")
                        if route == "/api/save":
                            # A failure after the file is written leaves it whole.
                            with open(path, "rb") as f:
                                after = f.read()
                            check(after == want or (status != 200 and after == before),
                                  f"a save at {margin} MiB above answered {status}, and the file "
                                  f"holds {len(after)} bytes")
                finally:
                    resource.prlimit(pid, resource.RLIMIT_AS, UNLIMITED)
                status, _ = editor.load()
                check(status == 200, f"a load after the cap of {margin} MiB above: {status}")
            status, stderr = editor.stop()
            check((status, stderr) == (0, ""), f"the stop: {status} {stderr!r}")
        check(failed > 0, "no cap made a request fail: the test shows nothing")
    report()


if __name__ == "__main__":
    main()
