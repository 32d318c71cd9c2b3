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
