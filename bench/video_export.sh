#!/usr/bin/env bash
# A video export's time split into drawing, read-back and encoding
# (bench/video_export) at 640x360 and 1280x720 with 4 lights: records a
# 10 s match of four computer wrestlers as a replay, then exports it, each
# frame drawn, read back and exported in turn. Needs a display: run it
# under xvfb-run or on a desktop.
#
#   bench/video_export.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/grappler-sim" --men 4 --clock 7 --ticks 1200 --record "$work/match.tbr" >/dev/null
for size in 640x360 1280x720; do
  "$build/grappler_video_export_bench" "$work/match.tbr" "$size" "$work/match.mp4" 2>/dev/null
done
