#pragma once
// Pads that rumble: what a wrestler's tick feels like to the pad that drives it.
#include "sim/input_state.h"

// Output only, after a tick: for each pad, the length in milliseconds of the
// rumble pulse its wrestler's tick asks for (a hard knock on its boxes, or its
// fall), 0 for none. Reading it never changes the game.
void padRumbleAfterTick(int pulseMilliseconds[maxPads]);
// Forgets what the rumble last saw (tests run many games in one process).
void resetPadRumble();
