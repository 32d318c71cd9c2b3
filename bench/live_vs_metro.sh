#!/usr/bin/env bash
# `kestrune live` (the loop plug-in, nothing connected) beside jack_metro, a client that does
# almost nothing, each alone on a fresh JACK server of its own (dummy backend, 44.1 kHz), in turn,
# at 64 and 256 frames, ROUNDS rounds (5 by default). Alone, because on one shared server a
# client's share depends on its place in the graph. The figure is the CPU time of all of the
# client's threads over a few seconds, from /proc/PID/task/*/schedstat (nanoseconds; the ticks of
# /proc/PID/stat are too coarse at half a percent), as a percentage of one core. Prints the
# median of each, their ratio and the goal. Usage: live_vs_metro.sh BUILD_DIR [ROUNDS]
#
# `kestrune live` runs twice a round: plain (no terminal, no OSC, no take) and with everything on
# (on a pseudo-terminal made by `script`, so that it reads keys and draws its status line, with
# --osc and --record). Besides the CPU rows, the callback's own median time (kestrune's closing
# line, measured inside the callback) of the two is compared: the median of a run's durations, as
# a mean of wall-clock times counts the time the thread was preempted, which on a virtual machine
# swings more from run to run than the callback's work. The runs' means are printed too.
#
# The servers run in JACK's default asynchronous mode, as users run them: each client does the
# same work per cycle either way, and --sync (which the end-to-end tests use so that no frame is
# lost) would only make the server wait for a late client, which a CPU figure does not need.
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
settle=1
measure=5
work=$(mktemp -d)
server_pid=""
client_pid=""
script_pid=""

stop_pid() {
  local pid=$1
  [[ -n "$pid" ]] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  stop_pid "$client_pid"
  stop_pid "$script_pid"
  stop_pid "$server_pid"
  rm -rf "$work"
  rm -rf /dev/shm/*kestrune-bench-$$-* 2>/dev/null || true
}
trap cleanup EXIT

# CPU time of all of a process's threads, in nanoseconds.
cpu_ns() {
  local total=0 task
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$task" && total=$((total + ns))
  done
  echo "$total"
}

wait_for() {
  local what=$1
  shift
  for _ in $(seq 150); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "live_vs_metro: $what did not come up" >&2
  return 1
}

# measure CLIENT PERIOD ROUND: prints the client's CPU use in percent of one core.
measure() {
  local client=$1 period=$2 round=$3
  export JACK_DEFAULT_SERVER="kestrune-bench-$$-$client-$period-$round"
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p "$period" >"$work/jackd.log" 2>&1 &
  server_pid=$!
  wait_for "jackd" jack_lsp
  if [[ $client == kestrune ]]; then
    "$build/kestrune" live --name kestrune-bench </dev/null >"$work/client.out" 2>&1 &
    client_pid=$!
    wait_for "kestrune live" grep -q "Ctrl-C stops" "$work/client.out"
  elif [[ $client == kestrune-all ]]; then
    script -qfec "exec $build/kestrune live --name kestrune-bench --osc 0 --record $work/take.wav" \
      /dev/null </dev/null >"$work/client.out" 2>&1 &
    script_pid=$!
    wait_for "kestrune live" grep -q "Ctrl-C stops" "$work/client.out"
    client_pid=$(awk '{ print $1 }' /proc/"$script_pid"/task/"$script_pid"/children)
  else
    jack_metro --bpm 120 --name metro-bench >"$work/client.out" 2>&1 &
    client_pid=$!
    wait_for "jack_metro" sh -c "jack_lsp | grep -q '^metro-bench:'"
  fi
  sleep "$settle"
  local start_ns start_cpu end_ns end_cpu
  start_ns=$(date +%s%N)
  start_cpu=$(cpu_ns "$client_pid")
  sleep "$measure"
  end_cpu=$(cpu_ns "$client_pid")
  end_ns=$(date +%s%N)
  stop_pid "$client_pid"
  client_pid=""
  if [[ $client == kestrune-all ]]; then
    wait "$script_pid" 2>/dev/null || true
    script_pid=""
  fi
  if [[ $client == kestrune* ]]; then
    # The callback's mean and median times in microseconds, from the closing line.
    sed -n 's/.*us at most, \([0-9.]*\) us on average.*/\1/p' "$work/client.out" \
      >>"$work/callback-mean-$client-$period"
    sed -n 's/.* us on average, \([0-9.]*\) us median.*/\1/p' "$work/client.out" \
      >>"$work/callback-median-$client-$period"
  fi
  stop_pid "$server_pid"
  server_pid=""
  rm -rf /dev/shm/*"$JACK_DEFAULT_SERVER"* 2>/dev/null || true
  echo "scale=4; 100 * ($end_cpu - $start_cpu) / ($end_ns - $start_ns)" | bc -l
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

row() {
  local name=$1 value=$2 reference=$3 goal=$4
  local ratio
  ratio=$(echo "$value / $reference" | bc -l)
  printf '| %-44s | %10.3f | %10.3f | %6.2f | %5.2f | %-3s |\n' "$name" "$value" "$reference" \
    "$ratio" "$goal" "$( (($(echo "$ratio <= $goal" | bc -l))) && echo yes || echo NO)"
}

for period in 64 256; do
  kestrune_runs=()
  all_runs=()
  metro_runs=()
  for round in $(seq "$rounds"); do
    kestrune_runs+=("$(measure kestrune "$period" "$round")")
    all_runs+=("$(measure kestrune-all "$period" "$round")")
    metro_runs+=("$(measure metro "$period" "$round")")
  done
  live=$(median "${kestrune_runs[@]}")
  all=$(median "${all_runs[@]}")
  metro=$(median "${metro_runs[@]}")
  mapfile -t plain_callback <"$work/callback-median-kestrune-$period"
  mapfile -t all_callback <"$work/callback-median-kestrune-all-$period"
  mapfile -t plain_mean <"$work/callback-mean-kestrune-$period"
  mapfile -t all_mean <"$work/callback-mean-kestrune-all-$period"
  row "live/$period-frames (% of a core, median)" "$live" "$metro" 1.1
  row "live-all-on/$period-frames (% of a core)" "$all" "$metro" 1.2
  row "live-all-on/$period-frames callback (us, median)" "$(median "${all_callback[@]}")" \
    "$(median "${plain_callback[@]}")" 1.05
  echo "  kestrune live: ${kestrune_runs[*]}; with status line, OSC and --record: ${all_runs[*]};" \
    "jack_metro: ${metro_runs[*]}"
  # Each round's two runs are neighbours in time, so their ratio is less at the mercy of what else
  # the machine does than the ratio of the medians; printed for judging the row above.
  paired=()
  for i in "${!all_callback[@]}"; do
    paired+=("$(echo "scale=3; ${all_callback[$i]} / ${plain_callback[$i]}" | bc -l)")
  done
  echo "  callback us, medians, plain: ${plain_callback[*]}; all on: ${all_callback[*]};" \
    "all on / plain, round by round: ${paired[*]} (median $(median "${paired[@]}"))"
  echo "  callback us, means, plain: ${plain_mean[*]}; all on: ${all_mean[*]}"
done
