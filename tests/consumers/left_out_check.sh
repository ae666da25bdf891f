#!/bin/sh
# Configures the source tree with every companion's libraries, GoogleTest and pkg-config's
# modules hidden from CMake, as on a machine with a compiler and CMake alone. Configure must
# succeed, name each companion that it left out with the Debian package that brings what is
# missing, register none of their tests, and build a fonttab that converts the sample font
# as FONTTAB does; under CI=true the same configure must fail.
# Usage: left_out_check.sh SOURCE_DIR FONTTAB
set -u
source=$1 fonttab=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/no-modules" || exit 1
failed=0
fail() { echo "$*"; failed=1; }
hidden() { # BUILD_DIR [CMAKE OPTION...]
    dir=$1 && shift
    PKG_CONFIG_LIBDIR=$work/no-modules PKG_CONFIG_PATH= cmake -S "$source" -B "$dir" \
        -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON -DCMAKE_DISABLE_FIND_PACKAGE_Freetype=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_unistring=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@"
}

if ! (unset CI; hidden "$work/build") >"$work/log" 2>&1; then
    cat "$work/log"
    echo "configure failed with the libraries hidden"
    exit 1
fi
for want in "fonttab-import left out: .*zlib not found (Debian: zlib1g-dev)" \
    "fonttab-import left out: .*FreeType not found (Debian: libfreetype-dev)" \
    "fonttab-sheet left out: .*libpng not found (Debian: libpng-dev)" \
    "fonttab-import left out: .*libunistring not found (Debian: libunistring-dev)" \
    "fonttab-import left out: .*libpng not found (Debian: libpng-dev)" \
    "fonttab-edit left out: .*libmicrohttpd not found (Debian: libmicrohttpd-dev)" \
    "fonttab-edit left out: .*nlohmann-json not found (Debian: nlohmann-json3-dev)" \
    "the unit tests left out: GoogleTest not found (Debian: libgtest-dev"; do
    grep -q "^-- $want" "$work/log" || fail "configure does not say: $want"
done
tests=$(cd "$work/build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
echo "$tests" | grep -q '^fonttab/' || fail "the converter's tests are not registered"
others=$(echo "$tests" | grep -E '^(fonttab-(import|sheet|edit)|[a-z_]*unit_tests)' | head -3)
[ -z "$others" ] || fail "tests of what was left out are registered: $others"
if cmake --build "$work/build" --target fonttab -j2 >>"$work/log" 2>&1; then
    "$fonttab" "$source/fonts/basic-8.txt" >"$work/want" &&
        "$work/build/fonttab" "$source/fonts/basic-8.txt" | cmp -s - "$work/want" ||
        fail "the fonttab built converts the sample font wrongly"
else
    tail -20 "$work/log" && fail "fonttab did not build"
fi

if (CI=true && export CI && hidden "$work/build-ci") >"$work/log-ci" 2>&1; then
    fail "under CI=true, configure succeeded with the companions left out"
fi
for companion in fonttab-import fonttab-sheet fonttab-edit; do
    grep -q "$companion left out" "$work/log-ci" || fail "under CI=true, configure does not name $companion"
done
[ $failed -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $failed
