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

// How near the end of the world's floor a wrestler may come after the bout
// before it turns back: room for a stumble and for the steps turning takes.
constexpr float voidMargin = 45.0f;

// True when, within `distance` of the wrestler's feet in one of eight
// directions, nothing immovable lies at the height it stands at or a little
// below: beyond is the void. `floorMiddle` is then the centre of the
// immovable box under its feet. False when no such box holds it up.
bool voidNear(const Man& man, float distance, Vec3& floorMiddle);
