#pragma once
// One number for the simulated state: boxes, joints, wrestlers, the random
// generators, the camera (clicks are aimed through it) and the game-flow
// fields. Two runs that agree on it agree on the simulation; a replay checks
// it every 120 ticks, and so will peers playing online.
#include <cstdint>

uint64_t worldHash();
