#!/usr/bin/env bash
# Fuzzes the effect and each of the host's readers for a minute and the effect's LV2 edition and
# its state restore for 30 s; builds every flavour and runs its tests: native (with the full MIDI
# soak of ten million messages), 32-bit Linux, sanitizers, ThreadSanitizer (only the tests whose
# work crosses threads or processes: the preset builds and picks those), the 32-bit Windows DLL
# (built and inspected) and the 64-bit Windows DLL (tests under Wine); then hosts the native
# plug-in and its LV2 edition in Ardour 7.
# Prints each stage's time. Each flavour is a preset of CMakePresets.json, built by
# scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
timings=()
# JACK keeps a registry of at most eight servers in shared memory, and a server that was killed
# leaves its entry there; with eight such entries no test can start a server. With no server
# running, the registry is only stale entries: start from none.
if ! pgrep -x jackd >/dev/null && ! pgrep -x jackdmp >/dev/null; then
  rm -rf /dev/shm/jack-shm-registry /dev/shm/jack_db-* /dev/shm/jack-[0-9]*
fi
started=$SECONDS
echo "=== fuzz"
bash scripts/fuzz.sh 60
timings+=("fuzz: $((SECONDS - started)) s")
for flavour in native 32 asan tsan win32 win64; do
  started=$SECONDS
  echo "=== $flavour build"
  bash scripts/build.sh "$flavour"
  echo "=== $flavour tests"
  ctest --preset "$flavour" -j "$jobs"
  timings+=("$flavour: $((SECONDS - started)) s")
  if [[ $flavour == native ]]; then
    started=$SECONDS
    echo "=== MIDI soak"
    build/tests/loop/midi_soak 10000000
    timings+=("MIDI soak: $((SECONDS - started)) s")
  fi
done
started=$SECONDS
echo "=== Ardour 7"
bash tests/ardour/run.sh build
timings+=("ardour: $((SECONDS - started)) s")
# The LV2 edition in Ardour: a phrase recorded, the session saved, reopened and its loop heard.
started=$SECONDS
echo "=== Ardour 7, LV2"
bash tests/ardour/run_lv2.sh build
timings+=("ardour, LV2: $((SECONDS - started)) s")
printf '=== times\n'
printf '  %s\n' "${timings[@]}"
