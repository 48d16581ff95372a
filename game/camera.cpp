/*
 * Moves the automatic camera once per tick. updateCamera passes the wrestlers' stored centres of
 * mass to updateCameraFor, which finds the group's centre and radius, reads the zoom and orbit
 * keys, works out a destination and look point, moves the position there with damped pursuit,
 * builds the orientation from pitch, yaw and roll, and finally updates those angles toward the
 * look point. frameWrestlers instead places the camera directly where it would settle, at the
 * start of a match. All state lives in world.camera and carries over from tick to tick;
 * groupCentre also seeds the next centre search.
 */
#include "game/camera.h"

#include <cmath>

#include "characters/measure.h"
#include "sim/input_state.h"
#include "sim/simulation.h"

void resetCamera() {
  world.camera.camPos = makeVec3(0, 15, -100);
  world.camera.camVel = makeVec3(0, 0, 0);
  world.camera.prevTarget = makeVec3(0, 0, 0);
  world.camera.camPitch = world.camera.camYaw = world.camera.camRoll = 0;
  world.camera.camPitchRate = world.camera.camYawRate = world.camera.camRollRate = 0;
  world.camera.viewYaw = 1.5f;
  world.camera.viewYawOffset = 0.5f;
  world.camera.orbitAngle = 0;
  world.camera.zoom = 10;
}

namespace {

// Approximate centre of the smallest sphere around the centres: a descent
// toward the farthest centre with a growing or shrinking step. Returns the radius.
float findGroupCentre(const Vec3* centres, int count) {
  // With no wrestlers the centre goes to the origin and the radius is a fixed 50.
  if (count == 0) {
    world.camera.groupCentre = makeVec3(0, 0, 0);
    return 50;
  }
  // The search starts from last tick's centre, so 64 iterations only need to follow the group's
  // motion.
  Vec3 c = world.camera.groupCentre;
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
    // If the farthest distance did not grow, the step grows by 1.1 (0.1 becomes 0.11). Otherwise
    // the step shrinks by 0.7, and the point and direction fall back to the last accepted ones
    // before the next move.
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
  world.camera.groupCentre = previousC;
  return std::sqrt(maxd);
}

// Orbit and zoom keys; returns this tick's orbit step.
float readCameraKeys() {
  float orbitStep = 0;
  if (world.gameState == StateOver || world.gameState == StateHiddenPart) {
    world.camera.viewYawOffset = 0;
    float speed = world.gameState == StateHiddenPart ? 0.02f : 0.008f;
    if (world.input.keyDown[scan::PageUp]) orbitStep = speed;
    if (world.input.keyDown[scan::Home]) orbitStep -= speed;
  } else {
    world.camera.viewYawOffset = world.gameState == StateFighting ? 0.5f : 0;
  }
  // The rate decays by 0.9 each tick. A held key therefore settles where r = 0.9(r ∓ 0.017), a
  // zoom change of about 0.153 per tick.
  if (world.input.keyDown[scan::KeypadPlus]) world.camera.zoomRate -= 0.017f;
  if (world.input.keyDown[scan::KeypadMinus]) world.camera.zoomRate += 0.017f;
  world.camera.zoomRate *= 0.9f;
  world.camera.zoom += world.camera.zoomRate;
  if (world.camera.zoom < minZoom) world.camera.zoom = minZoom;
  if (world.camera.zoom > maxZoom) world.camera.zoom = maxZoom;
  world.camera.orbitAngle += orbitStep;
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
  // Two wrestlers 10 apart at zoom 10 give 13.7 + 30 − 20 = 23.7, which the floor below raises to
  // 40.
  if (count == 2) {
    q = secondCentreNow;
    dist = 1.37f * std::sqrt(lengthSquared(sub(t, q))) + 3 * world.camera.zoom - 20;
  } else if (count >= 3) {
    t = q = world.camera.groupCentre;
    dist = world.camera.zoom * 0.1f * radius * 2.8f;
  }
  if (dist < 4 * world.camera.zoom) dist = 4 * world.camera.zoom;
  Vec3 v = sub(q, t);
  v.y = 0;
  // A single wrestler, or two standing one above the other, has no horizontal line between them,
  // so a fixed diagonal is used and normalize never sees zero.
  if (v.x * v.x + v.z * v.z < 0.0001f) v = makeVec3(-1, 0, 1);
  normalize(v);
  float a = world.camera.viewYaw - world.camera.viewYawOffset;
  Vec3 w = makeVec3(std::cos(a), 0, std::sin(a));
  Vec3 r = cross(w, makeVec3(0, 0.75f, 0));
  // dot(r, v) is zero once r is at right angles to the wrestlers' line, so viewYaw drifts toward
  // the side view. Far views turn more slowly because the step is divided by dist.
  world.camera.viewYaw += 0.9f * dot(r, v) / dist;
  rotateByVector(r, makeVec3(0, world.camera.orbitAngle + world.camera.viewYawOffset, 0));
  r = scale(r, dist);
  e = scale(add(t, q), 0.5f);
  p = add(e, r);
  // The height follows the group centre and rises 0.3 per unit of distance beyond 45.
  p.y = world.camera.groupCentre.y + 11 + 0.3f * (dist - 45);
}

// Damped pursuit of the destination, picking up the destination's own motion.
void moveToward(Vec3 p, float orbitStep) {
  float s = 0.0003f;
  // After the match a camera more than 10 away (squared 100) pursues about seven times harder.
  if (world.gameState == StateOver && lengthSquared(sub(p, world.camera.camPos)) > 100) s = 0.002f;
  // The velocity is drawn toward the destination's own motion since last tick; the next line then
  // adds a pull toward the destination itself.
  addTo(world.camera.camVel, scale(sub(sub(p, world.camera.prevTarget), world.camera.camVel), 30 * s));
  Vec3 side = mulTransposedVec(world.cameraOrientation, makeVec3(0.6f * orbitStep, 0, 0));
  addTo(world.camera.camVel, scale(add(sub(p, world.camera.camPos), side), s));
  world.camera.camVel = scale(world.camera.camVel, 0.98f);
  world.camera.prevTarget = p;
  addTo(world.camera.camPos, scale(sub(p, world.camera.camPos), 0.01f));
  addTo(world.camera.camPos, world.camera.camVel);
}

// The angles take effect on the next tick: aim at `e` with a damped turn.
void aimAt(Vec3 e) {
  // The look point is taken into camera space and normalized. Its up and across parts drive the
  // pitch and yaw rates, both damped by 0.8. Roll only decays.
  Vec3 l = mulVec(world.cameraOrientation, sub(e, world.camera.camPos));
  float k = 1 / std::sqrt(lengthSquared(l));
  world.camera.camPitchRate = 0.8f * (world.camera.camPitchRate + 0.016f * l.y * k);
  world.camera.camYawRate = 0.8f * (world.camera.camYawRate - 0.016f * l.x * k);
  world.camera.camRollRate *= 0.8f;
  world.camera.camPitch += world.camera.camPitchRate;
  world.camera.camYaw += world.camera.camYawRate;
  world.camera.camRoll += world.camera.camRollRate;
}

}  // namespace

void updateCameraFor(const Vec3* centres, int count, Vec3 secondCentreNow) {
  float radius = findGroupCentre(centres, count);
  float orbitStep = readCameraKeys();
  Vec3 p, e;
  findDestination(centres, count, secondCentreNow, radius, p, e);
  moveToward(p, orbitStep);
  // The menu pose overrides the pursuit result, but moveToward has still updated the velocity.
  if (world.gameState == StateMenu) {
    world.camera.camPos = makeVec3(-129, 17, 6);
    world.camera.camPitch = 0.05f;
    world.camera.camYaw = -1.6650441f;
    world.camera.camRoll = 0;
  }
  world.cameraPosition = world.camera.camPos;
  Mat3 orientation = identity();
  rotateColumns12(orientation, world.camera.camPitch);
  rotateColumns02(orientation, world.camera.camYaw);
  rotateColumns01(orientation, world.camera.camRoll);
  world.cameraOrientation = orientation;
  aimAt(e);
}

void frameWrestlers() {
  const int count = world.wrestlerCount;
  if (count == 0) return;
  Vec3 centres[maxWrestlers];
  for (int w = 0; w < count; ++w) centres[w] = massCentre(world.wrestlers[w]);
  const Vec3 second = count == 2 ? centres[1] : makeVec3(0, 0, 0);
  world.camera.viewYawOffset = world.gameState == StateFighting ? 0.5f : 0;
  const float radius = findGroupCentre(centres, count);
  // The side view the camera would turn to over its first seconds.
  Vec3 p, e;
  // Repeating the step 600 times lets viewYaw turn as far as the tick loop would over its first
  // 600 ticks.
  for (int i = 0; i < 600; ++i) findDestination(centres, count, second, radius, p, e);
  // Back along the line of sight until every wrestler, feet to head, is in
  // the picture with a margin (the narrowest view: tangents 0.77 across and
  // 0.55 up, for any window shape; sim/picking.cpp).
  const Vec3 d = normalized(sub(e, p));
  Vec3 across = cross(d, makeVec3(0, 1, 0));
  normalize(across);
  const Vec3 up = cross(across, d);
  for (int step = 0; step < 100; ++step) {
    bool inView = true;
    for (int w = 0; w < count && inView; ++w) {
      // Each wrestler is tested at its feet on the floor and 13 above its centre. The limits 0.65
      // and 0.45 sit inside the view's 0.77 and 0.55, which leaves the margin.
      const Vec3 ends[2] = {makeVec3(centres[w].x, 0, centres[w].z), add(centres[w], makeVec3(0, 13, 0))};
      for (const Vec3& q : ends) {
        const Vec3 v = sub(q, p);
        const float depth = dot(v, d);
        if (depth < 5 || std::fabs(dot(v, across)) > 0.65f * depth || std::fabs(dot(v, up)) > 0.45f * depth)
          inView = false;
      }
    }
    if (inView) break;
    // The camera backs off 2 units per try, at most 200 units in all.
    p = sub(p, scale(d, 2));
  }
  // With prevTarget equal to p, the first pursuit step sees only the destination's motion from
  // here.
  world.camera.camPos = world.camera.prevTarget = p;
  world.camera.camVel = makeVec3(0, 0, 0);
  // The camera looks along the third row of its orientation:
  // (−sin yaw · cos pitch, sin pitch, cos yaw · cos pitch).
  world.camera.camPitch = std::asin(d.y);
  // Inverts the look vector above: pitch from its y, yaw from its x and z.
  world.camera.camYaw = std::atan2(-d.x, d.z);
  world.camera.camRoll = 0;
  world.camera.camPitchRate = world.camera.camYawRate = world.camera.camRollRate = 0;
  world.cameraPosition = world.camera.camPos;
  Mat3 orientation = identity();
  rotateColumns12(orientation, world.camera.camPitch);
  rotateColumns02(orientation, world.camera.camYaw);
  world.cameraOrientation = orientation;
}

void updateCamera() {
  Vec3 centres[maxWrestlers];
  int count = world.wrestlerCount;
  for (int w = 0; w < count; ++w) centres[w] = world.wrestlers[w].centreOfMass;
  // Only wrestler 1 is measured afresh; the other centres are the stored ones.
  Vec3 secondNow = count == 2 ? massCentre(world.wrestlers[1]) : makeVec3(0, 0, 0);
  updateCameraFor(centres, count, secondNow);
}
