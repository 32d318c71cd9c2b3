#!/usr/bin/env bash
# `kestrune live` (the loop plug-in, nothing connected) beside jack_metro, a client that does
# almost nothing, each alone on a fresh JACK server of its own (dummy backend, 44.1 kHz), in turn,
# at 64 and 256 frames, ROUNDS rounds (5 by default). Alone, because on one shared server a
# client's share depends on its place in the graph. The figure is the CPU time of all of the
# client's threads over a few seconds, from /proc/PID/task/*/schedstat (nanoseconds; the ticks of
# /proc/PID/stat are too coarse at half a percent), as a percentage of one core. Prints the
# median of each, their ratio and the goal. Usage: live_vs_metro.sh BUILD_DIR [ROUNDS [pairs]]
#
# `kestrune live` runs plain (no terminal, no OSC, no take) and with everything on (on a
# pseudo-terminal made by `script`, so that it reads keys and draws its status line, with --osc and
# --record). Besides the CPU rows, the callback's own time (kestrune's closing line, measured
# inside the callback) of the two is compared: each run's median duration, as a mean of wall-clock
# times counts the time the thread was preempted. The two also run side by side, each on a server
# of its own, ROUNDS times more. The row compares the lowest of each one's run medians: on a shared
# virtual machine whatever else runs only ever adds time (a run's median swings by a factor of two
# or three from run to run), so the least disturbed run is the closest to the callback's own
# work. Each side-by-side round's ratio and its median are printed too. With a third argument
# `pairs` only the side-by-side runs are made (a quick look at a change of the callback).
#
# The servers run in JACK's default asynchronous mode, as users run them: each client does the
# same work per cycle either way, and --sync (which the end-to-end tests use so that no frame is
# lost) would only make the server wait for a late client, which a CPU figure does not need.
set -euo pipefail
build=${1:-build}
rounds=${2:-5}
only=${3:-all}
settle=1
measure=5
work=$(mktemp -d)
server_pid=""
client_pid=""
script_pid=""
pair_server_pid=""
pair_client_pid=""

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
  stop_pid "$pair_client_pid"
  stop_pid "$script_pid"
  stop_pid "$server_pid"
  stop_pid "$pair_server_pid"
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

# start_server NAME PERIOD: a dummy server of that name; its pid in `started`.
start_server() {
  JACK_DEFAULT_SERVER=$1 jackd -n "$1" -d dummy -r 44100 -p "$2" >"$work/jackd-$1.log" 2>&1 &
  started=$!
  JACK_DEFAULT_SERVER=$1 wait_for "jackd" jack_lsp
}

# start_client CLIENT SERVER OUT: the client on that server, its output to OUT; its pid in
# `started`, and for kestrune-all that of the `script` around it in `started_script`.
start_client() {
  local client=$1 server=$2 out=$3
  export JACK_DEFAULT_SERVER=$server
  started_script=""
  if [[ $client == kestrune ]]; then
    "$build/kestrune" live --name kestrune-bench </dev/null >"$out" 2>&1 &
    started=$!
    wait_for "kestrune live" grep -q "Ctrl-C stops" "$out"
  elif [[ $client == kestrune-all ]]; then
    script -qfec "exec $build/kestrune live --name kestrune-bench --osc 0 --record $out.wav" \
      /dev/null </dev/null >"$out" 2>&1 &
    started_script=$!
    wait_for "kestrune live" grep -q "Ctrl-C stops" "$out"
    started=$(awk '{ print $1 }' /proc/"$started_script"/task/"$started_script"/children)
  else
    jack_metro --bpm 120 --name metro-bench >"$out" 2>&1 &
    started=$!
    wait_for "jack_metro" sh -c "jack_lsp | grep -q '^metro-bench:'"
  fi
  unset JACK_DEFAULT_SERVER
}

# The callback's median time in microseconds, from a kestrune closing line in FILE.
callback_median() { sed -n 's/.* us on average, \([0-9.]*\) us median.*/\1/p' "$1"; }

# measure CLIENT PERIOD ROUND: prints the client's CPU use in percent of one core.
measure() {
  local client=$1 period=$2 round=$3
  local server="kestrune-bench-$$-$client-$period-$round"
  start_server "$server" "$period"
  server_pid=$started
  start_client "$client" "$server" "$work/client.out"
  client_pid=$started
  script_pid=$started_script
  sleep "$settle"
  local start_ns start_cpu end_ns end_cpu
  start_ns=$(date +%s%N)
  start_cpu=$(cpu_ns "$client_pid")
  sleep "$measure"
  end_cpu=$(cpu_ns "$client_pid")
  end_ns=$(date +%s%N)
  stop_pid "$client_pid"
  client_pid=""
  if [[ -n $script_pid ]]; then
    wait "$script_pid" 2>/dev/null || true
    script_pid=""
  fi
  if [[ $client == kestrune* ]]; then
    # The callback's mean and median times in microseconds, from the closing line.
    sed -n 's/.*us at most, \([0-9.]*\) us on average.*/\1/p' "$work/client.out" \
      >>"$work/callback-mean-$client-$period"
    callback_median "$work/client.out" >>"$work/callback-median-$client-$period"
  fi
  stop_pid "$server_pid"
  server_pid=""
  rm -rf /dev/shm/*"$server"* 2>/dev/null || true
  echo "scale=4; 100 * ($end_cpu - $start_cpu) / ($end_ns - $start_ns)" | bc -l
}

# side_by_side PERIOD ROUND: plain and all-on kestrune at once, each on a server of its own, so
# that both callbacks see the same moments of the machine's load; prints all-on's callback median
# over plain's.
side_by_side() {
  local period=$1 round=$2
  local plain_server="kestrune-bench-$$-pair-plain-$period-$round"
  local all_server="kestrune-bench-$$-pair-all-$period-$round"
  start_server "$plain_server" "$period"
  server_pid=$started
  start_server "$all_server" "$period"
  pair_server_pid=$started
  start_client kestrune "$plain_server" "$work/pair-plain.out"
  client_pid=$started
  start_client kestrune-all "$all_server" "$work/pair-all.out"
  pair_client_pid=$started
  script_pid=$started_script
  sleep "$((settle + measure))"
  stop_pid "$client_pid"
  stop_pid "$pair_client_pid"
  client_pid=""
  pair_client_pid=""
  wait "$script_pid" 2>/dev/null || true
  script_pid=""
  stop_pid "$server_pid"
  stop_pid "$pair_server_pid"
  server_pid=""
  pair_server_pid=""
  rm -rf /dev/shm/*"$plain_server"* /dev/shm/*"$all_server"* 2>/dev/null || true
  local plain all
  plain=$(callback_median "$work/pair-plain.out")
  all=$(callback_median "$work/pair-all.out")
  echo "$plain" >>"$work/callback-median-kestrune-$period"
  echo "$all" >>"$work/callback-median-kestrune-all-$period"
  echo "scale=3; $all / $plain" | bc -l
}

lowest() { printf '%s\n' "$@" | sort -g | head -n 1; }

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# row NAME VALUE REFERENCE GOAL [RATIO]: RATIO when it is not VALUE / REFERENCE.
row() {
  local name=$1 value=$2 reference=$3 goal=$4
  local ratio=${5:-$(echo "$value / $reference" | bc -l)}
  printf '| %-44s | %10.3f | %10.3f | %6.2f | %5.2f | %-3s |\n' "$name" "$value" "$reference" \
    "$ratio" "$goal" "$( (($(echo "$ratio <= $goal" | bc -l))) && echo yes || echo NO)"
}

for period in 64 256; do
  pair_ratios=()
  for round in $(seq "$rounds"); do
    pair_ratios+=("$(side_by_side "$period" "$round")")
  done
  if [[ $only != pairs ]]; then
    kestrune_runs=()
    all_runs=()
    metro_runs=()
    for round in $(seq "$rounds"); do
      kestrune_runs+=("$(measure kestrune "$period" "$round")")
      all_runs+=("$(measure kestrune-all "$period" "$round")")
      metro_runs+=("$(measure metro "$period" "$round")")
    done
    row "live/$period-frames (% of a core, median)" "$(median "${kestrune_runs[@]}")" \
      "$(median "${metro_runs[@]}")" 1.1
    row "live-all-on/$period-frames (% of a core)" "$(median "${all_runs[@]}")" \
      "$(median "${metro_runs[@]}")" 1.2
  fi
  mapfile -t plain_callback <"$work/callback-median-kestrune-$period"
  mapfile -t all_callback <"$work/callback-median-kestrune-all-$period"
  row "live-all-on/$period-frames callback (us, lowest)" "$(lowest "${all_callback[@]}")" \
    "$(lowest "${plain_callback[@]}")" 1.05
  echo "  callback us, each run's median (side by side first), plain: ${plain_callback[*]};" \
    "all on: ${all_callback[*]}; side by side, all on / plain: ${pair_ratios[*]}" \
    "(median $(median "${pair_ratios[@]}"))"
  if [[ $only != pairs ]]; then
    echo "  kestrune live: ${kestrune_runs[*]}; with status line, OSC and --record:" \
      "${all_runs[*]}; jack_metro: ${metro_runs[*]}"
    mapfile -t plain_mean <"$work/callback-mean-kestrune-$period"
    mapfile -t all_mean <"$work/callback-mean-kestrune-all-$period"
    echo "  alone, callback us, means, plain: ${plain_mean[*]}; all on: ${all_mean[*]}"
  fi
done
