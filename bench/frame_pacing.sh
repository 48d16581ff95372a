#!/usr/bin/env bash
# The game's pace on a slow renderer: ticks and pictures per second of wall
# time while it shows a match of four computer wrestlers, at 1, 4 and 12
# lights, and the processor it uses on the settled menu at 1 and 4 lights. Runs the real game
# (`grappler`) on software OpenGL in a virtual X display of its own.
#
#   bench/frame_pacing.sh [GRAPPLER] [SIM] [SECONDS]
#
# GRAPPLER is the game to measure (default build/grappler; give an older
# build's to compare), SIM the runner that records the match it replays
# (default build/grappler-sim), SECONDS how long each measurement runs
# (default 20). Needs xvfb-run and xdotool.
#
# Ticks and pictures per second: the game's GRAPPLER_FRAME_STATS lines, the
# last five seconds measured. A game without them gets "-" for pictures and,
# for ticks, the replay viewer's count of ticks shown when Esc ends it over
# the whole run, start-up included (so marked "<": a little too low). Processor: user and system time of the process
# over the measured seconds, in percent of one processor.
set -euo pipefail
game=$(realpath "${1:-build/grappler}")
sim=$(realpath "${2:-build/grappler-sim}")
seconds=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -z "${BENCH_INSIDE_X:-}" ]]; then
  BENCH_INSIDE_X=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$game" "$sim" "$seconds"
fi

export LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null GRAPPLER_FRAME_STATS=1
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CONFIG_HOME/Fernwick/Tumblefolk"

# The stored settings: windowed, shadow choice $1 (0: one light, 2: four, 3: twelve), no sound.
settings() {
  python3 -c "import struct,sys; sys.stdout.buffer.write(struct.pack('<6i', 0, 0, 0, 0, $1, 0))" \
    > "$XDG_CONFIG_HOME/Fernwick/Tumblefolk/configf"
}

# Processor time of process $1 so far, in clock ticks.
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The last frame-stats line's pictures per second in log $1, or "-".
frames() { grep -o '[0-9.]* frames/s' "$1" | tail -1 | cut -d' ' -f1 || true; }

"$sim" --men 4 --clock 5 --ticks $((120 * (seconds + 10))) --record "$work/match.tbr" > /dev/null
hz=$(getconf CLK_TCK)
# A first run fills the texture cache, so that start-up takes little of what is measured.
settings 2
"$game" --replay "$work/match.tbr" 2> /dev/null &
pid=$!
sleep 8
kill $pid
wait $pid 2>/dev/null || true
printf '%-22s %10s %10s %10s\n' "" "ticks/s" "frames/s" "processor"
for choice in 0 2 3; do
  settings $choice
  "$game" --replay "$work/match.tbr" 2> "$work/replay.log" &
  pid=$!
  sleep 3
  before=$(cpu $pid)
  sleep "$seconds"
  after=$(cpu $pid)
  # Esc ends the viewer, which then says how many ticks it showed.
  for ((i = 0; i < 10; i++)); do
    kill -0 $pid 2>/dev/null || break
    xdotool key Escape
    sleep 1
  done
  wait $pid || true
  shown=$(grep -o '[0-9]* of [0-9]* ticks' "$work/replay.log" | cut -d' ' -f1 || true)
  f=$(frames "$work/replay.log")
  t=$(grep -o '[0-9.]* ticks/s' "$work/replay.log" | tail -1 | cut -d' ' -f1 || true)
  lights=$([[ $choice == 0 ]] && echo 1 || ([[ $choice == 2 ]] && echo 4 || echo 12))
  printf '%-22s %10s %10s %9s%%\n' "match, $lights light(s)" \
    "${t:-$(awk -v s="$shown" -v t="$((seconds + 3))" 'BEGIN {printf "<%.1f", s / t}')}" "${f:--}" \
    "$(awk -v a="$before" -v b="$after" -v hz="$hz" -v t="$seconds" 'BEGIN {printf "%.0f", 100 * (b - a) / hz / t}')"
done

# The menu, settled: the launcher's PLAY GAME, then the signs left alone.
for choice in 0 2; do
  settings $choice
  "$game" 2> "$work/menu.log" &
  pid=$!
  sleep 4
  xdotool mousemove 372 418 click 1
  sleep 6
  before=$(cpu $pid)
  sleep "$seconds"
  after=$(cpu $pid)
  kill $pid
  wait $pid 2>/dev/null || true
  t=$(grep -o '[0-9.]* ticks/s' "$work/menu.log" | tail -1 | cut -d' ' -f1 || true)
  f=$(frames "$work/menu.log")
  printf '%-22s %10s %10s %9s%%\n' "menu, settled, $([[ $choice == 0 ]] && echo 1 || echo 4) light(s)" "${t:--}" "${f:--}" \
    "$(awk -v a="$before" -v b="$after" -v hz="$hz" -v t="$seconds" 'BEGIN {printf "%.0f", 100 * (b - a) / hz / t}')"
done
