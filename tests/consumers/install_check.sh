#!/bin/sh
# Installs the build into a scratch prefix and checks that the programs and their manual
# pages land where the section-1 conventions put them, and that the installed programs work;
# the make rule must be in share/fonttab, and a Makefile that includes it must make the
# table with the installed fonttab.
# Usage: install_check.sh BUILD_DIR FONT EXPECTED_TABLE IMPORT_FONT EXPECTED_DESCRIPTION
set -u
build=$1 font=$2 expected=$3 importFont=$4 description=$5
prefix=$(mktemp -d) || exit 1
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/fonttab" ] || fail "no bin/fonttab"
[ -f "$prefix/share/man/man1/fonttab.1.gz" ] || fail "no share/man/man1/fonttab.1.gz"
"$prefix/bin/fonttab" "$font" | cmp -s - "$expected" || fail "the installed fonttab converts wrongly"
rule=$prefix/share/fonttab/fonttab.mk
[ -f "$rule" ] || fail "no share/fonttab/fonttab.mk"
mkdir "$prefix/project" && cp "$font" "$prefix/project/" &&
    printf 'FONTTAB = %s\ninclude %s\n' "$prefix/bin/fonttab" "$rule" >"$prefix/project/Makefile" || exit 1
name=$(basename "$font" .txt)
make -s -C "$prefix/project" "$name.inc" || fail "the installed make rule failed"
cmp -s "$prefix/project/$name.inc" "$expected" || fail "the installed make rule makes another table"
[ -x "$prefix/bin/fonttab-sheet" ] || fail "no bin/fonttab-sheet"
[ -f "$prefix/share/man/man1/fonttab-sheet.1.gz" ] || fail "no share/man/man1/fonttab-sheet.1.gz"
"$prefix/bin/fonttab-sheet" "$font" | head -c 8 | od -An -c | grep -q 'P   N   G' ||
    fail "the installed fonttab-sheet draws no PNG"
[ -x "$prefix/bin/fonttab-import" ] || fail "no bin/fonttab-import"
[ -f "$prefix/share/man/man1/fonttab-import.1.gz" ] || fail "no share/man/man1/fonttab-import.1.gz"
"$prefix/bin/fonttab-import" "$importFont" | cmp -s - "$description" ||
    fail "the installed fonttab-import imports wrongly"
[ -x "$prefix/bin/fonttab-edit" ] || fail "no bin/fonttab-edit"
[ -f "$prefix/share/man/man1/fonttab-edit.1.gz" ] || fail "no share/man/man1/fonttab-edit.1.gz"
"$prefix/bin/fonttab-edit" --version | grep -q '^fonttab-edit ' || fail "the installed fonttab-edit does not run"
echo "1 passed, 0 failed"
