#!/usr/bin/env bash
# Builds the fuzz flavours and fuzzes for a bounded time: scripts/fuzz.sh [SECONDS] (60 by
# default) on the effect, as long on each of the host's readers (cue sheets, MIDI files) and half
# of that on the effect's LV2 edition and on its state restore. The machine's two cores both fuzz:
# the effect's target runs twice at once on one corpus, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (fuzz) and with UndefinedBehaviorSanitizer alone (fuzz-ub), which
# runs several times as many inputs a second; then the two readers run side by side; then the LV2
# edition beside its state restore. Fails on any finding; the
# input that caused it is kept in build-fuzz/findings/ (prefixed ub- from the fast build;
# build-fuzz's own target replays either). New inputs found on the way go to
# build-fuzz/corpus/TARGET, which later runs start from as well.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/build.sh fuzz
bash scripts/build.sh fuzz-ub
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# start BUILD TARGET SEEDS SECONDS PREFIX: one fuzzer in the background, its output to a log.
pids=()
start() {
  local build=$1 target=$2 seeds=$3 time=$4 prefix=$5
  mkdir -p "build-fuzz/corpus/$target" build-fuzz/findings
  # A run that is still busy after 25 s on one input counts as a hang.
  "$build/fuzz/$target" -max_total_time="$time" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$prefix" "build-fuzz/corpus/$target" "$seeds" \
    >"$logs/$build-$target.log" 2>&1 &
  pids+=("$!:$build:$target:$time")
}

# Waits for the fuzzers started, prints what each said (without its progress lines) and its rate;
# fails when any of them did.
finish() {
  local failed=0 entry pid build target time units status
  for entry in "${pids[@]}"; do
    IFS=: read -r pid build target time <<<"$entry"
    status=0
    wait "$pid" || status=$?
    echo "--- $target ($build), $time s"
    grep -vE '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)|^\s+NEW_FUNC|# Uses: |^#+ (Recommended|End of recommended)' \
      "$logs/$build-$target.log" || true
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$build-$target.log")
    if ((status != 0)); then
      failed=1
      echo "$target ($build): a finding after ${units:-?} inputs"
    elif [[ -n "$units" ]]; then
      echo "$target ($build): $units inputs in $time s, $((units * 60 / time)) a minute"
    fi
  done
  pids=()
  return "$failed"
}

start build-fuzz loop_effect_fuzz fuzz/corpus/loop_effect "$seconds" ""
start build-fuzz-ub loop_effect_fuzz fuzz/corpus/loop_effect "$seconds" ub-
finish
start build-fuzz cue_sheet_fuzz fuzz/corpus/cue_sheet "$seconds" ""
start build-fuzz midi_file_fuzz fuzz/corpus/midi_file "$seconds" ""
finish
start build-fuzz lv2_loop_fuzz fuzz/corpus/lv2_loop $((seconds / 2)) ""
start build-fuzz lv2_state_fuzz fuzz/corpus/lv2_state $((seconds / 2)) ""
finish
