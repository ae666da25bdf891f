#!/bin/sh
# Every test that ctest lists has a name that says what it checks and stays the same from
# one build to the next, so that ctest -R finds it: no name carries the bytes of an object
# as GoogleTest prints a value it cannot show ("64-byte object <98-A4 ...>"), nor its
# "GetParam() = " comment, and no case of a table is named by its bare index.
# Usage: test_names_check.sh CTEST BUILD_DIR
set -u
ctest=$1 build=$2
listed=$("$ctest" --test-dir "$build" -N) || exit 1
names=$(printf '%s\n' "$listed" | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "ctest lists no test in $build"; exit 1; }
bad=$(printf '%s\n' "$names" | grep -E 'object <|GetParam|/[0-9]+$')
if [ -n "$bad" ]; then
    echo "test names that change between builds or say nothing of the case:"
    printf '%s\n' "$bad"
    exit 1
fi
echo "$(printf '%s\n' "$names" | wc -l) names checked"
