#pragma once
// The default dojo, built by code, and the boxes thrown at the menu.
#include "math/vec3.h"

// Empties the world and builds the dojo; `material` colours all but the floor.
void buildDojo(int material = 0);
// Throws a 2.4-wide box from `start` so that it is near `target` after `time` (> 0) steps.
void launchBox(Vec3 start, Vec3 target, float time, int material);
