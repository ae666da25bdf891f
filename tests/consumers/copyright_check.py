#!/usr/bin/env python3
"""Reads the copyright file that the Debian package installed with Debian's own parser of
the machine-readable format, strictly, and checks what it says: the code and documents under
Expat (the MIT licence) with its full text, the same as the tree's LICENSE, and the drawn
fonts under CC0 1.0, with a pointer to a licence text that this system has. The tree's
fonts/LICENSE must hold CC0's legal code as Debian ships it.

Usage: copyright_check.py COPYRIGHT SOURCE_DIR
Without python3-debian the test skips (status 77), or fails under CI=true.
"""
import os
import re
import sys

try:
    from debian import copyright as dep5
except ImportError:
    print("python3-debian not found")
    sys.exit(1 if os.environ.get("CI") == "true" else 77)


def words(text):
    return " ".join(text.split())


def main():
    path, source = sys.argv[1:3]
    failures = []
    with open(path, encoding="utf-8") as f:
        try:
            parsed = dep5.Copyright(f, strict=True)
        except (dep5.NotMachineReadableError, dep5.MachineReadableFormatError) as error:
            print(f"copyright: {path} is not in the machine-readable format: {error}")
            return 1

    # Which licence each kind of file is under, as a reader of the format finds it.
    expected = {"src/driver.cpp": "Expat", "README.md": "Expat", "doc/fonttab.1.in": "Expat",
                "tests/e2e/fixtures/5x7.txt": "Expat", "fonts/basic-8.txt": "CC0-1.0"}
    for file, licence in expected.items():
        paragraph = parsed.find_files_paragraph(file)
        found = paragraph.license.synopsis if paragraph else None
        if found != licence:
            failures.append(f"{file} is under {found}, not {licence}")
        elif "The fonttab developers" not in paragraph.copyright:
            failures.append(f"{file}: the copyright is {paragraph.copyright!r}")

    texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
    # The MIT licence in full, as LICENSE has it after its title and copyright line.
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        mit = f.read()
    permission = mit[mit.index("Permission is hereby granted"):]
    if not re.match(r"MIT License\n\nCopyright \(c\) 2026 The fonttab developers\n\n", mit):
        failures.append("LICENSE does not open with the MIT licence's title and copyright")
    if words(texts.get("Expat", "")) != words(permission):
        failures.append("the Expat paragraph is not LICENSE's text in full")

    # CC0: the summary, and a pointer to the full text where Debian keeps it.
    cc0 = texts.get("CC0-1.0", "")
    pointers = re.findall(r"/usr/share/common-licenses/[\w.-]*\w", cc0)
    if pointers != ["/usr/share/common-licenses/CC0-1.0"]:
        failures.append(f"the CC0-1.0 paragraph points to {pointers}")
    elif not os.path.isfile(pointers[0]):
        failures.append(f"{pointers[0]} is not on this system")
    elif "public domain" not in words(cc0):
        failures.append("the CC0-1.0 paragraph does not dedicate the fonts to the public domain")
    else:
        with open(pointers[0], encoding="utf-8") as f:
            legal_code = f.read()
        with open(os.path.join(source, "fonts", "LICENSE"), encoding="utf-8") as f:
            fonts = f.read()
        if legal_code not in fonts:
            failures.append("fonts/LICENSE does not hold CC0 1.0's legal code as Debian ships it")

    for failure in failures:
        print(f"copyright: {failure}")
    return 1 if failures else 0


sys.exit(main())
