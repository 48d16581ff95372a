#!/usr/bin/env bash
# Start-up to the first drawn frame, against the floor under it: a bare SDL
# window with an OpenGL 3.3 core context, cleared and shown once
# (bench/first_frame). Each round runs, in turn, the bare window, the game
# with a warm texture cache and the game with none (cold: an empty
# XDG_CACHE_HOME),
# so that the machine's load weighs on all alike. Prints each time, the
# medians in milliseconds and the ratios game ÷ bare window. The game's first
# picture is the menu's texts on the dark its fade starts from; the time to
# the next, the first with the scene, is printed as well.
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
bare=() warm=() cold=() warmScene=() coldScene=()
for ((i = 0; i < rounds; i++)); do
  bare+=("$("$build/grappler_bare_window" "$(date +%s%N)" 2>/dev/null)")
  read -r first scene < <(XDG_CACHE_HOME=$work/warm "$build/grappler_first_frame" "$(date +%s%N)" 2>/dev/null)
  warm+=("$first") warmScene+=("$scene")
  mkdir "$work/cold$i"
  read -r first scene < <(XDG_CACHE_HOME=$work/cold$i "$build/grappler_first_frame" "$(date +%s%N)" 2>/dev/null)
  cold+=("$first") coldScene+=("$scene")
  rm -rf "$work/cold$i"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "bare window, ms:       ${bare[*]}"
echo "first frame warm, ms:  ${warm[*]}"
echo "first frame cold, ms:  ${cold[*]}"
b=$(median "${bare[@]}") w=$(median "${warm[@]}") c=$(median "${cold[@]}")
echo "medians, ms: bare window $b, warm $w, cold $c"
echo "the scene's first picture (the second), medians, ms: warm $(median "${warmScene[@]}"), cold $(median "${coldScene[@]}")"
awk -v b="$b" -v w="$w" -v c="$c" 'BEGIN {printf "first frame / bare window: warm %.2f, cold %.2f\n", w / b, c / b}'
