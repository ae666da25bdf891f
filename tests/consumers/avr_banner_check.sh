#!/bin/sh
# Builds examples/avr-banner as a project of its own, with the AVR toolchain file and this
# build's fonttab installed into a scratch prefix, runs it under simavr until the program
# stops, and compares what came out of its serial port with the host banner's output for
# the same text. A missing avr-gcc or simavr skips the test (status 77), or fails it under
# CI=true.
# Usage: avr_banner_check.sh BUILD_DIR SOURCE_DIR BANNER
set -u
build=$1 source=$2 banner=$3
for tool in avr-gcc simavr; do
    if ! command -v $tool >/dev/null; then
        [ "${CI:-}" = true ] && { echo "$tool not found"; exit 1; }
        echo "skipped: $tool not found"
        exit 77
    fi
done
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() { echo "avr-banner: $*"; exit 1; }
text='Hello, AVR!'

cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
cmake -S "$source/examples/avr-banner" -B "$work/avr" --toolchain ../atmega328p/atmega328p.cmake \
    -DCMAKE_PREFIX_PATH="$work/prefix" -DBANNER_TEXT="$text" >"$work/log" 2>&1 &&
    cmake --build "$work/avr" >>"$work/log" 2>&1 || { cat "$work/log"; fail "the build failed"; }

# The program ends the run itself; the time limit only stops one that does not.
timeout 60 simavr -m atmega328p -f 16000000 "$work/avr/avr-banner.elf" >"$work/simavr" 2>&1
status=$?
[ $status -eq 0 ] || { cat "$work/simavr"; fail "simavr did not end by itself (status $status)"; }
# simavr prints each line that the serial port sends in green, with the line feed (like
# any byte below a blank) shown as a dot.
esc=$(printf '\033')
sed -n "s/^.*$esc\[32m\(.*\)\.\$/\1/p" "$work/simavr" >"$work/serial"
"$banner" "$text" >"$work/host" || fail "the host banner failed"
cmp -s "$work/host" "$work/serial" || {
    diff "$work/host" "$work/serial"
    fail "the serial port's text differs from the host banner's"
}
cat "$work/serial"
echo "1 passed, 0 failed"
