#pragma once
// Computer opponents.
#include <cstdint>

#include "math/vec3.h"
#include "sim/character_state.h"

// The command word of a computer wrestler for this step.
int32_t computerCommands(Man& man, Man& opponent);
// The best opponent for `man` given its horizontal axes; null when there is none.
Man* chooseOpponent(const Man& man, Vec3 forward, Vec3 side);
