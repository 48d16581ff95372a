#pragma once
// Cutting a box by a plane (the arena language's cutplane).
#include "physics/box.h"

// Keeps the part of `box` where dot(n, p) > d for box-local p; the mass
// properties follow only when the box is finished (finishBox).
void cutPlane(Box& box, Vec3 n, float d);
