#!/bin/sh
# Checks that PROGRAM needs no shared library but libc: its dynamic section names libc
# alone, and the loader, asked by ldd, maps nothing else.
# Usage: libc_alone_check.sh PROGRAM
set -u
program=$1
dynamic=$(readelf -d "$program") || { echo "readelf cannot read $program"; exit 1; }
needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux')
[ "$needed" = libc.so.6 ] || { echo "$program needs: $(echo $needed)"; exit 1; }
loaded=$(ldd "$program") || { echo "ldd cannot list what $program loads"; exit 1; }
more=$(printf '%s\n' "$loaded" | grep -v -e linux-vdso -e '/libc\.so\.6 ' -e '/ld-linux')
[ -z "$more" ] || { echo "$program also loads: $more"; exit 1; }
echo "1 passed, 0 failed"
