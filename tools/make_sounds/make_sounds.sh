#!/usr/bin/env bash
# Remakes data/sounds/*.wav (GSM 6.10 WAVE, encoded by sox) from the synthesis
# in make_sounds.cpp. The build embeds those files into the game by itself.
#   tools/make_sounds/make_sounds.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake --build "$build" --target make_sounds >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build"/make_sounds "$work" >/dev/null
names=(thump wood_break heavy_step knock cheer box_hit)
for name in "${names[@]}"; do
  sox "$work/$name.pcm.wav" -e gsm-full-rate "data/sounds/$name.wav"
done
