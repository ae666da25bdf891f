"""Each companion when memory runs out: fail_new.so makes every allocation from the Nth on
fail, for each N from the first until the run no longer meets one. Each run either does its
work whole (status 0, the output as without the limit) or says "PROGRAM: out of memory" and
nothing else, with status 1 and no output file; none ends by a signal. fonttab-edit is run
until it has printed its address, and then stopped.
Usage: out_of_memory_check.py FAIL_NEW_SO FONTTAB_IMPORT FONTTAB_SHEET FONTTAB_EDIT SAMPLE_FONT
                              BDF_FONT"""
import os
import signal
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(command, shim, at, timeout=10):
    env = dict(os.environ, LD_PRELOAD=shim, FONTTAB_FAIL_NEW_AT=str(at))
    if os.path.basename(command[0]) == "fonttab-edit":
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=env)
        line = process.stdout.readline()
        if line:
            process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=timeout)
        return process.returncode, line + out, err
    run = subprocess.run(command, capture_output=True, env=env, timeout=timeout)
    return run.returncode, run.stdout, run.stderr


def sweep(name, command, shim, output, scratch):
    """Runs command with each N until it succeeds; output is the -o file, or None."""
    program = os.path.basename(command[0])
    whole = None if program == "fonttab-edit" else subprocess.run(command, capture_output=True).stdout
    if output:
        with open(output, "rb") as f:
            whole = f.read()
        os.remove(output)
    said = 0
    for at in range(5000):
        status, out, err = run(command, shim, at)
        made = output is not None and os.path.exists(output)
        if status == 1:
            said += 1
            check((out, err, made) == (b"" if program != "fonttab-edit" else out,
                                       f"{program}: out of memory\n".encode(), False),
                  f"{name}, allocation {at}: {out[:60]!r} {err[:200]!r}, a file made: {made}")
            continue
        got = out if not output or status != 0 else open(output, "rb").read()
        if program == "fonttab-edit":
            got, whole = out.startswith(b"http://127.0.0.1:"), True
        check(status == 0 and got == whole and err == b"",
              f"{name}, allocation {at}: status {status}, {err[:200]!r}")
        break
    else:
        check(False, f"{name}: fails at every allocation up to 5000")
    check(said > 0, f"{name}: no allocation failed, the sweep shows nothing")
    if output and os.path.exists(output):
        os.remove(output)
    print(f"{name}: out of memory at the first {said} allocations")


def main():
    shim, importer, sheet, editor, sample, bdf = map(os.path.abspath, sys.argv[1:])
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "out.png")
        txt = os.path.join(scratch, "out.txt")
        font = os.path.join(scratch, "font.txt")
        with open(sample, "rb") as f, open(font, "wb") as g:
            g.write(f.read())
        sweep("fonttab-sheet -o", [sheet, "--text", "Hi", "-o", png, sample], shim, png, scratch)
        sweep("fonttab-sheet to standard output", [sheet, sample], shim, None, scratch)
        sweep("fonttab-import -o", [importer, "-o", txt, bdf], shim, txt, scratch)
        sweep("fonttab-edit's start", [editor, font], shim, None, scratch)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
