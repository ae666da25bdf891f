#!/bin/sh
# tools/install-dependencies against stand-ins for dpkg and apt-get: with every package
# installed it says so in one line that counts what it lists, and installs nothing; with one
# missing it installs that one alone and says which.
# Usage: install_dependencies_check.sh INSTALL_DEPENDENCIES
set -u
script=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "install-dependencies: $*"; failed=$((failed + 1)); }

# dpkg -s PACKAGE fails for the package named in $work/missing; apt-get logs its arguments.
mkdir "$work/bin" || exit 1
cat >"$work/bin/dpkg" <<STUB || exit 1
#!/bin/sh
[ "\$1" = -s ] && ! grep -qx "\$2" "$work/missing" 2>/dev/null
STUB
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.log"\n' "$work" >"$work/bin/apt-get" || exit 1
chmod +x "$work/bin/dpkg" "$work/bin/apt-get" || exit 1

for flags in "" --tests; do
    count=$("$script" --list $flags | wc -l)
    : >"$work/missing" && rm -f "$work/apt-get.log"
    PATH=$work/bin:$PATH "$script" $flags >"$work/out" 2>"$work/err"
    status=$?
    printf 'install-dependencies: all %d packages are installed\n' "$count" | cmp -s - "$work/out" &&
        [ $status -eq 0 ] && [ ! -s "$work/err" ] && [ ! -e "$work/apt-get.log" ] ||
        fail "all installed, ${flags:-no flag}: status $status, said '$(cat "$work/out" "$work/err")'"

    # Run as root, as .ci/run is, it installs the one missing package itself.
    [ "$(id -u)" -eq 0 ] || continue
    last=$("$script" --list $flags | tail -n 1)
    echo "$last" >"$work/missing"
    PATH=$work/bin:$PATH "$script" $flags >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 0 ] && [ "$(head -n 1 "$work/out")" = "install-dependencies: installing $last" ] &&
        [ "$(tail -n 1 "$work/apt-get.log")" = "install -y --no-install-recommends $last" ] ||
        fail "$last missing, ${flags:-no flag}: status $status, said '$(cat "$work/out" "$work/err")'"
done
[ $failed -eq 0 ] && echo "1 passed, 0 failed"
[ $failed -eq 0 ]
