#pragma once
// The leg state machine: standing, stepping, down, getting up, rolling, swimming.
#include "sim/character_state.h"
#include "characters/man_step.h"

// Gait states.
enum Gait : int32_t {
  GaitStanding = 0, GaitDown = 3, GaitLifting = 8, GaitSwinging = 9,
  GaitGettingUp = 12, GaitRolling = 13, GaitSwimming = 14
};

// Runs one step of the gait; true when updateMan must stop after it.
bool runGait(Man& man, ManStep& step);
