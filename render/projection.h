#pragma once
// The two transforms that do not come from the scene: the projection, fixed
// once, and the view built from the camera every frame. Matrices are
// row-vector (a point v lands at v·M), left-handed, depth 0..1, stored by rows.
#include "physics/mat3.h"
#include "physics/vec3.h"

extern float aspectRatio;      // width / height the projection is made for
extern float projectionMatrix[16];
extern float viewMatrix[16];

// Tangents of the half view angles across (tx) and up (ty) for a picture of
// that aspect: the vertical half angle is at least atan 0.55, so on wide
// pictures the horizontal one grows.
void viewTangents(float aspect, float* tx, float* ty);
// The perspective for aspectRatio (vertical half angle at least atan 0.55 on
// wide screens) and the picking factors for the window's size.
void setProjection();
// Only the picking factors, for the window's size: clicks aim through them,
// so they change only at a tick boundary (a window resize is an input).
void setPickFactors();
// The view from a camera whose orientation rows are its axes in world
// coordinates: a world point v lands at orientation·(v − eye).
void setViewTransform(const Mat3& orientation, Vec3 eye);
