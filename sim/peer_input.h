#pragma once
// Several machines playing one match: each machine's keyboard rows drive that
// machine's own wrestlers. Every machine applies the same input lists, so the
// key states of all of them live here side by side: source 0 is the host's
// keyboard (the ordinary keyDown table), sources 1..3 the joining machines'.
//
// Which source's rows drive a slot is itself an input (InputSlotDriver), so a
// replay of a match played online carries it like any key.
#include <cstdint>

#include "sim/input_state.h"

// The command rows' keys a keyboard player presses, and Space (a rematch).
bool isPlayerKey(int row, int scanCode);
// The key of command bit `bit` (0..5) in keyboard row `row` (0 or 1), or 0.
int playerRowKey(int row, int bit);

void onPeerKey(int source, int scanCode, bool down);
// Sets slot `slot`'s driver and, when that wrestler exists, its controller.
void onSlotDriver(int slot, int kind, int source);
// The controllerKind newMatch gives slot `slot` (`usual` without a driver).
int32_t slotControllerKind(int slot, int32_t usual);
// The source whose keys drive wrestler slot `slot`.
int slotKeySource(int slot);

// No drivers, no joining keyboards (tests and the replay start use it).
void resetPeerInput();
