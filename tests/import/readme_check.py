#!/usr/bin/env python3
"""Runs a section of the README and compares what it shows.

Usage: readme_check.py README BUILD_DIR SOURCE_DIR [SECTION...]

SECTION is "Start from an existing font" unless given; several run one after the other in
the same directory. In a scratch directory where build,
examples and fonts stand for the build and the source's examples and fonts, as in a
checkout built by the README's command, the section's sh blocks and the
commands of its transcripts (lines beginning with "$ ") run in the order of the text, and
each c block that opens with "/* NAME: " is written to the file NAME there. Each
transcript command's output, standard error included, must be the lines that follow it.
Where the section reads installed fonts, without them the check is skipped, or fails
under CI=true.
"""
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77


def blocks(readme, title):
    """The (kind, lines) of each fenced block in the section, in order."""
    section = readme.split(f"## {title}\n", 1)[1].split("\n## ", 1)[0]
    return [(kind, body.split("\n")[:-1])
            for kind, body in re.findall(r"^```(\w*)\n(.*?)^```$", section, re.M | re.S)]


def main():
    readme, build, source = sys.argv[1:4]
    titles = sys.argv[4:] or ["Start from an existing font"]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found = [block for title in titles for block in blocks(text, title)]
    fonts = sorted({path for _, lines in found for line in lines
                    for path in re.findall(r"/usr/share/[^\s:]+", line)})
    missing = [path for path in fonts if not os.path.exists(path)]
    if missing:
        print(f"missing: {', '.join(missing)}")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    failures, ran = [], 0
    with tempfile.TemporaryDirectory() as work:
        os.symlink(os.path.abspath(build), os.path.join(work, "build"))
        for tree in ("examples", "fonts"):
            os.symlink(os.path.join(os.path.abspath(source), tree), os.path.join(work, tree))
        for kind, lines in found:
            named = re.match(r"/\* ([\w.-]+): ", lines[0]) if kind == "c" and lines else None
            if named:
                with open(os.path.join(work, named[1]), "w", encoding="utf-8") as f:
                    f.write("\n".join(lines) + "\n")
                continue
            if kind == "sh":
                run = subprocess.run(["sh", "-ec", "\n".join(lines)], cwd=work, capture_output=True, text=True)
                ran += 1
                if run.returncode != 0:
                    failures.append(f"the block {lines[0]!r}... fails: {run.stderr}")
                continue
            starts = [i for i, line in enumerate(lines) if line.startswith("$ ")]
            for n, start in enumerate(starts):
                want = lines[start + 1 : starts[n + 1] if n + 1 < len(starts) else len(lines)]
                run = subprocess.run(["sh", "-c", "{ " + lines[start][2:] + "\n} 2>&1"], cwd=work,
                                     capture_output=True, text=True)
                ran += 1
                got = run.stdout.split("\n")
                if got[-1] == "":
                    got.pop()
                if got != want:
                    failures.append(f"{lines[start]} shows:\n" + "\n".join(got) + "\nthe README:\n" + "\n".join(want))
    if ran < 5:
        failures.append(f"only {ran} commands found in the section")
    print("\n".join(failures) or f"{ran} commands of the README ran and showed what it shows")
    sys.exit(1 if failures else 0)


main()
