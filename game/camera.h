#pragma once
// The automatic camera: finds a viewpoint from the side of the fight at a
// distance that keeps every wrestler in view, and moves and turns there with
// damped motion. Zoom keys at any time; orbit keys once a match is decided
// and in the hidden part; fixed on the menu.
#include "physics/mat3.h"
#include "physics/vec3.h"

struct Camera {
  Vec3 camPos;          // simulated camera position
  Vec3 camVel;          // its velocity per tick
  Vec3 prevTarget;      // last tick's destination point
  float camPitch, camYaw, camRoll;               // radians
  float camPitchRate, camYawRate, camRollRate;   // change per tick, radians
  float viewYaw;        // heading of the line the camera looks at the fight along, radians
  float viewYawOffset;  // extra heading while fighting, radians
  float orbitAngle;     // heading added by the orbit keys, radians
  float zoom;           // distance factor, minZoom .. maxZoom
  float zoomRate;       // zoom change per tick; survives resets
  Vec3 groupCentre;     // centre of the wrestlers' bounding sphere; survives resets
};

// The zoom keys reach from half to twice the starting distance (zoom 10).
// Farther out the camera would leave the floor behind and show the arena
// hanging in the void.
constexpr float minZoom = 5;
constexpr float maxZoom = 20;

extern Camera camera;

void resetCamera();
// One tick, before the physics step: writes world.cameraPosition and world.cameraOrientation.
void updateCamera();

// The tick's work for `count` wrestlers whose stored centres of mass are
// `centres`; `secondCentreNow` is wrestler 1's centre of mass measured now
// (used with exactly two wrestlers).
void updateCameraFor(const Vec3* centres, int count, Vec3 secondCentreNow);
