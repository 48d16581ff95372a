#pragma once
// The bout routine (waiting, crouching at the line, bows, cheers) and the pushes.
#include "sim/character_state.h"
#include "characters/man_step.h"

// Routine states.
enum Action : int32_t {
  ActionFree = 0, ActionGettingReady = 1, ActionAtLine = 2, ActionRising = 3,
  ActionWaiting = 4, ActionDecided = 5, ActionBowing = 6, ActionGesturing = 7,
  ActionCheering = 8
};

// One step of the routine state machine.
void runAction(Man& man, ManStep& step, Man& opponent);
// One step of the push state machine.
void runPush(Man& man, ManStep& step, Man& opponent);
// Starts cheering and plays the cheer on channel channelArg xor 3.
void cheer(Man& man, int channelArg);
