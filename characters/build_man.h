#pragma once
// Building one wrestler from the body plan.
#include "math/vec3.h"
#include "sim/character_state.h"

struct Joint;

// Builds a complete wrestler into `man` at `position` (the soles 1.3 above it),
// facing `facing` radians (0 faces +z). Leaves action and controllerKind 0.
void buildMan(Man& man, Vec3 position, float facing, int material, Man* opponent);
// Moves the body on the far side of `joint` so that both anchors meet and both
// bodies share the orientation of the body on side `fromSide` (0 = bodyA).
void placeJoint(Joint& joint, int fromSide);
// Slot number of a wrestler in the wrestler table.
int manIndex(const Man& man);
