#!/usr/bin/env bash
# jalv_live.sh LV2_DIR URI PORTS...: jalv hosts the plug-in live on a JACK dummy server of this
# test's own for a few seconds: its client shows the given ports and the plug-in runs; SIGTERM
# stops it with exit status 0, and its client is gone.
set -euo pipefail
export LV2_PATH=$(cd "$1" && pwd)
uri=$2
shift 2
expected=("$@")
work=$(mktemp -d)
export JACK_DEFAULT_SERVER=kestrune-jalv-$$ JACK_NO_START_SERVER=1
client=kestrune-jalv
jackd_pid=
jalv_pid=
cleanup() {
    exec 7>&- 2>/dev/null || true
    [[ -n $jalv_pid ]] && kill -KILL "$jalv_pid" 2>/dev/null
    if [[ -n $jackd_pid ]]; then
        kill -TERM "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
    fi
    rm -rf "$work" /dev/shm/jack*"$JACK_DEFAULT_SERVER"* 2>/dev/null
    true
}
trap cleanup EXIT
test_name="jalv test"
# shellcheck source=jalv_test_steps.sh
source "$(dirname "$0")/jalv_test_steps.sh"

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
await jack_lsp || fail "the JACK server did not start"

# jalv reads commands from its standard input and quits at its end: keep it open.
mkfifo "$work/commands"
jalv -x -n "$client" "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 7>"$work/commands"
ports=()
for port in "${expected[@]}"; do
    ports+=("$client:$port")
done
all_ports_listed() {
    local listed
    listed=$(jack_lsp "$client")
    for port in "${ports[@]}"; do
        grep -qx "$port" <<<"$listed" || return 1
    done
}
await all_ports_listed || fail "jalv's client does not show ${ports[*]}: $(jack_lsp)"
# A few seconds of cycles, the output wired to the server's playback as a user would.
jack_connect "$client:out_1" system:playback_1
jack_connect "$client:out_2" system:playback_2
sleep 3
stop_jalv_cleanly
echo "jalv ran $uri with ports ${expected[*]} and stopped cleanly"
