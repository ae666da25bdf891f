#!/bin/sh
# Copies the source tree's files into a directory whose name has a space, then configures
# and builds it there with the README's pictures, whose rules take source paths apart.
# The fonttab built there must convert the sample font as FONTTAB does.
# Usage: space_path_check.sh SOURCE_DIR FONTTAB
set -u
source=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
copy="$work/with space/fonttab"
mkdir -p "$copy" || exit 1
# The files of the checkout as they are, without build trees.
(cd "$source" && git ls-files -co --exclude-standard -z | xargs -0 tar cf -) | (cd "$copy" && tar xf -) ||
    { echo "cannot copy the checkout (is it a git checkout?)"; exit 1; }
if ! cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF >"$work/log" 2>&1 ||
    ! cmake --build "$copy/build" -j2 >>"$work/log" 2>&1 ||
    ! cmake --build "$copy/build" --target readme-images >>"$work/log" 2>&1; then
    cat "$work/log"
    echo "0 passed, 1 failed"
    exit 1
fi
"$2" "$source/fonts/basic-8.txt" >"$work/want" || exit 1
(cd "$copy" && build/fonttab fonts/basic-8.txt) | cmp -s - "$work/want" ||
    { echo "the fonttab built there converts the sample font wrongly"; exit 1; }
echo "1 passed, 0 failed"
