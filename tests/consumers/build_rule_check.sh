#!/bin/sh
# Runs a build rule, the Makefile of examples/make or fonttab_table() of
# cmake/FonttabTable.cmake under a CMake generator, without qualifiers and with them, on a
# good font and on a malformed one. The good one must give fonttab's table, with the
# qualifiers and a space before its first line and every other byte fonttab's; the
# malformed one must fail the build, leave no table behind, and fail again on the next
# build rather than be taken as up to date. The Makefile rule must also remove its
# temporary file; the CMake rule leaves it in the build directory and removes it first on
# the next try. The Makefile takes its settings from the command line, and in the last case
# from a Makefile that sets them before it includes the rule, as a project's would.
# Usage: build_rule_check.sh make FONTTAB MAKEFILE GOOD_FONT BAD_FONT
#        build_rule_check.sh GENERATOR FONTTAB FonttabTable.cmake GOOD_FONT BAD_FONT
# A generator whose build tool is missing skips the test (status 77), or fails it under
# CI=true.
set -u
rule=$1 fonttab=$2 rule_file=$3 good=$4 bad=$5
tool=make && [ "$rule" != Ninja ] || tool=ninja
if ! command -v $tool >/dev/null; then
    [ "${CI:-}" = true ] && { echo "$tool not found"; exit 1; }
    echo "skipped: $tool not found"
    exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/project" || exit 1
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(rule NONE)
include(${RULE_FILE})
fonttab_table(${CMAKE_BINARY_DIR}/table.inc ${FONT} FONTTAB ${FONTTAB} QUALIFIERS ${QUALIFIERS})
add_custom_target(table ALL DEPENDS ${CMAKE_BINARY_DIR}/table.inc)
EOF

# Where the rule puts the table of NAME.txt in DIR.
table() { # DIR NAME
    if [ "$rule" = make ]; then echo "$1/$2.inc"; else echo "$1/build-$2/table.inc"; fi
}

# Builds the table of NAME.txt in DIR with the qualifiers QUALIFIERS; the build's messages
# go to standard error.
build() { # DIR NAME QUALIFIERS
    if [ "$rule" = make ] && [ -n "$included" ]; then
        printf 'FONTTAB = %s\nFONTTAB_QUALIFIERS = %s\ninclude %s\n' "$fonttab" "$3" "$rule_file" \
            >"$1/Makefile" && make -s -C "$1" "$2.inc" >&2
    elif [ "$rule" = make ]; then
        make -s -C "$1" -f "$rule_file" FONTTAB="$fonttab" FONTTAB_QUALIFIERS="$3" "$2.inc" >&2
    else
        # The qualifiers go in as a CMake list, one word each, as a project writes them.
        [ -d "$1/build-$2" ] ||
            cmake -G "$rule" -S "$work/project" -B "$1/build-$2" -DRULE_FILE="$rule_file" \
                -DFONTTAB="$fonttab" -DFONT="$1/$2.txt" -DQUALIFIERS="$(printf '%s' "$3" | tr ' ' ';')" \
                >/dev/null &&
            cmake --build "$1/build-$2" >&2
    fi
}

cases=0 failed=0
for qualifiers in "" "const PROGMEM" '__attribute__((section(".fonts"))) const'; do
    cases=$((cases + 1))
    included= && [ $cases != 3 ] || included=yes
    dir=$work/$cases name="$rule${qualifiers:+ with $qualifiers}" problems=
    mkdir "$dir" && cp "$good" "$dir/good.txt" && cp "$bad" "$dir/bad.txt" || exit 1
    problem() { echo "$name: $*"; problems=yes; }

    if build "$dir" good "$qualifiers" 2>"$dir/log"; then
        { [ -z "$qualifiers" ] || printf '%s ' "$qualifiers"; "$fonttab" "$dir/good.txt"; } |
            cmp -s - "$(table "$dir" good)" ||
            problem "the table differs from fonttab's: $(head -n 1 "$(table "$dir" good)")"
    else
        problem "the good font's table was not made: $(cat "$dir/log")"
    fi

    build "$dir" bad "$qualifiers" 2>"$dir/log" && problem "the malformed font did not fail the build"
    grep -q "is wrong length" "$dir/log" || problem "no diagnostic for the malformed font: $(cat "$dir/log")"
    [ ! -e "$(table "$dir" bad)" ] || problem "a failed conversion left a table behind"
    [ "$rule" != make ] || [ ! -e "$dir/bad.inc.tmp" ] || problem "a failed conversion left bad.inc.tmp behind"
    build "$dir" bad "$qualifiers" 2>/dev/null && problem "the second build of the malformed font succeeded"
    [ -z "$problems" ] || failed=$((failed + 1))
done
echo "$((cases - failed)) passed, $failed failed"
[ $failed -eq 0 ]
