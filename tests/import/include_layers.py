#!/usr/bin/env python3
"""Checks that the includes of src/import run one way: no module (a .h with its .cpp)
includes the header of one that includes it, directly or through others.

Usage: include_layers.py SOURCE_DIR

Each cycle found is printed as the chain of modules that closes it; the reading of a font
(font_reading) must sit below size choice (size_choice) and the import (font_import).
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"(?:import/)?([^"/]+)\.h"', re.M)


def main():
    folder = os.path.join(sys.argv[1], "src", "import")
    modules = {os.path.splitext(f)[0] for f in os.listdir(folder) if f.endswith((".h", ".cpp"))}
    uses = {m: set() for m in modules}
    for f in os.listdir(folder):
        module, ext = os.path.splitext(f)
        if ext in (".h", ".cpp"):
            with open(os.path.join(folder, f), encoding="utf-8") as text:
                uses[module] |= {m for m in INCLUDE.findall(text.read()) if m in modules and m != module}
    failures = []
    state = {}

    def visit(m, chain):
        state[m] = "open"
        for n in sorted(uses[m]):
            if state.get(n) == "open":
                failures.append(" -> ".join(chain[chain.index(n):] + [n]))
            elif n not in state:
                visit(n, chain + [n])
        state[m] = "done"

    for m in sorted(modules):
        if m not in state:
            visit(m, [m])
    # The layers that the cut between reading and choosing a size asks for.
    below = {"font_reading": {"size_choice", "font_import"}, "size_choice": {"font_import"}}
    for module, above in below.items():
        reached, todo = set(), [module]
        while todo:
            for n in uses.get(todo.pop(), ()):
                if n not in reached:
                    reached.add(n)
                    todo.append(n)
        for a in sorted(above & reached):
            failures.append(f"{module} reaches {a}, which sits above it")
    for f in failures:
        print("FAIL:", f)
    print(f"{len(modules) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
