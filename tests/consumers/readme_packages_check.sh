#!/bin/sh
# Every Debian package that tools/install-dependencies installs is named, as `package`, in
# the README's set-up section, which says what each is for.
# Usage: readme_packages_check.sh INSTALL_DEPENDENCIES README
set -u
section=$(awk '/^## /{s = $0 == "## Set-up"} s' "$2")
[ -n "$section" ] || { echo "no set-up section in $2"; exit 1; }
packages=$("$1" --list --tests) || exit 1
failed=0
for p in $packages; do
    case $section in
    *"\`$p\`"*) ;;
    *) echo "the README's set-up does not name $p" && failed=1 ;;
    esac
done
exit $failed
