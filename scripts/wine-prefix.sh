#!/usr/bin/env bash
# wine-prefix.sh PREFIX: makes the 64-bit Wine prefix PREFIX complete, once. CTest runs it before
# any Windows test (a fixture) and scripts/wine-run.sh before each program, so a prefix is never
# used half-made: a program started while `wineboot --init` is still filling the prefix, or after
# a wineboot that failed half-way, fails with "could not load kernel32.dll".
#
# A prefix counts as complete once wineboot succeeded, its wineserver wrote everything out and
# drive_c/windows/system32/kernel32.dll is there; this script then leaves a stamp in it. One that is
# not complete (a first run interrupted, wineboot failing) is removed with its wineserver and made
# again from scratch, twice at most; if that fails too, one line on stderr says so, exit status 1.
set -euo pipefail
if (($# != 1)); then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
export WINEPREFIX=$1
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
kernel32=$WINEPREFIX/drive_c/windows/system32/kernel32.dll
stamp=$WINEPREFIX/.complete

complete() { [[ -f $stamp && -f $kernel32 ]]; }

# Ends the prefix's wineserver (if any) and removes the prefix.
discard() {
    if [[ -d $WINEPREFIX ]]; then
        timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
    fi
    rm -rf "$WINEPREFIX"
}

# One attempt from an empty prefix: wineboot, then wait for the wineserver to write everything
# out and exit. The lock's descriptor is closed for Wine, whose server outlives this script.
build() {
    discard
    timeout 300 "$wine" wineboot --init >/dev/null 2>&1 9>&- &&
        timeout 120 "$wineserver" -w 9>&- &&
        [[ -f $kernel32 ]] &&
        touch "$stamp"
}

mkdir -p "$(dirname "$WINEPREFIX")"
(
    # Whoever holds the lock may be making the prefix: decide only while holding it.
    flock 9
    complete && exit 0
    build && exit 0
    build && exit 0
    echo "wine-prefix.sh: could not make the Wine prefix $WINEPREFIX: wineboot failed twice or" \
        "left no drive_c/windows/system32/kernel32.dll" >&2
    exit 1
) 9>"$WINEPREFIX.lock"
