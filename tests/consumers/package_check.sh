#!/bin/sh
# Builds and runs the consumer project of tests/consumers/package three ways: with fonttab
# installed into a scratch prefix and found by find_package(), with fonttab's source tree
# as its subproject, and with a copy of the rule running the fonttab on the PATH. Each time
# the program must print the glyphs as the sample font draws them, and the rule must have
# run the right fonttab: a decoy fonttab that fails comes first on the PATH, except for the
# copied rule. As a subproject, fonttab must add no tests and no examples, and must not
# need GoogleTest or Python; without its companions, not zlib or libpng either.
# Usage: package_check.sh BUILD_DIR SOURCE_DIR FONTTAB SAMPLE_FONT
set -u
absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }
build=$(absolute "$1") source=$(absolute "$2") fonttab=$(absolute "$3") font=$(absolute "$4")
consumer=$source/tests/consumers/package
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=$((failed + 1)); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
for f in fonttabConfig.cmake fonttabConfigVersion.cmake fonttabTargets.cmake FonttabTable.cmake; do
    [ -f "$work/prefix/share/cmake/fonttab/$f" ] || fail "install: no share/cmake/fonttab/$f"
done

mkdir "$work/decoy" "$work/bin" || exit 1
printf '#!/bin/sh\necho "the fonttab on the PATH ran" >&2\nexit 3\n' >"$work/decoy/fonttab"
chmod +x "$work/decoy/fonttab" && ln -s "$fonttab" "$work/bin/fonttab" || exit 1

# The rows that the font draws for each of the characters TEXT.
drawn() { # TEXT
    printf '%s\n' "$1" | fold -w 1 | while IFS= read -r c; do
        awk -v c="$c" 'NR > 1 && rows == 0 && $0 == c { rows = 8; next } rows > 0 { print; rows-- }' "$font"
    done
}
text='Fo@~'
drawn "$text" >"$work/drawn"
[ "$(wc -l <"$work/drawn")" -eq 32 ] || { echo "the font does not draw $text"; exit 1; }

# Configures, builds and runs the consumer in DIR with the PATH and the options given.
consume() { # WAY PATH OPTION...
    way=$1 path=$2 && shift 2
    dir=$work/$way
    if ! PATH=$path cmake -S "$consumer" -B "$dir" -DFONT="$font" "$@" >"$work/$way.log" 2>&1 ||
        ! PATH=$path cmake --build "$dir" -j2 >>"$work/$way.log" 2>&1; then
        fail "$way: the consumer did not build:" && cat "$work/$way.log"
        return 1
    fi
    "$dir/glyph" "$text" | cmp -s - "$work/drawn" || fail "$way: the glyphs differ from the drawn ones"
    (cd "$dir" && ctest -N) | grep -q '^Total Tests: 1$' || fail "$way: tests besides the consumer's: $(cd "$dir" && ctest -N)"
}

consume installed "$work/decoy:$PATH" -DCMAKE_PREFIX_PATH="$work/prefix"
# The converter alone: without the companions, neither zlib nor libpng is looked for.
consume subproject "$work/decoy:$PATH" -DFONTTAB_SOURCE_DIR="$source" -DFONTTAB_COMPANIONS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON &&
    { [ ! -e "$work/subproject/_deps/fonttab-build/examples" ] || fail "subproject: it adds the examples"; }
consume copied-rule "$work/bin:$work/decoy:$PATH" -DFONTTAB_RULE_FILE="$source/cmake/FonttabTable.cmake"
echo "$((3 - failed)) passed, $failed failed"
[ $failed -eq 0 ]
