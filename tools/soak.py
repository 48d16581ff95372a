#!/usr/bin/env python3
"""Long matches through the headless runner, by hand (not in CI).

Runs grappler-sim over the arenas 0-5, two to four computer wrestlers, both
AI modes and many clocks, pressing Space every 1500 ticks so that a decided
match is followed by the next. From the trace it reports:

  - matches begun and decided, and the longest a match took from its
    placement to being decided;
  - undecided matches: one still waiting or fighting --stuck-after ticks
    after it was placed (default 6000), or when its run ended that long after;
  - non-finite values (a null in the trace, or a run that failed);
  - wrestlers that sank into the water (gait 14), with run and tick.

Rematches hide what happens long after a bout, so it also runs four
computers in the dojo for 12000 ticks without a rematch, --after-bout clocks
in each AI mode (default 20), and reports wrestlers that sink there.

Then it plays two computers in the dojo over --fair-clocks clocks (default
128) until the bout is over and reports each one's share of the wins.

    tools/soak.py --hours 10                 # about ten game hours
    tools/soak.py --hours 0.5 --jobs 2       # a short one
Exits with 1 when anything above was found, else 0.
"""
import argparse
import itertools
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

TICKS_PER_HOUR = 120 * 3600
SPACE_EVERY = 1500
TRACE_EVERY = 10


def run_command(sim, arena, men, stand, clock, ticks, rematches=True):
    cmd = [sim, "--arena", str(arena), "--men", str(men), "--clock", str(clock),
           "--ticks", str(ticks), "--trace", str(TRACE_EVERY)]
    if stand:
        cmd.append("--ai-stand")
    for k in range(SPACE_EVERY, ticks if rematches else 0, SPACE_EVERY):
        cmd += ["--key", f"{k}:0x39:down", "--key", f"{k + 1}:0x39:up"]
    return cmd


def has_null(value):
    if value is None:
        return True
    if isinstance(value, list):
        return any(has_null(v) for v in value)
    if isinstance(value, dict):
        return any(has_null(v) for v in value.values())
    return False


def soak_run(args, spec):
    arena, men, stand, clock, ticks, rematches = spec
    cmd = run_command(args.sim, arena, men, stand, clock, ticks, rematches)
    out = subprocess.run(cmd, capture_output=True, text=True)
    name = f"arena {arena} men {men} {'stand' if stand else 'walk'} clock {clock} ticks {ticks}"
    result = {"name": name, "failed": out.returncode != 0, "nonfinite": [], "gait14": [],
              "matches": 0, "decided": 0, "longest": 0, "undecided": []}
    placed, state, flagged = 0, 0, False
    result["matches"] = 1
    sunk = set()
    for line in out.stdout.splitlines():
        event = json.loads(line)
        if event.get("event") != "tick":
            continue
        tick = event["tick"]
        if has_null(event):
            result["nonfinite"].append(tick)
        new_state = event["state"]
        if new_state == 0 and state == 2:  # Space after a decided match: the next one
            result["matches"] += 1
            placed, flagged = tick, False
        if new_state == 2 and state != 2:
            result["decided"] += 1
            result["longest"] = max(result["longest"], tick - placed)
        if new_state in (0, 1) and not flagged and tick - placed >= args.stuck_after:
            result["undecided"].append(placed)
            flagged = True
        state = new_state
        for i, man in enumerate(event["men"]):
            if man["gait"] == 14 and i not in sunk:
                sunk.add(i)
                result["gait14"].append((i, tick))
    return result


def fair_run(sim, clock):
    out = subprocess.run([sim, "--men", "2", "--until-over", "--clock", str(clock), "--ticks", "20000"],
                         capture_output=True, text=True)
    end = json.loads(out.stdout.strip().splitlines()[-1])
    return end["placeOf"][0] if end["state"] == 2 else -1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sim", default=os.path.join(here, "..", "build", "grappler-sim"))
    parser.add_argument("--hours", type=float, default=10.0, help="game hours in all (120 ticks a second)")
    parser.add_argument("--ticks", type=int, default=36000, help="ticks of one run (default five game minutes)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--first-clock", type=int, default=0)
    parser.add_argument("--stuck-after", type=int, default=6000)
    parser.add_argument("--after-bout", type=int, default=20)
    parser.add_argument("--fair-clocks", type=int, default=128)
    args = parser.parse_args()

    runs = max(1, round(args.hours * TICKS_PER_HOUR / args.ticks))
    combos = list(itertools.product(range(6), (2, 3, 4), (False, True)))
    specs = [combos[i % len(combos)] + (args.first_clock + i * 7919 % 100003, args.ticks, True) for i in range(runs)]
    specs += [(0, 4, stand, clock, 12000, False) for clock in range(args.after_bout) for stand in (False, True)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda s: soak_run(args, s), specs))

    found = False
    total = {"matches": 0, "decided": 0}
    longest = 0
    for r in results:
        total["matches"] += r["matches"]
        total["decided"] += r["decided"]
        longest = max(longest, r["longest"])
        problems = []
        if r["failed"]:
            problems.append("the run failed")
        if r["nonfinite"]:
            problems.append(f"non-finite values from tick {r['nonfinite'][0]}")
        if r["undecided"]:
            problems.append(f"undecided matches placed at ticks {r['undecided']}")
        if r["gait14"]:
            problems.append("gait 14: " + ", ".join(f"wrestler {w} at tick {t}" for w, t in r["gait14"]))
        if problems:
            found = True
            print(f"{r['name']}: " + "; ".join(problems))
    hours = sum(spec[4] for spec in specs) / TICKS_PER_HOUR
    print(f"{len(specs)} runs, {hours:.2f} game hours: {total['matches']} matches, {total['decided']} decided, "
          f"longest from placement to decided {longest} ticks")
    print(f"undecided {sum(len(r['undecided']) for r in results)}, "
          f"runs with non-finite values {sum(1 for r in results if r['nonfinite'] or r['failed'])}, "
          f"gait 14 {sum(len(r['gait14']) for r in results)}")

    if args.fair_clocks > 0:
        with ThreadPoolExecutor(args.jobs) as pool:
            winners = list(pool.map(lambda c: fair_run(args.sim, c), range(args.fair_clocks)))
        wins = [winners.count(0), winners.count(1)]
        shares = [100.0 * w / len(winners) for w in wins]
        print(f"two computers in the dojo, clocks 0..{args.fair_clocks - 1}: wrestler 0 wins {wins[0]} "
              f"({shares[0]:.1f} %), wrestler 1 wins {wins[1]} ({shares[1]:.1f} %), "
              f"undecided {winners.count(-1)}")
        if winners.count(-1) or not all(39.0 <= s <= 61.0 for s in shares):
            found = True
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
