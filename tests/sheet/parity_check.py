#!/usr/bin/env python3
"""Checks that fonttab-sheet accepts and rejects exactly the descriptions that fonttab does.

Every file below the end-to-end fixtures, a directory, a missing path and the generated
inputs of the end-to-end cases go through fonttab and through fonttab-sheet, to standard
output, with -o and from standard input. Where fonttab fails, fonttab-sheet must fail with
the same status and standard error (its open and read errors after its own name) and write
nothing: no byte on standard output, no file with -o. Where fonttab succeeds,
fonttab-sheet must write a PNG.

Usage: parity_check.py FONTTAB FONTTAB_SHEET FIXTURES_DIR
"""
import os
import subprocess
import sys
import tempfile

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
# A piece of each kind of fonttab's messages for a description it rejects.
REJECTIONS = ("wrong length", "beyond the table", "out of order", "gives a height of 0",
              "Is a directory", "No such file")


def run(command, stdin=None, cwd=None):
    r = subprocess.run(command, stdin=stdin, cwd=cwd, capture_output=True)
    return r.returncode, r.stdout, r.stderr


def generated_inputs(fixtures, scratch):
    """The descriptions that end-to-end cases make on the fly, written into scratch."""
    made = []
    for kind in ("straddle", "pieces", "nul-cr", "no-lf"):
        path = os.path.join(scratch, f"boundary-{kind}.txt")
        with open(path, "wb") as f:
            subprocess.run([sys.executable, os.path.join(fixtures, "boundary.py"), kind],
                           stdout=f, check=True)
        made.append(path)
    # Every code of 255 rows, then a malformed line: the largest line numbers.
    path = os.path.join(scratch, "largest.txt")
    with open(path, "w", encoding="latin-1", newline="\n") as f:
        f.write("255\n")
        for c in range(1, 128):
            if c not in (10, 13):
                f.write(chr(c) + "\n" + "#######\n" * 255)
        f.write("AB\n")
    made.append(path)
    return made


def main():
    fonttab, sheet, fixtures = sys.argv[1:4]
    fixtures = os.path.abspath(fixtures)
    failures = []
    kinds = set()
    rejected = accepted = 0
    with tempfile.TemporaryDirectory() as scratch:
        inputs = []
        for root, dirs, files in os.walk(fixtures):
            dirs.sort()
            inputs += [os.path.relpath(os.path.join(root, n), fixtures) for n in sorted(files)]
            inputs += [os.path.relpath(os.path.join(root, n), fixtures) for n in dirs]
        inputs += ["missing.txt"] + generated_inputs(fixtures, scratch)

        for path in inputs:
            status, out, err = run([fonttab, path], cwd=fixtures)
            outdir = tempfile.mkdtemp(dir=scratch)
            target = os.path.join(outdir, "sheet.png")
            runs = {
                "stdout": run([sheet, path], cwd=fixtures),
                "-o": run([sheet, "-o", target, path], cwd=fixtures),
            }
            full = os.path.join(fixtures, path)
            if os.path.exists(full):
                fd = os.open(full, os.O_RDONLY)
                try:
                    runs["stdin"] = run([sheet, "-"], stdin=fd, cwd=fixtures)
                finally:
                    os.close(fd)
            for how, (s_status, s_out, s_err) in runs.items():
                # fonttab's open and read errors name the path, the sheet's begin with its
                # name and say "standard input" when it reads that.
                want_err = err
                if err.startswith(path.encode() + b": "):
                    name = b"standard input" if how == "stdin" else path.encode()
                    want_err = b"fonttab-sheet: " + name + err[len(path):]
                problems = []
                if s_status != status:
                    problems.append(f"status {s_status}, fonttab's {status}")
                if s_err != want_err:
                    problems.append(f"stderr {s_err!r}, fonttab's {want_err!r}")
                written = sorted(os.listdir(outdir)) if how == "-o" else []
                if status != 0:
                    if s_out:
                        problems.append(f"{len(s_out)} bytes on stdout")
                    if written:
                        problems.append(f"left {written}")
                elif how == "-o":
                    if written != ["sheet.png"]:
                        problems.append(f"wrote {written}")
                    else:
                        with open(target, "rb") as f:
                            if f.read(8) != PNG_SIGNATURE:
                                problems.append("no PNG in the file")
                elif not s_out.startswith(PNG_SIGNATURE):
                    problems.append("no PNG on stdout")
                if problems:
                    failures.append(f"{path} ({how}): " + "; ".join(problems))
            if status == 0:
                accepted += 1
            else:
                rejected += 1
                kinds.update(k for k in REJECTIONS if k.encode() in err)

    # The fixtures must still hold every kind of rejection, or the check would shrink unseen.
    for kind in REJECTIONS:
        if kind not in kinds:
            failures.append(f"no input that fonttab rejects with '{kind}'")
    for f in failures:
        print(f)
    print(f"{accepted} accepted and {rejected} rejected inputs, {len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
