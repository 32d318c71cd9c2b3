#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs one 64-bit Windows program under Wine in the Wine
# prefix PREFIX (made complete first by scripts/wine-prefix.sh, which CTest also runs once before
# the Windows tests), quietly and without the .NET and HTML installers.
set -euo pipefail
if (($# < 2)); then
    echo "usage: $0 PREFIX PROGRAM [ARGS...]" >&2
    exit 2
fi
"$(dirname "$0")/wine-prefix.sh" "$1"
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
exec /usr/lib/wine/wine64 "$@"
