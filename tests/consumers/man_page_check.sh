#!/bin/sh
# Checks the manual pages as the build makes them: groff formats each without a warning,
# each one's SEE ALSO names every other page, and all carry one date and one version.
# Usage: man_page_check.sh PAGE...
set -u
failed=0
fail() { echo "$*"; failed=1; }
heading=
for page; do
    out=$(groff -man -ww -z "$page" 2>&1) && [ -z "$out" ] || fail "$page: $out"
    # .TH NAME SECTION DATE "SOURCE" "MANUAL": the date and the source, which is the version.
    this=$(sed -n '1s/^\.TH [^ ]* [^ ]* \([^ ]*\) "\([^"]*\)".*/\1 \2/p' "$page")
    [ -n "$this" ] || fail "$page: no .TH line with a date and a version"
    [ -z "$heading" ] && heading=$this
    [ "$this" = "$heading" ] || fail "$page: dated and versioned '$this', not '$heading' as $1"
    seeAlso=$(sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$page" | sed 's/\\-/-/g')
    for other; do
        name=$(basename "$other" .1)
        [ "$other" = "$page" ] || echo "$seeAlso" | grep -q "^\.BR $name (1)" ||
            fail "$page: SEE ALSO does not name $name(1)"
    done
done
[ $failed -eq 0 ] && echo "$# pages checked"
exit $failed
