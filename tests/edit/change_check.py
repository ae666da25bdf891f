"""A save against a file that another program changes while the save writes: the writer of
change_on_fsync.so changes the file after the save has written its new file and before
that is put in place, each way a row (a line added, the file replaced by one of the same
bytes, removed, or made where there was none). The save is refused with 409 and the
writer's file is left as it is; the page's next save, after it loads the file again, writes.
Usage: change_check.py FONTTAB_EDIT CHANGE_ON_FSYNC_SO SAMPLE_FONT"""
import os
import shutil
import sys
import tempfile

from editor import Editor, check, report

FONT = {"height": 1, "glyphs": [{"code": 65, "rows": [1]}]}


def run_case(program, shim, sample, scratch, how):
    path = os.path.join(scratch, f"{how}.txt")
    if how != "create":
        shutil.copy(sample, path)
    env = dict(os.environ, LD_PRELOAD=shim, FONTTAB_CHANGE_PATH=path, FONTTAB_CHANGE_HOW=how)
    # The sanitizers' runtime would otherwise insist on coming first.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    with Editor(program, path, env=env) as editor:
        status, loaded = editor.load()
        status, answer = editor.save(FONT, loaded["revision"])
        after = open(path, "rb").read() if os.path.exists(path) else None
        writer = {"append": None, "replace": None, "remove": None,
                  "create": b"1\nB\n#......\n"}[how]
        if how in ("append", "replace"):
            with open(sample, "rb") as f:
                writer = f.read() + (b"B\n" if how == "append" else b"")
        check(status == 409 and "has changed" in answer.get("error", ""),
              f"{how}: the save answered {status} {answer.get('error')}")
        check(after == writer, f"{how}: the writer's file is not left as it made it: {after!r:.60}")
        check(sorted(os.listdir(scratch)) == sorted(n for n in [f"{how}.txt"] if writer is not None),
              f"{how}: files {os.listdir(scratch)}")
        status, loaded = editor.load()
        status, answer = editor.save(FONT, loaded["revision"])
        check(status == 200 and open(path, "rb").read() == b"1\nA\n#......\n",
              f"{how}: the save after a load: {status} {answer.get('error')}")
        status, stderr = editor.stop()
        check((status, stderr) == (0, ""), f"{how}: the stop: {status} {stderr!r}")


def main():
    program, shim, sample = map(os.path.abspath, sys.argv[1:])
    for how in ("append", "replace", "remove", "create"):
        with tempfile.TemporaryDirectory() as scratch:
            run_case(program, shim, sample, scratch, how)
    report()


if __name__ == "__main__":
    main()
