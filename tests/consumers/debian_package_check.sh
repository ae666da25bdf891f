#!/bin/sh
# Makes the Debian package of the build with cpack, has lintian check it, installs it with
# dpkg -i, uses what it installed and removes it with dpkg -r. The dpkg has a database and
# a root of its own, so that the machine's packages and other runs of this test stay
# untouched: the database holds the machine's records of the packages that the package
# depends on, so dpkg still refuses it if they are not installed. Installed, fonttab must
# convert the sample font as the build's fonttab does, the companions must start, each
# library that fonttab-import loads as an input needs it must be a dependency, man must
# open every manual page, and a separate CMake project must find the package and make its
# table with the installed fonttab, and so must a Makefile that includes the installed make
# rule; the copyright file must say, in the machine-readable format as PYTHON's
# python3-debian reads it, which licence covers what. Removed, it must leave no file
# behind. The build registers it where cpack, dpkg, dpkg-shlibdeps, lintian and man are
# installed.
# Usage: debian_package_check.sh BUILD_DIR SOURCE_DIR SAMPLE_FONT PYTHON
set -u
absolute() { (cd "$(dirname "$1")" && echo "$PWD/$(basename "$1")"); }
build=$(absolute "$1") source=$(absolute "$2") font=$(absolute "$3") python=$4
work=$(mktemp -d) || exit 1
admin=$work/dpkg root=$work/root
installed=false
cleanup() {
    $installed && dpkg --admindir="$admin" --instdir="$root" -r fonttab >/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() { echo "debian-package: $*"; exit 1; }

# Made under the strictest umask, which the package's folders must not take.
(umask 077 && cpack --config "$build/CPackConfig.cmake" -B "$work/package") >"$work/log" 2>&1 ||
    { cat "$work/log"; fail "cpack failed"; }
deb=$(echo "$work"/package/fonttab_*.deb)
[ -f "$deb" ] || fail "cpack made no fonttab_*.deb: $(ls "$work/package")"
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; fail "lintian"; }

mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root" && touch "$admin/available" || exit 1
for package in $(dpkg-deb -f "$deb" Depends | tr , '\n' | sed 's/(.*//'); do
    dpkg-query -s "$package" >>"$admin/status" || fail "$package, a dependency, is not installed"
    echo >>"$admin/status"
    : >"$admin/info/$(dpkg-query -W -f '${binary:Package}' "$package").list"
done
find "$root" | sort >"$work/before"
dpkg --admindir="$admin" --instdir="$root" -i "$deb" >"$work/log" 2>&1 || { cat "$work/log"; fail "dpkg -i failed"; }
installed=true

"$root/usr/bin/fonttab" "$font" >"$work/table" || fail "the installed fonttab failed"
"$build/fonttab" "$font" | cmp -s - "$work/table" || fail "the installed fonttab converts otherwise"
for program in fonttab-import fonttab-sheet fonttab-edit; do
    "$root/usr/bin/$program" --version | grep -q "^$program " || fail "the installed $program does not start"
done
# fonttab-import loads zlib for a gzip-compressed font, FreeType for a font that it reads
# and libunistring for --list, none of them named in its dynamic section: each that it
# loads must come from a package that the package depends on.
fixtures=$source/tests/import/fixtures
for run in "$fixtures/tiny.bdf.gz" "--list --size 8 $fixtures/tiny.ttf"; do
    # shellcheck disable=SC2086
    LD_DEBUG=files "$root/usr/bin/fonttab-import" $run 2>"$work/loading" >/dev/null ||
        fail "the installed fonttab-import $run failed"
    sed -n 's/.*file=\([^ ]*\) .*dynamically loaded by .*fonttab-import .*/\1/p' "$work/loading"
done | sort -u >"$work/loaded"
[ "$(wc -l <"$work/loaded")" -eq 3 ] || fail "fonttab-import loads $(echo $(cat "$work/loaded")), not 3 libraries"
depends=$(dpkg-deb -f "$deb" Depends | tr , '\n' | sed 's/(.*//; s/ //g')
while read -r library; do
    owner=$(dpkg-query -S "*/$library" | sed -n '1s/[:,].*//p')
    printf '%s\n' "$depends" | grep -qx "$owner" ||
        fail "fonttab-import loads $library of $owner, which the package does not depend on"
done <"$work/loaded"
for page in fonttab fonttab-import fonttab-sheet fonttab-edit; do
    upper=$(echo "$page" | tr a-z A-Z)
    MANWIDTH=80 MANPAGER=cat man -M "$root/usr/share/man" "$page" >"$work/man" 2>&1 &&
        head -1 "$work/man" | grep -q "^$upper(1) " || { cat "$work/man"; fail "man $page does not open"; }
done

# The licences, as the package states them.
copyright=$root/usr/share/doc/fonttab/copyright
cmp -s "$copyright" "$source/cmake/debian/copyright" || fail "no copyright file, or another one"
"$python" "$source/tests/consumers/copyright_check.py" "$copyright" "$source"
status=$? && [ $status -eq 0 ] || { [ $status -eq 77 ] && exit 77; fail "the copyright file"; }

# The make rule where the README says the package puts it, included by a project's
# Makefile and run with the installed fonttab.
rule=$root/usr/share/fonttab/fonttab.mk
[ -f "$rule" ] || fail "no /usr/share/fonttab/fonttab.mk"
mkdir "$work/make" && cp "$font" "$work/make/" || exit 1
printf 'FONTTAB = %s\nFONTTAB_QUALIFIERS = const\ninclude %s\n' "$root/usr/bin/fonttab" "$rule" \
    >"$work/make/Makefile" || exit 1
name=$(basename "$font" .txt)
make -s -C "$work/make" "$name.inc" >"$work/log" 2>&1 || { cat "$work/log"; fail "the installed make rule failed"; }
{ printf 'const ' && cat "$work/table"; } | cmp -s - "$work/make/$name.inc" ||
    fail "the installed make rule makes another table"

# find_package() in a project of its own: the table must come from the package's fonttab,
# never the one on the PATH, which here is a decoy that fails.
mkdir "$work/decoy" && printf '#!/bin/sh\nexit 3\n' >"$work/decoy/fonttab" && chmod +x "$work/decoy/fonttab" || exit 1
consumer=$work/consumer
if ! PATH=$work/decoy:$PATH cmake -S "$source/tests/consumers/package" -B "$consumer" \
        -DCMAKE_PREFIX_PATH="$root/usr" -DFONT="$font" >"$work/log" 2>&1 ||
    ! PATH=$work/decoy:$PATH cmake --build "$consumer" >>"$work/log" 2>&1; then
    cat "$work/log"
    fail "a project with find_package(fonttab) did not build"
fi
grep -qx "fonttab_DIR:PATH=$root/usr/share/cmake/fonttab" "$consumer/CMakeCache.txt" ||
    fail "find_package(fonttab) found $(grep '^fonttab_DIR' "$consumer/CMakeCache.txt")"
awk 'NR > 1 && rows == 0 && $0 == "A" { rows = 8; next } rows > 0 { print; rows-- }' "$font" >"$work/A"
"$consumer/glyph" A | cmp -s - "$work/A" || fail "the table made with the package draws A otherwise"

dpkg --admindir="$admin" --instdir="$root" -r fonttab >"$work/log" 2>&1 || { cat "$work/log"; fail "dpkg -r failed"; }
installed=false
find "$root" | sort | diff "$work/before" - || fail "dpkg -r left the files above behind"
echo "1 passed, 0 failed"
