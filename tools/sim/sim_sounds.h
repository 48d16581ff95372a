#pragma once
// --sounds: one JSON line for every sound effect and every music start the
// game asks of audio, stamped with the runner's tick.

// Starts listening at the audio seam.
void listenToSounds();
// The tick the next requests belong to: 0 before the first tick, then the
// number of the tick being run (the tick event printed after it has the same number).
void setSoundEventTick(int tick);
// While muted (ticks run a second time after --rewind), nothing is printed.
void setSoundEventsMuted(bool muted);
