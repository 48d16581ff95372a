#include "game/camera.h"

#include <cmath>

#include "app/app_state.h"
#include "characters/measure.h"
#include "game/world.h"

Camera camera = {
    {0, 15, -100}, {0, 0, 0}, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 1.5f, 0.5f, 0, 10, 0, {0, 0, 0},
};

void resetCamera() {
  camera.camPos = makeVec3(0, 15, -100);
  camera.camVel = makeVec3(0, 0, 0);
  camera.prevTarget = makeVec3(0, 0, 0);
  camera.camPitch = camera.camYaw = camera.camRoll = 0;
  camera.camPitchRate = camera.camYawRate = camera.camRollRate = 0;
  camera.viewYaw = 1.5f;
  camera.viewYawOffset = 0.5f;
  camera.orbitAngle = 0;
  camera.zoom = 10;
}

namespace {

// Approximate centre of the smallest sphere around the centres: a descent
// toward the farthest centre with a growing or shrinking step. Returns the radius.
float findGroupCentre(const Vec3* centres, int count) {
  if (count == 0) {
    camera.groupCentre = makeVec3(0, 0, 0);
    return 50;
  }
  Vec3 c = camera.groupCentre;
  float step = 0.1f, best = 1e35f, maxd = 0;
  Vec3 previousC = c, previousD = makeVec3(0, 0, 0);
  for (int iteration = 0; iteration < 64; ++iteration) {
    maxd = 0;
    Vec3 d = makeVec3(0, 0, 0);
    for (int w = 0; w < count; ++w) {
      Vec3 e = sub(centres[w], c);
      if (lengthSquared(e) > maxd) {
        maxd = lengthSquared(e);
        d = normalized(e);
      }
    }
    if (maxd <= best) {
      best = maxd;
      step *= 1.1f;
    } else {
      step *= 0.7f;
      c = previousC;
      d = previousD;
    }
    previousC = c;
    previousD = d;
    addTo(c, scale(d, step));
  }
  camera.groupCentre = previousC;
  return std::sqrt(maxd);
}

// Orbit and zoom keys; returns this tick's orbit step.
float readCameraKeys() {
  float orbitStep = 0;
  if (world.gameState == StateOver || world.gameState == StateHiddenPart) {
    camera.viewYawOffset = 0;
    float speed = world.gameState == StateHiddenPart ? 0.02f : 0.008f;
    if (keyDown[scan::PageUp]) orbitStep = speed;
    if (keyDown[scan::Home]) orbitStep -= speed;
  } else {
    camera.viewYawOffset = world.gameState == StateFighting ? 0.5f : 0;
  }
  if (keyDown[scan::KeypadPlus]) camera.zoomRate -= 0.017f;
  if (keyDown[scan::KeypadMinus]) camera.zoomRate += 0.017f;
  camera.zoomRate *= 0.9f;
  camera.zoom += camera.zoomRate;
  if (camera.zoom < minZoom) camera.zoom = minZoom;
  if (camera.zoom > maxZoom) camera.zoom = maxZoom;
  camera.orbitAngle += orbitStep;
  return orbitStep;
}

// Destination `p` and look point `e`; turns viewYaw toward the side view.
void findDestination(const Vec3* centres, int count, Vec3 secondCentreNow, float radius, Vec3& p,
                     Vec3& e) {
  if (count == 0) {
    p = makeVec3(0, 40, -100);
    e = makeVec3(0, 0, 0);
    return;
  }
  Vec3 t = centres[0], q = t;
  float dist = 50;
  if (count == 2) {
    q = secondCentreNow;
    dist = 1.37f * std::sqrt(lengthSquared(sub(t, q))) + 3 * camera.zoom - 20;
  } else if (count >= 3) {
    t = q = camera.groupCentre;
    dist = camera.zoom * 0.1f * radius * 2.8f;
  }
  if (dist < 4 * camera.zoom) dist = 4 * camera.zoom;
  Vec3 v = sub(q, t);
  v.y = 0;
  if (v.x * v.x + v.z * v.z < 0.0001f) v = makeVec3(-1, 0, 1);
  normalize(v);
  float a = camera.viewYaw - camera.viewYawOffset;
  Vec3 w = makeVec3(std::cos(a), 0, std::sin(a));
  Vec3 r = cross(w, makeVec3(0, 0.75f, 0));
  camera.viewYaw += 0.9f * dot(r, v) / dist;
  rotateByVector(r, makeVec3(0, camera.orbitAngle + camera.viewYawOffset, 0));
  r = scale(r, dist);
  e = scale(add(t, q), 0.5f);
  p = add(e, r);
  p.y = camera.groupCentre.y + 11 + 0.3f * (dist - 45);
}

// Damped pursuit of the destination, picking up the destination's own motion.
void moveToward(Vec3 p, float orbitStep) {
  float s = 0.0003f;
  if (world.gameState == StateOver && lengthSquared(sub(p, camera.camPos)) > 100) s = 0.002f;
  addTo(camera.camVel, scale(sub(sub(p, camera.prevTarget), camera.camVel), 30 * s));
  Vec3 side = mulTransposedVec(world.cameraOrientation, makeVec3(0.6f * orbitStep, 0, 0));
  addTo(camera.camVel, scale(add(sub(p, camera.camPos), side), s));
  camera.camVel = scale(camera.camVel, 0.98f);
  camera.prevTarget = p;
  addTo(camera.camPos, scale(sub(p, camera.camPos), 0.01f));
  addTo(camera.camPos, camera.camVel);
}

// The angles take effect on the next tick: aim at `e` with a damped turn.
void aimAt(Vec3 e) {
  Vec3 l = mulVec(world.cameraOrientation, sub(e, camera.camPos));
  float k = 1 / std::sqrt(lengthSquared(l));
  camera.camPitchRate = 0.8f * (camera.camPitchRate + 0.016f * l.y * k);
  camera.camYawRate = 0.8f * (camera.camYawRate - 0.016f * l.x * k);
  camera.camRollRate *= 0.8f;
  camera.camPitch += camera.camPitchRate;
  camera.camYaw += camera.camYawRate;
  camera.camRoll += camera.camRollRate;
}

}  // namespace

void updateCameraFor(const Vec3* centres, int count, Vec3 secondCentreNow) {
  float radius = findGroupCentre(centres, count);
  float orbitStep = readCameraKeys();
  Vec3 p, e;
  findDestination(centres, count, secondCentreNow, radius, p, e);
  moveToward(p, orbitStep);
  if (world.gameState == StateMenu) {
    camera.camPos = makeVec3(-129, 17, 6);
    camera.camPitch = 0.05f;
    camera.camYaw = -1.6650441f;
    camera.camRoll = 0;
  }
  world.cameraPosition = camera.camPos;
  Mat3 orientation = identity();
  rotateColumns12(orientation, camera.camPitch);
  rotateColumns02(orientation, camera.camYaw);
  rotateColumns01(orientation, camera.camRoll);
  world.cameraOrientation = orientation;
  aimAt(e);
}

void updateCamera() {
  Vec3 centres[maxWrestlers];
  int count = world.wrestlerCount;
  for (int w = 0; w < count; ++w) centres[w] = world.wrestlers[w].centreOfMass;
  Vec3 secondNow = count == 2 ? massCentre(world.wrestlers[1]) : makeVec3(0, 0, 0);
  updateCameraFor(centres, count, secondNow);
}
