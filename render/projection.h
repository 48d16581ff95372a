#pragma once
// The two transforms that do not come from the scene: the projection, fixed
// once, and the view built from the camera every frame. Matrices are
// row-vector (a point v lands at v·M), left-handed, depth 0..1, stored by rows.
#include "math/mat3.h"
#include "math/vec3.h"
#include "sim/picking.h"

extern float projectionMatrix[16];
extern float viewMatrix[16];

// The perspective for aspectRatio (vertical half angle at least atan 0.55 on
// wide screens) and the picking factors for the window's size.
void setProjection();
// The view from a camera whose orientation rows are its axes in world
// coordinates: a world point v lands at orientation·(v − eye).
void setViewTransform(const Mat3& orientation, Vec3 eye);
