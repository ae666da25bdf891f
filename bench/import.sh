#!/usr/bin/env bash
# Times fonttab-import on two installed fonts, Unifont's PCF (xfonts-unifont) and DejaVu Sans
# Mono at 16 pixels per em (fonts-dejavu-core), against wc -w of the same file, measures its
# peak memory, and prints a Markdown table with the targets: at most 3 times wc -w, and a
# peak of at most twice the file plus 8 MiB. Then it times the import of one PNG glyph sheet,
# fonttab-sheet's 16 by 8 cells of Unifont's description at scale 4, against decoding the
# same PNG with libpng alone (bench/png_decode.c, built here with cc): at most 1.5 times.
# Usage: bench/import.sh [FONTTAB_IMPORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
importer=$(realpath "${1:-$here/../build/fonttab-import}")
for tool in hyperfine /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "bench: needs $tool (apt-get install hyperfine time)" >&2; exit 1; }
done
unifont=/usr/share/fonts/X11/misc/unifont.pcf.gz
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
for font in "$unifont" "$dejavu"; do
    [ -e "$font" ] || { echo "bench: needs $font (apt-get install xfonts-unifont fonts-dejavu-core)" >&2; exit 1; }
done
# wc counts bytes, not characters, in the C locale: the faster of its two ways.
export LC_ALL=C

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both fonts have glyphs wider than the cell, which --clip drops.
names=(unifont dejavu-16)
fonts=("$unifont" "$dejavu")
options=("--clip" "--clip --size 16")
for i in 0 1; do
    # shellcheck disable=SC2086
    "$importer" ${options[$i]} "${fonts[$i]}" > /dev/null 2>&1 || { echo "bench: the import of ${fonts[$i]} fails" >&2; exit 1; }
    # The two alternate in eight rounds, so that a machine whose speed drifts slows them alike.
    for round in 1 2 3 4 5 6 7 8; do
        hyperfine -N --style none --warmup 3 --runs 10 --export-json "$work/${names[$i]}-$round.json" \
            -n import "$importer ${options[$i]} ${fonts[$i]}" -n wc "wc -w ${fonts[$i]}" >/dev/null 2>&1
    done
    # The median of nine readings of the peak.
    for _ in 1 2 3 4 5 6 7 8 9; do
        # shellcheck disable=SC2086
        /usr/bin/time -v "$importer" ${options[$i]} "${fonts[$i]}" 2>&1 >/dev/null |
            awk -F': ' '/Maximum resident/ {print $2}'
    done | sort -n | sed -n 5p > "$work/${names[$i]}.rss"
done

python3 - "$work" "$unifont" "$dejavu" <<'EOF'
import json, os, platform, statistics, subprocess, sys

work, unifont, dejavu = sys.argv[1:]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"Machine: {cpu}, {subprocess.getoutput('nproc')} cores, Linux {platform.release()}\n")
print("| font | file | import, median | wc -w, median | ratio, median of 8 rounds (lowest, highest) | peak RSS | targets |")
print("|---|---|---|---|---|---|---|")
for name, path, label in (("unifont", unifont, "Unifont PCF, --clip"),
                          ("dejavu-16", dejavu, "DejaVu Sans Mono, --clip --size 16")):
    rounds = []
    for r in range(1, 9):
        with open(f"{work}/{name}-{r}.json") as f:
            rounds.append({x["command"]: x for x in json.load(f)["results"]})
    def median(command):
        return statistics.median(t for r in rounds for t in r[command]["times"]) * 1000
    ratios = sorted(r["import"]["median"] / r["wc"]["median"] for r in rounds)
    size = os.path.getsize(path)
    rss = int(open(f"{work}/{name}.rss").read())
    limit = (2 * size + (8 << 20)) // 1024
    met = "met" if statistics.median(ratios) <= 3 and rss <= limit else "MISSED"
    print(f"| {label} | {size} bytes | {median('import'):.1f} ms | {median('wc'):.1f} ms | "
          f"{statistics.median(ratios):.2f} ({ratios[0]:.2f}, {ratios[-1]:.2f}) | {rss} KiB | "
          f"ratio at most 3, peak at most {limit} KiB: {met} |")
EOF

# The sheet: fonttab-sheet beside the import draws Unifont's description at scale 4.
sheet_program=$(dirname "$importer")/fonttab-sheet
[ -x "$sheet_program" ] || { echo "bench: needs $sheet_program" >&2; exit 1; }
cc -O2 -o "$work/png_decode" "$here/png_decode.c" -lpng ||
    { echo "bench: cannot build png_decode.c (apt-get install libpng-dev)" >&2; exit 1; }
"$importer" --clip "$unifont" > "$work/unifont.txt" 2>/dev/null
"$sheet_program" --scale 4 -o "$work/sheet.png" "$work/unifont.txt"
"$importer" "$work/sheet.png" | cmp -s - "$work/unifont.txt" ||
    { echo "bench: the sheet does not import to its description" >&2; exit 1; }
for round in 1 2 3 4 5 6 7 8; do
    hyperfine -N --style none --warmup 5 --runs 20 --export-json "$work/sheet-$round.json" \
        -n import "$importer $work/sheet.png" -n libpng "$work/png_decode $work/sheet.png" >/dev/null 2>&1
done
python3 - "$work" <<'EOF'
import json, statistics, struct, sys

work = sys.argv[1]
rounds = []
for r in range(1, 9):
    with open(f"{work}/sheet-{r}.json") as f:
        rounds.append({x["command"]: x for x in json.load(f)["results"]})
with open(f"{work}/sheet.png", "rb") as f:
    width, height = struct.unpack(">II", f.read()[16:24])
def median(command):
    return statistics.median(t for r in rounds for t in r[command]["times"]) * 1000
ratios = sorted(r["import"]["median"] / r["libpng"]["median"] for r in rounds)
met = "met" if statistics.median(ratios) <= 1.5 else "MISSED"
print("\n| sheet | import, median | libpng alone, median | ratio, median of 8 rounds (lowest, highest) | target |")
print("|---|---|---|---|---|")
print(f"| fonttab-sheet's Unifont at scale 4, {width} x {height} pixels | {median('import'):.2f} ms | "
      f"{median('libpng'):.2f} ms | {statistics.median(ratios):.2f} ({ratios[0]:.2f}, {ratios[-1]:.2f}) | "
      f"ratio at most 1.5: {met} |")
EOF
