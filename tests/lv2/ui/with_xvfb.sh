#!/usr/bin/env bash
# with_xvfb.sh COMMAND ARGS...: runs the command on a virtual X display of its own (Xvfb picks a
# free display number; -noreset keeps it up between the clients of one test), then stops it.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "with_xvfb.sh: Xvfb is not installed (Debian: xvfb)" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then
        kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$work"
    true
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=
read -r -t 20 display <"$work/display" || true
if [[ -z $display ]]; then
    echo "with_xvfb.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=:$display
"$@"
