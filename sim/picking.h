#pragma once
// Clicks aim into the simulation: a window pixel becomes a direction in the
// camera's view through the pick factors in world.input, which follow the
// window's shape alone (never the size of a picture being drawn).

// Tangents of the half view angles across (tx) and up (ty) for a picture of
// that aspect: the vertical half angle is at least atan 0.55, so on wide
// pictures the horizontal one grows.
void viewTangents(float aspect, float* tx, float* ty);
// Only the picking factors, for the window's size: clicks aim through them,
// so they change only at a tick boundary (a window resize is an input).
void setPickFactors();
