// The joint motors and the whole-body measurements.
#include <cmath>
#include <initializer_list>

#include "characters/measure.h"
#include "characters/men.h"
#include "game/world.h"
#include "physics/box_motion.h"
#include "physics/joints.h"
#include "physics/mat3.h"
#include "physics/solver_bodies.h"

namespace {

// One motor for the solver iterations. The pose error only depends on the
// poses and the targets, which stay fixed during the iterations, so it is
// worked out once per step; each iteration adds only the relative spin.
struct MotorRow {
  Lanes poseError;       // the turn towards the target (primary and secondary part)
  float strength;        // target.strength
  float strengthSquared;
  float gain;            // 0.7 / (A's + B's inverse inertia)
  int32_t a, b;          // the bodies' slots
};

MotorRow motorRows[maxWrestlers * manJointCount];
int motorRowCount = 0;
int32_t motorOrder[maxWrestlers * manJointCount];

MotorRow motorRow(const Joint& joint, const JointTarget& target) {
  Box* A = joint.bodyA;
  Box* B = joint.bodyB;
  Vec3 p = scale(cross(mulTransposedVec(B->orientation, target.primary),
                       mulTransposedVec(A->orientation, joint.axisA)),
                 0.4f);
  Vec3 q = scale(cross(mulTransposedVec(B->orientation, target.secondary),
                       mulTransposedVec(A->orientation, joint.twistAxisA)),
                 0.4f * 0.25f);
  return MotorRow{lanes(add(p, q)), target.strength, target.strength * target.strength,
                  0.7f / (A->invInertia + B->invInertia), bodySlot(A), bodySlot(B)};
}

// Turns bodyA towards the target relative orientation, at most strength per call.
void driveMotor(const MotorRow& motor) {
  SolverBody& A = solverBodies[motor.a];
  SolverBody& B = solverBodies[motor.b];
  Lanes e = motor.poseError - (A.angularVelocity - B.angularVelocity);
  float e2 = dotLanes(e, e);
  // A broken body (or a target that is no direction) gives no correction
  // rather than spreading through the solver to every body it is joined to.
  if (!std::isfinite(e2)) return;
  if (e2 > motor.strengthSquared) e = e * splat(motor.strength / std::sqrt(e2));
  Lanes impulse = e * splat(motor.gain);
  applyAngularImpulse(A, -impulse);
  applyAngularImpulse(B, impulse);
}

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

void prepareMotors() {
  motorRowCount = 0;
  for (int i = 0; i < world.wrestlerCount; i++) {
    const Man& man = world.wrestlers[i];
    for (int j = 0; j < manJointCount; j++) motorRows[motorRowCount++] = motorRow(*man.joints[j], man.targets[j]);
  }
  orderByLevels(motorRows, motorRowCount, motorOrder);
}

void driveMotorRows() {
  for (int k = 0; k < motorRowCount; k++) driveMotor(motorRows[motorOrder[k]]);
}

void driveMotors() {
  loadSolverBodies();
  prepareMotors();
  driveMotorRows();
  storeSolverBodies();
}

Vec3 massCentre(const Man& man) {
  Vec3 c = massWeightedMean(man, &Box::position);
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
