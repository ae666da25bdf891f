#!/usr/bin/env python3
"""Imports every installed X11 PCF font directly and as the BDF that pcf2bdf makes of it.

Usage: pcf_parity.py FONTTAB_IMPORT [DIR...]

For each .pcf.gz in the X11 font directories (default: misc and 75dpi, the fonts of the
Debian packages xfonts-base and xfonts-75dpi, and of any other package installed there),
fonttab-import runs on the PCF and on pcf2bdf's BDF of it, with and without --clip. Both
must give the same status, the same description byte for byte and the same messages, the
font's path aside. The BDF is saved under the PCF's own file name, which the height line
names with the size and notices that the properties of either give. Without pcf2bdf or the
fonts the test is skipped, or fails under CI=true.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

DIRS = ["/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi"]
SKIP = 77


def compare(importer, work, pcf):
    """The differences between the direct import of pcf and that of its BDF."""
    folder = os.path.join(work, os.path.basename(os.path.dirname(pcf)))
    os.makedirs(folder, exist_ok=True)
    bdf = os.path.join(folder, os.path.basename(pcf))
    subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
    found = []
    for options in ([], ["--clip"]):
        direct = subprocess.run([importer, *options, pcf], capture_output=True)
        via = subprocess.run([importer, *options, bdf], capture_output=True)
        label = " ".join([*options, pcf])
        if direct.returncode != via.returncode:
            found.append(f"{label}: status {direct.returncode}, through pcf2bdf {via.returncode}")
        if direct.stdout != via.stdout:
            found.append(f"{label}: the description differs from the one through pcf2bdf")
        if direct.stderr.replace(pcf.encode(), b"FONT") != via.stderr.replace(bdf.encode(), b"FONT"):
            found.append(f"{label}: messages {direct.stderr[:300]!r}, through pcf2bdf {via.stderr[:300]!r}")
    os.remove(bdf)
    return found, direct.returncode == 0


def main():
    importer, dirs = sys.argv[1], sys.argv[2:] or DIRS
    fonts = sorted(os.path.join(d, n) for d in dirs if os.path.isdir(d)
                   for n in os.listdir(d) if n.endswith(".pcf.gz"))
    missing = [p for p in ("pcf2bdf",) if shutil.which(p) is None]
    missing += [d for d in dirs if not any(f.startswith(d + "/") for f in fonts)]
    if missing:
        print(f"missing: {', '.join(missing)} (Debian packages pcf2bdf, xfonts-base, xfonts-75dpi)")
        sys.exit(1 if os.environ.get("CI") == "true" else SKIP)
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            results = list(pool.map(lambda f: compare(importer, work, f), fonts))
    failures = [line for found, _ in results for line in found]
    imported = sum(ok for _, ok in results)
    print(f"{len(fonts)} PCF fonts, {imported} of them imported with --clip, each the same "
          f"as through pcf2bdf" if not failures else "\n".join(failures))
    sys.exit(1 if failures else 0)


main()
