#pragma once
// How impulses act on a box and how its points move. Static boxes ignore
// impulses and report zero velocity.
#include "physics/box.h"

// Velocity of the world point p moving with the box (0 for a static box).
inline Vec3 velocityAt(const Box& box, Vec3 p) {
  if (box.isStatic) return makeVec3(0, 0, 0);
  return add(box.velocity, cross(sub(p, box.position), box.angularVelocity));
}

// Velocity of the point at lever arm r (= point − position) from the box position.
inline Vec3 velocityAtLever(const Box& box, Vec3 r) {
  if (box.isStatic) return makeVec3(0, 0, 0);
  return add(box.velocity, cross(r, box.angularVelocity));
}

// Applies the impulse J at lever arm r (= point − position) from the box position.
inline void applyImpulseAtLever(Box& box, Vec3 r, Vec3 J) {
  if (box.isStatic) return;
  subFrom(box.angularVelocity, scale(cross(r, J), box.invInertia));
  addTo(box.velocity, scale(J, box.invMass));
}

// Applies the impulse J at the world point p.
inline void applyImpulseAt(Box& box, Vec3 p, Vec3 J) {
  if (box.isStatic) return;
  subFrom(box.angularVelocity, scale(cross(sub(p, box.position), J), box.invInertia));
  addTo(box.velocity, scale(J, box.invMass));
}

// Applies the angular impulse J.
inline void applyAngularImpulse(Box& box, Vec3 J) {
  if (box.isStatic) return;
  subFrom(box.angularVelocity, scale(J, box.invInertia));
}

// −J to boxA, J to boxB.
inline void applyAngularImpulsePair(Box& boxA, Box& boxB, Vec3 J) {
  applyAngularImpulse(boxA, negate(J));
  applyAngularImpulse(boxB, J);
}

// Velocity change at the world point p per unit impulse along each axis
// (row k for the unit vector e_k); zero for a static box.
inline Mat3 responseMatrix(const Box& box, Vec3 p) {
  Mat3 M = {};
  if (box.isStatic) return M;
  Vec3 r = sub(p, box.position);
  for (int k = 0; k < 3; k++) {
    Vec3 e = makeVec3(k == 0, k == 1, k == 2);
    setRow(M, k, add(scale(e, box.invMass), scale(cross(cross(r, e), r), box.invInertia)));
  }
  return M;
}

// Advances the pose by one step of the current velocities.
inline void integratePose(Box& box) {
  rotateRowsByVector(box.orientation, box.angularVelocity);
  orthonormalize(box.orientation);
  addTo(box.position, box.velocity);
}
