#include "physics/joint_motors.h"

#include <cmath>

#include "physics/box_motion.h"
#include "physics/lanes.h"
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

MotorRow motorRows[maxMotorRows];
int motorRowCount = 0;
int32_t motorOrder[maxMotorRows];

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
}  // namespace

void clearMotorRows() { motorRowCount = 0; }

void addMotorRow(const Joint& joint, const JointTarget& target) {
  if (motorRowCount < maxMotorRows) motorRows[motorRowCount++] = motorRow(joint, target);
}

void orderMotorRows() { orderByLevels(motorRows, motorRowCount, motorOrder); }

void driveMotorRows() {
  for (int k = 0; k < motorRowCount; k++) driveMotor(motorRows[motorOrder[k]]);
}
