# What the jalv tests share; sourced after they set `work` (their scratch folder, whose *.log
# files a failure shows) and `test_name` (how a failure names the test).
fail() {
    echo "$test_name: $*" >&2
    for log in "$work"/*.log; do
        echo "--- $(basename "$log"):" >&2
        tail -n 20 "$log" >&2
    done
    exit 1
}
# Waits up to ten seconds for a command to succeed.
await() {
    for _ in $(seq 100); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# Stops jalv (`jalv_pid`, its JACK client `client`, its log $work/jalv.log) with SIGTERM and fails
# unless it had kept running, exits with 0, takes its ports away and logged no error.
stop_jalv_cleanly() {
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv stopped by itself"
    kill -TERM "$jalv_pid"
    local status=0
    wait "$jalv_pid" || status=$?
    jalv_pid=
    ((status == 0)) || fail "jalv exited with status $status after SIGTERM"
    if jack_lsp | grep -q "^$client:"; then
        fail "jalv's ports are still there after it stopped"
    fi
    if grep -qi 'error' "$work/jalv.log"; then
        fail "jalv reported an error"
    fi
}
