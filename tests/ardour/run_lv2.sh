#!/usr/bin/env bash
# tests/ardour/run_lv2.sh BUILD_DIR: the LV2 edition (urn:kestrune:loop) in Ardour 7, headless,
# and its loop kept in the saved session.
#   1. A session in which the plug-in gets a noise burst on its audio input and Record commands
#      on its MIDI input; ardour7-export renders it: the burst comes back one loop later.
#   2. Ardour plays the session in real time, saves it (the plug-in's state with it) and closes
#      it: the session's plugins/ folder holds the loop as a 32-bit float WAV file.
#   3. The MIDI region is taken off and the session rendered again: the loop that was saved plays,
#      with no command to record it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run_lv2.sh BUILD_DIR}" && pwd)
python=/usr/bin/python3  # Debian's, with python3-numpy and python3-mido
work=$build/ardour-lv2-test
source "$here/ardour_env.sh"
# LV2_PATH replaces the search path; Ardour adds its own bundles to it.
export LV2_PATH=$build/lib/lv2
session=$work/kestrune

step session ardour7-lua "$here/make_session.lua" "$session" kestrune urn:kestrune:loop
step regions "$python" "$here/add_regions.py" "$session" kestrune
export_step export ardour7-export -b float -o "$work/render.wav" "$session" kestrune
"$python" "$here/check_render.py" "$work/render.wav"

step play ardour7-lua "$here/play_and_save.lua" "$session" kestrune 3.5
state=$(ls -d "$session"/plugins/*/state* | sort -V | tail -n 1)
if ! soxi "$state/loop.wav" >"$work/soxi.log" 2>&1 || grep -qi warn "$work/soxi.log" ||
    ! grep -q 'Channels *: 1' "$work/soxi.log" || ! grep -q '= 44100 samples' "$work/soxi.log"; then
    echo "ardour test: the saved state $state has no one-second mono loop.wav:" >&2
    cat "$work/soxi.log" "$state/state.ttl" >&2
    exit 1
fi
echo "saved: $state/loop.wav, $(grep -o '= [0-9]* samples' "$work/soxi.log")"

step drop-midi "$python" "$here/drop_midi_region.py" "$session" kestrune
export_step replay ardour7-export -b float -o "$work/replay.wav" "$session" kestrune
"$python" "$here/check_replay.py" "$work/replay.wav"
