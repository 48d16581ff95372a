#!/usr/bin/env bash
# A video export's time split into drawing, read-back and encoding
# (bench/video_export) at 640x360 and 1280x720 with 4 lights: records a
# 20 s match of four computer wrestlers as a replay, then exports it,
# pass after pass, ROUNDS times (default 3). Needs a display: run it under
# xvfb-run or on a desktop.
#
#   bench/video_export.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/grappler-sim" --men 4 --clock 7 --ticks 2400 --record "$work/match.tbr" >/dev/null
for size in 640x360 1280x720; do
  "$build/grappler_video_export_bench" "$work/match.tbr" "$size" "$work/match.mp4" "$rounds" 2>/dev/null
done
