#!/usr/bin/env bash
# Start-up to the first drawn frame with a warm texture cache: runs the
# game's start (bench/first_frame) RUNS times (default 7) after one run that
# fills the cache, and prints each time and the median, in milliseconds.
# Needs a display: run it under xvfb-run or on a desktop.
#
#   bench/first_frame.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
"$build/grappler_first_frame" "$(date +%s%N)" >/dev/null 2>&1  # fills the texture cache
times=()
for ((i = 0; i < runs; i++)); do
  times+=("$("$build/grappler_first_frame" "$(date +%s%N)" 2>/dev/null)")
done
echo "first frame, ms: ${times[*]}"
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print "median, ms: " a[int((NR + 1) / 2)]}'
