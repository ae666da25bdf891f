#!/usr/bin/env bash
# Measures fonttab-import side by side with the floor and a peer in one run, and prints a
# Markdown table of each ratio against its aim, saying MISSED where one is missed:
#   Unifont's PCF (xfonts-unifont), the 125 codes    against bare FreeType, at most 1.2
#   DejaVu Sans Mono at 16 pixels per em             against otf2bdf, at most 1.0,
#                                                    and against bare FreeType, at most 1.3
#   --list of Unifont                                against bare FreeType rendering every
#                                                    glyph of the charmap, at most 1.3
#   --help                                           against true, at most 1.5
# and Unifont's peak memory against the size of its un-gzipped bytes plus 2 MiB. Bare
# FreeType is bench/bare_freetype.c, built here; each pair alternates in eight rounds, so
# that a machine whose speed drifts slows both alike, and a ratio is the median of the
# rounds' ratios of medians.
# Then it times the import of one PNG glyph sheet, fonttab-sheet's 16 by 8 cells of
# Unifont's description at scale 4, against decoding the same PNG with libpng alone
# (bench/png_decode.c, built here with cc): at most 1.5 times.
# Usage: bench/import.sh [FONTTAB_IMPORT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
importer=$(realpath "${1:-$here/../build/fonttab-import}")
for tool in hyperfine /usr/bin/time python3 cc pkg-config otf2bdf; do
    command -v "$tool" >/dev/null ||
        { echo "bench: needs $tool (apt-get install hyperfine time python3 gcc pkg-config otf2bdf)" >&2; exit 1; }
done
unifont=/usr/share/fonts/X11/misc/unifont.pcf.gz
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
for font in "$unifont" "$dejavu"; do
    [ -e "$font" ] || { echo "bench: needs $font (apt-get install xfonts-unifont fonts-dejavu-core)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/bare" "$here/bare_freetype.c" $(pkg-config --cflags --libs freetype2)
bare=$work/bare

# Each row: its name, fonttab-import's command, the other's command, the aim, and what the
# table calls it. otf2bdf's status is not 0 even when it succeeds, so statuses are ignored;
# every command is run once first, and must give its output.
names=(unifont dejavu-otf2bdf dejavu-bare list startup)
imports=("$importer --clip $unifont" "$importer --clip --size 16 $dejavu" "$importer --clip --size 16 $dejavu"
         "$importer --list $unifont" "$importer --help")
others=("$bare $unifont 0 codes" "otf2bdf -p 16 -r 72 -l 1_127 -o /dev/null $dejavu" "$bare $dejavu 16 codes"
        "$bare $unifont 0 charmap" "true")
aims=(1.2 1.0 1.3 1.3 1.5)
labels=("Unifont PCF, the 125 codes, --clip / bare FreeType"
        "DejaVu Sans Mono at 16 px, --clip / otf2bdf -p 16 -r 72 -l 1_127"
        "DejaVu Sans Mono at 16 px, --clip / bare FreeType"
        "--list of Unifont / bare FreeType rendering every glyph of the charmap"
        "start-up, --help / true")
for i in "${!names[@]}"; do
    # shellcheck disable=SC2086
    ${imports[$i]} >"$work/out" 2>/dev/null && [ -s "$work/out" ] ||
        { echo "bench: ${imports[$i]} fails" >&2; exit 1; }
    # shellcheck disable=SC2086
    ${others[$i]} >/dev/null 2>&1 || [ "${others[$i]%% *}" = otf2bdf ] ||
        { echo "bench: ${others[$i]} fails" >&2; exit 1; }
done
for round in 1 2 3 4 5 6 7 8; do
    for i in "${!names[@]}"; do
        hyperfine -N -i --style none --warmup 3 --runs 10 --export-json "$work/${names[$i]}-$round.json" \
            -n import "${imports[$i]}" -n other "${others[$i]}" >/dev/null 2>&1
    done
done
# The median of nine readings of Unifont's peak, and its un-gzipped size.
for _ in 1 2 3 4 5 6 7 8 9; do
    /usr/bin/time -v "$importer" --clip "$unifont" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'
done | sort -n | sed -n 5p >"$work/rss"
gzip -dc "$unifont" | wc -c >"$work/unzipped"

python3 - "$work" "${#names[@]}" "${names[@]}" "${aims[@]}" "${labels[@]}" <<'PY'
import json, platform, statistics, subprocess, sys

work, count = sys.argv[1], int(sys.argv[2])
names, aims, labels = (sys.argv[3 + k * count:3 + (k + 1) * count] for k in range(3))
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"Machine: {cpu}, {subprocess.getoutput('nproc')} cores, Linux {platform.release()}\n")
print("| work | fonttab-import, median | other, median | ratio, median of 8 rounds (lowest, highest) | aim | |")
print("|---|---|---|---|---|---|")
for name, aim, label in zip(names, aims, labels):
    rounds = []
    for r in range(1, 9):
        with open(f"{work}/{name}-{r}.json") as f:
            rounds.append({x["command"]: x for x in json.load(f)["results"]})
    def median(command):
        return statistics.median(t for r in rounds for t in r[command]["times"]) * 1000
    ratios = sorted(r["import"]["median"] / r["other"]["median"] for r in rounds)
    ratio = statistics.median(ratios)
    print(f"| {label} | {median('import'):.2f} ms | {median('other'):.2f} ms | "
          f"{ratio:.2f} ({ratios[0]:.2f}, {ratios[-1]:.2f}) | at most {aim} | "
          f"{'met' if ratio <= float(aim) else 'MISSED'} |")
rss = int(open(f"{work}/rss").read())
unzipped = int(open(f"{work}/unzipped").read())
limit = (unzipped + (2 << 20)) // 1024
print(f"| Unifont PCF, --clip: peak RSS, median of 9 | {rss} KiB | un-gzipped font {unzipped // 1024} KiB "
      f"| | at most {limit} KiB, its bytes plus 2 MiB | {'met' if rss <= limit else 'MISSED'} |")
PY

# The sheet: fonttab-sheet beside the import draws Unifont's description at scale 4.
sheet_program=$(dirname "$importer")/fonttab-sheet
[ -x "$sheet_program" ] || { echo "bench: needs $sheet_program" >&2; exit 1; }
cc -O2 -o "$work/png_decode" "$here/png_decode.c" -lpng ||
    { echo "bench: cannot build png_decode.c (apt-get install libpng-dev)" >&2; exit 1; }
"$importer" --clip "$unifont" > "$work/unifont.txt" 2>/dev/null
"$sheet_program" --scale 4 -o "$work/sheet.png" "$work/unifont.txt"
# The glyphs come back as they were; the height line names the sheet, not the font.
"$importer" "$work/sheet.png" | tail -n +2 | cmp -s - <(tail -n +2 "$work/unifont.txt") ||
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
