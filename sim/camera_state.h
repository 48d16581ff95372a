#pragma once
// The automatic camera's own motion. It is simulated, not merely shown: the
// menu's and the hidden part's clicks aim along rays through it.
#include "math/mat3.h"
#include "math/vec3.h"

struct Camera {
  Vec3 camPos = {0, 15, -100};  // simulated camera position
  Vec3 camVel = {0, 0, 0};          // its velocity per tick
  Vec3 prevTarget = {0, 0, 0};      // last tick's destination point
  float camPitch = 0, camYaw = 0, camRoll = 0;               // radians
  float camPitchRate = 0, camYawRate = 0, camRollRate = 0;   // change per tick, radians
  float viewYaw = 1.5f;        // heading of the line the camera looks at the fight along, radians
  float viewYawOffset = 0.5f;  // extra heading while fighting, radians
  float orbitAngle = 0;     // heading added by the orbit keys, radians
  float zoom = 10;           // distance factor, minZoom .. maxZoom
  float zoomRate = 0;       // zoom change per tick; survives resets
  Vec3 groupCentre = {0, 0, 0};     // centre of the wrestlers' bounding sphere; survives resets
};
