#pragma once
// How the game sounds, as the settings of this run chose it.
extern int soundOn;      // 0 silent, 1 sound (the stored configuration decides)
extern int tickDivisor;  // divides the tick clock, and so the mixer's rate
