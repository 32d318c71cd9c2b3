#!/usr/bin/env bash
# Configures and builds one flavour of the project: native (default), 32, asan, tsan, win32,
# win64, fuzz or fuzz-ub. Each is a preset of CMakePresets.json (its folder, toolchain, options
# and, for the tsan and fuzz flavours, their targets), with our own code's warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-native}
presets=$(cmake --list-presets=build)
if [[ $presets != *"  \"$flavour\""* ]]; then
  echo "unknown flavour: $flavour (native, 32, asan, tsan, win32, win64, fuzz or fuzz-ub)" >&2
  exit 2
fi
cmake --preset "$flavour" >/dev/null
cmake --build --preset "$flavour" -j "$(nproc)"
