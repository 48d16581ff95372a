#pragma once
// Whether the ground a wrestler stands on goes on in some direction.
#include "math/vec3.h"
#include "sim/character_state.h"

// How far ahead of its feet a wrestler looks for floor before it lets itself
// be carried on: more than a walking wrestler needs to come to a stop.
constexpr float floorLookAhead = 10.0f;

// True when an immovable box holds the point `distance` from the middle of
// the wrestler's feet along the horizontal unit vector `direction`, a little
// below the height of its soles: the floor it stands on reaches that far
// there, with no drop in between that it would notice.
bool floorAhead(const Man& man, Vec3 direction, float distance);
