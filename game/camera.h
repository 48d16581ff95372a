#pragma once
// The automatic camera: finds a viewpoint from the side of the fight at a
// distance that keeps every wrestler in view, and moves and turns there with
// damped motion. Zoom keys at any time; orbit keys once a match is decided
// and in the hidden part; fixed on the menu.
#include "sim/camera_state.h"

// The zoom keys reach from half to twice the starting distance (zoom 10).
// Farther out the camera would leave the floor behind and show the arena
// hanging in the void.
constexpr float minZoom = 5;
constexpr float maxZoom = 20;

void resetCamera();
// After a match's wrestlers are placed: the camera stands where it frames
// them all, looking at them, still, as it would settle there.
void frameWrestlers();
// One tick, before the physics step: writes world.cameraPosition and world.cameraOrientation.
void updateCamera();

// The tick's work for `count` wrestlers whose stored centres of mass are
// `centres`; `secondCentreNow` is wrestler 1's centre of mass measured now
// (used with exactly two wrestlers).
void updateCameraFor(const Vec3* centres, int count, Vec3 secondCentreNow);
