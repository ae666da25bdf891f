"""Writes the benchmark's font descriptions into a directory: big.txt, height 8 and the
sample font's glyphs repeated to 64 MiB, and small.txt, as many of its glyphs as fit 1 KiB."""
import sys

font, out = sys.argv[1], sys.argv[2]
with open(font, encoding="ascii") as f:
    lines = f.read().split("\n")
height = int(lines[0])
blocks = ["\n".join(lines[i : i + height + 1]) + "\n" for i in range(1, len(lines) - height, height + 1)]


def write(name, limit):
    size = len(lines[0]) + 1
    with open(f"{out}/{name}", "w", encoding="ascii") as f:
        f.write(lines[0] + "\n")
        while True:
            for block in blocks:
                if size + len(block) > limit:
                    return
                f.write(block)
                size += len(block)


write("big.txt", 64 * 1024 * 1024)
write("small.txt", 1024)
