#!/usr/bin/env bash
# Makes the README's picture of the LV2 face, docs/face.png: the UI library in a window on a
# virtual display, fed the reports of a stereo loop being overdubbed, as tests/lv2/ui's window
# test feeds it. Builds what it needs in build/ (the native flavour).
# Usage: scripts/ui_screenshot.sh [OUT.png] [WIDTH HEIGHT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/face.png}
width=${2:-800}
height=${3:-300}
[[ -d build ]] || cmake --preset native >/dev/null
cmake --build build --target kestrune_ui ui_snapshot -j2 >/dev/null
mkdir -p "$(dirname "$out")"
tests/lv2/ui/with_xvfb.sh build/tests/lv2/ui/ui_snapshot \
    build/lib/lv2/kestrune.lv2/kestrune_ui.so "$out" "$width" "$height"
echo "wrote $out (${width}x$height)"
