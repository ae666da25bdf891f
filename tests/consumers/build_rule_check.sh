#!/bin/sh
# Runs the Makefile rule of examples/make on a good font and on a malformed one: the good
# one must give fonttab's table, the malformed one must fail the build and leave neither
# the table nor its temporary file behind.
# Usage: build_rule_check.sh FONTTAB MAKEFILE GOOD_FONT BAD_FONT
set -u
fonttab=$1 makefile=$2 good=$3 bad=$4
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$good" "$work/good.txt" && cp "$bad" "$work/bad.txt" || exit 1
fail() { echo "build rule: $*"; exit 1; }

make -s -C "$work" -f "$makefile" FONTTAB="$fonttab" good.inc || fail "good.inc was not made"
"$fonttab" "$work/good.txt" | cmp -s - "$work/good.inc" || fail "good.inc differs from fonttab's table"

if make -s -C "$work" -f "$makefile" FONTTAB="$fonttab" bad.inc 2>"$work/err"; then
    fail "the malformed font did not fail the build"
fi
grep -q "is wrong length" "$work/err" || fail "no diagnostic for the malformed font: $(cat "$work/err")"
[ ! -e "$work/bad.inc" ] || fail "a failed conversion left bad.inc behind"
[ ! -e "$work/bad.inc.tmp" ] || fail "a failed conversion left bad.inc.tmp behind"
# A second run must fail again rather than find a table it takes as up to date.
make -s -C "$work" -f "$makefile" FONTTAB="$fonttab" bad.inc 2>/dev/null && fail "the second build of bad.inc succeeded"
echo "1 passed, 0 failed"
