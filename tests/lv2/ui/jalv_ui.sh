#!/usr/bin/env bash
# jalv_ui.sh LV2_DIR URI ARTIFACTS: jalv.gtk3 hosts the plug-in with its face on a virtual display
# and a JACK dummy server, both of this test's own: jalv picks our UI, its window appears with the
# face drawn in it (kept as ARTIFACTS/jalv-<edition>.png), and SIGTERM stops jalv with status 0.
set -euo pipefail
export LV2_PATH=$(cd "$1" && pwd)
uri=$2
artifacts=$3
mkdir -p "$artifacts"
shot=$artifacts/jalv-${uri##*:}.png
work=$(mktemp -d)
export JACK_DEFAULT_SERVER=kestrune-jalv-ui-$$ JACK_NO_START_SERVER=1
client=kestrune-ui-$$
xvfb_pid=
jackd_pid=
jalv_pid=
cleanup() {
    [[ -n $jalv_pid ]] && kill -KILL "$jalv_pid" 2>/dev/null
    for pid in $jackd_pid $xvfb_pid; do
        kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work" /dev/shm/jack*"$JACK_DEFAULT_SERVER"* 2>/dev/null
    true
}
trap cleanup EXIT
test_name="jalv UI test"
# shellcheck source=../jalv_test_steps.sh
source "$(dirname "$0")/../jalv_test_steps.sh"

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb_pid=$!
display=
read -r -t 20 display <"$work/display" || fail "Xvfb did not start"
export DISPLAY=:$display

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
await jack_lsp || fail "the JACK server did not start"

# (jalv.gtk3's -n hides its menu; the client's name is --jack-name.)
jalv.gtk3 --jack-name "$client" -x "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
client_up() { jack_lsp "$client" | grep -qx "$client:midi_in"; }
await client_up || fail "jalv's client $client did not appear: $(jack_lsp)"
# jalv titles its window with the plug-in's name.
window_id() { xwininfo -root -tree | awk '/"Kestrune Loop/ {print $1; exit}'; }
has_window() { [[ -n $(window_id) ]]; }
await has_window || fail "no window of jalv's appeared"
grep -qx "UI: *urn:kestrune:loop-ui" "$work/jalv.log" || fail "jalv did not pick the face"
# The face's own window inside jalv's, at the size it asked for.
await grep -q "800x300" <(xwininfo -root -tree) || fail "no 800x300 window inside jalv's"
sleep 1
import -window "$(window_id)" "$shot" || fail "no screenshot"
colours=$(identify -format '%k' "$shot")
((colours > 20)) || fail "the screenshot has $colours colours: nothing drawn"
stop_jalv_cleanly
echo "jalv.gtk3 showed the face of $uri ($shot) and stopped cleanly"
