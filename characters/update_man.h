#pragma once
// One wrestler's behaviour for one step.
#include "sim/character_state.h"

// Measures, reads commands, runs routines and gait, then balance and pose.
void updateMan(Man& man, Man* opponent);
