#!/usr/bin/env bash
# Start-up to the first drawn frame, against the floor under it: a bare SDL
# window with an OpenGL 3.3 core context, cleared and shown once
# (bench/first_frame). Each round runs, in turn, the bare window, the game
# with a warm texture cache and the game with none (cold: an empty
# XDG_CACHE_HOME),
# so that the machine's load weighs on all alike. Prints each time, the
# medians in milliseconds and the ratios game ÷ bare window.
# Needs a display: run it under xvfb-run or on a desktop.
#
#   bench/first_frame.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/warm"
cd "$work"
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
XDG_CACHE_HOME=$work/warm "$build/grappler_first_frame" "$(date +%s%N)" >/dev/null 2>&1  # fills the texture cache
bare=() warm=() cold=()
for ((i = 0; i < rounds; i++)); do
  bare+=("$("$build/grappler_bare_window" "$(date +%s%N)" 2>/dev/null)")
  warm+=("$(XDG_CACHE_HOME=$work/warm "$build/grappler_first_frame" "$(date +%s%N)" 2>/dev/null)")
  mkdir "$work/cold$i"
  cold+=("$(XDG_CACHE_HOME=$work/cold$i "$build/grappler_first_frame" "$(date +%s%N)" 2>/dev/null)")
  rm -rf "$work/cold$i"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "bare window, ms:       ${bare[*]}"
echo "first frame warm, ms:  ${warm[*]}"
echo "first frame cold, ms:  ${cold[*]}"
b=$(median "${bare[@]}") w=$(median "${warm[@]}") c=$(median "${cold[@]}")
echo "medians, ms: bare window $b, warm $w, cold $c"
awk -v b="$b" -v w="$w" -v c="$c" 'BEGIN {printf "first frame / bare window: warm %.2f, cold %.2f\n", w / b, c / b}'
