#pragma once
// The sounds of ticks that may run again. Online, a tick first runs on a
// guess of the other machines' keys; when the guess was wrong it runs again
// from a snapshot, and what it sounds like may change. Of the first run's
// sounds, those the new run makes too go on; those it does not make are cut
// short; a sound only the new run makes is played late while it is fresh.

// How many ticks behind the newest first run a sound may start late.
constexpr int freshSoundTicks = 12;

// Plays the sounds tick `tick` queued on its first run (sim/tick_events.h),
// remembers them, and empties the queue.
void playFirstRunSounds(int tick);
// After tick `tick` ran again: settles its sounds against the ones heard as
// above, remembers the new run's, and empties the queue.
void settleRerunSounds(int tick);
// Forgets every tick (a new online match).
void forgetRunSounds();

struct RerunSoundCounts {
  int cut = 0;         // sounds of a wrong guess stopped
  int playedLate = 0;  // sounds started by a run again
};
RerunSoundCounts rerunSoundCounts();
