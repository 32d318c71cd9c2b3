#!/usr/bin/env bash
# check_lv2apply.sh LV2_DIR KESTRUNE VST_PLUGIN: lv2apply renders a mono and a stereo file
# through the two LV2 editions with their control ports set, and kestrune renders them through
# the VST 2 plug-in with the same settings: the results are the same, sample for sample.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export LV2_PATH=$(cd "$1" && pwd)
kestrune=$2
vst=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settings=("Feedback=0.5" "Loop Mix=0.8" "Dry Mix=0.3")
controls=(-c feedback 0.5 -c loop_mix 0.8 -c dry_mix 0.3)
sox -n -r 44100 -c 1 -b 32 -e floating-point "$work/mono.wav" synth 3 sine 220 vol 0.5
sox -n -r 44100 -c 2 -b 32 -e floating-point "$work/stereo.wav" synth 3 sine 220 pinknoise vol 0.5
for input in mono:urn:kestrune:loop stereo:urn:kestrune:loop-stereo-in; do
    name=${input%%:*}
    uri=${input#*:}
    lv2apply -i "$work/$name.wav" -o "$work/$name-lv2.wav" "${controls[@]}" "$uri"
    set_args=()
    for setting in "${settings[@]}"; do
        set_args+=(--set "$setting")
    done
    "$kestrune" render "$vst" -i "$work/$name.wav" -o "$work/$name-vst.wav" "${set_args[@]}" --quiet
    echo -n "$uri: "
    /usr/bin/python3 "$here/same_samples.py" "$work/$name-lv2.wav" "$work/$name-vst.wav"
done
