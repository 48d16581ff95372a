// The joint motors and the whole-body measurements.
#include <cmath>
#include <initializer_list>

#include "characters/measure.h"
#include "characters/men.h"
#include "sim/simulation.h"
#include "physics/joint_motors.h"
#include "physics/solver_bodies.h"

namespace {

// The mean of one vector of the man's boxes, each weighed by its mass.
Vec3 massWeightedMean(const Man& man, Vec3 Box::*field) {
  Vec3 sum = makeVec3(0, 0, 0);
  float mass = 0;
  for (const Box* box : man.bodies) {
    addTo(sum, scale(box->*field, box->mass));
    mass += box->mass;
  }
  return scale(sum, 1.0f / mass);
}

}  // namespace

void addWrestlerMotors() {
  for (int i = 0; i < world.wrestlerCount; i++) {
    const Man& man = world.wrestlers[i];
    for (int j = 0; j < manJointCount; j++) addMotorRow(*man.joints[j], man.targets[j]);
  }
}

void driveMotors() {
  loadSolverBodies();
  clearMotorRows();
  addWrestlerMotors();
  orderMotorRows();
  driveMotorRows();
  storeSolverBodies();
}

Vec3 trueMassCentre(const Man& man) { return massWeightedMean(man, &Box::position); }

Vec3 massCentre(const Man& man) {
  Vec3 c = trueMassCentre(man);
  if (lengthSquared(c) > 1000000.0f) return makeVec3(0, 0, 0);
  return c;
}

Vec3 massCentreVelocity(const Man& man) {
  return massWeightedMean(man, &Box::velocity);
}

Vec3 angularMomentum(const Man& man, Vec3 c, Vec3 u) {
  Vec3 sum = makeVec3(0, 0, 0);
  for (const Box* box : man.bodies) {
    addTo(sum, scale(cross(sub(box->velocity, u), sub(box->position, c)), box->mass));
    addTo(sum, scale(box->angularVelocity, box->inertia));
  }
  return sum;
}

float motionEnergy(const Man& man) {
  float sum = 0;
  for (const Box* box : man.bodies)
    sum += box->mass * lengthSquared(box->velocity) +
           box->inertia * lengthSquared(box->angularVelocity);
  return sum;
}

float lawOfCosines(float a, float b, float c) {
  if (a + b <= c) return 1.0f;
  if (b > a + c) return -1.0f;
  // a longer than b + c (a far end pulled in closer than the links can fold),
  // rounding near the limits, and a zero length all leave [-1, 1]: the links
  // are then folded flat.
  float cosine = -(b * b - c * c + a * a) / (2.0f * a * b);
  if (cosine > 1.0f) return 1.0f;
  if (cosine >= -1.0f) return cosine;
  return -1.0f;
}

bool hasNonFinitePart(const Man& man) {
  for (const Box* box : man.bodies) {
    for (Vec3 v : {box->position, box->velocity, box->angularVelocity, row(box->orientation, 0),
                   row(box->orientation, 1), row(box->orientation, 2)})
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return true;
  }
  return false;
}
