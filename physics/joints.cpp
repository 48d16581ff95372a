#include "physics/joints.h"

#include <cmath>

#include "physics/physics_state.h"
#include "platform/debug_log.h"
#include "physics/box_motion.h"
#include "physics/lanes.h"
#include "physics/solver_bodies.h"

namespace {
Joint refusedJoint;

// Below this squared sine (a twist of about 0.006 degrees) a twist axis is
// only the rounding of two nearly equal directions.
constexpr float minTwistSineSquared = 1e-8f;

Vec3 anchorInWorld(const Box& body, Vec3 anchor) {
  return add(mulTransposedVec(body.orientation, anchor), body.position);
}

// Both halves of an angular impulse: J to A, −J to B.
void applyAngularPair(Joint& joint, Vec3 J) {
  applyAngularImpulse(*joint.bodyA, J);
  applyAngularImpulse(*joint.bodyB, negate(J));
}

}  // namespace

Joint* addJoint(Box* bodyA, Box* bodyB, Vec3 anchorA, Vec3 anchorB, Vec3 axisA, Vec3 axisB,
                Vec3 twistAxisA, Vec3 twistAxisB, float hinge, float swingLimit, float twistLimit) {
  Joint* joint = &refusedJoint;
  if (physics.jointCount < maxJoints) {
    joint = &physics.joints[physics.jointCount++];
  } else {
    physics.refusedJoints += 1;
    debugLog("joint table full, joint refused", maxJoints);
  }
  *joint = Joint{};
  joint->bodyA = bodyA;
  joint->bodyB = bodyB;
  joint->anchorA = anchorA;
  joint->anchorB = anchorB;
  joint->axisA = axisA;
  joint->axisB = axisB;
  joint->twistAxisA = twistAxisA;
  joint->twistAxisB = twistAxisB;
  joint->hinge = hinge;
  joint->swingLimit = swingLimit;
  joint->twistLimit = twistLimit;
  return joint;
}

void clearJointTable() {
  for (int i = 0; i < physics.jointCount; i++) physics.joints[i] = Joint{};
  physics.jointCount = 0;
  physics.partnerCount = 0;
}

void linkJoints() {
  for (int i = 0; i < physics.boxCount; i++) physics.boxes[i].partners = nullptr;
  physics.partnerCount = 0;
  for (int i = 0; i < physics.jointCount; i++) {
    Joint& joint = physics.joints[i];
    joint.activeRows = 0;
    joint.swingImpulse = 0.0f;
    joint.twistImpulse = 0.0f;
    PartnerNode& nodeA = physics.partnerPool[physics.partnerCount++];
    nodeA = PartnerNode{joint.bodyA->partners, &joint, joint.bodyB};
    joint.bodyA->partners = &nodeA;
    PartnerNode& nodeB = physics.partnerPool[physics.partnerCount++];
    nodeB = PartnerNode{joint.bodyB->partners, &joint, joint.bodyA};
    joint.bodyB->partners = &nodeB;
  }
}

void prepareJoint(Joint& joint) {
  Box& a = *joint.bodyA;
  Box& b = *joint.bodyB;
  if (a.disabled || b.disabled) return;

  // Angular damping: take 20 % of the relative spin away.
  Vec3 spin = sub(a.angularVelocity, b.angularVelocity);
  applyAngularImpulsePair(a, b, scale(spin, -0.2f / (a.invInertia + b.invInertia)));
  joint.activeRows = 0;

  Vec3 pA = anchorInWorld(a, joint.anchorA);
  Vec3 pB = anchorInWorld(b, joint.anchorB);
  joint.leverA = sub(pA, a.position);
  joint.leverB = sub(pB, b.position);
  joint.pointBias = scale(sub(pB, pA), 0.03f);
  joint.inverseK = inverseSymmetric(addMat(responseMatrix(a, pA), responseMatrix(b, pB)));

  Vec3 u1 = mulTransposedVec(a.orientation, joint.axisA);
  Vec3 u2 = mulTransposedVec(b.orientation, joint.axisB);
  Vec3 c = cross(u1, u2);
  float sigma = lengthSquared(c);
  Vec3 k = normalized(c);
  Vec3 w1 = mulTransposedVec(a.orientation, joint.twistAxisA);
  Vec3 w2 = mulTransposedVec(b.orientation, joint.twistAxisB);
  Vec3 e = cross(w1, w2);
  float inverseInertiaSum = a.invInertia + b.invInertia;
  joint.angularGain = 0.9f / inverseInertiaSum;

  if (joint.hinge != 0.0f) {
    // A fixed pull turning w1 towards w2, then the hinge row's warm start.
    applyAngularImpulse(a, scale(e, 0.01f));
    applyAngularImpulse(b, negate(scale(e, 0.01f)));
    joint.activeRows |= 4;
    joint.twistAxis = normalized(e);
    applyAngularPair(joint, scale(joint.twistAxis, joint.twistImpulse));
  } else {
    float theta = std::atan2(std::sqrt(sigma), dot(u1, u2));
    Vec3 w1Unswung = w1;  // w1 with the swing taken out
    rotateAboutAxis(w1Unswung, k, std::cos(-theta), std::sin(-theta));
    // The twist is what is left once the swing is taken out: w1 × w2 alone
    // grows with a large swing and would hold a swinging limb still. With no
    // twist left, t is rounding noise and no axis to push about: no row then.
    Vec3 t = cross(w1Unswung, w2);
    float eSquared = lengthSquared(t);
    if (eSquared > joint.twistLimit && eSquared >= minTwistSineSquared) {
      joint.activeRows |= 2;
      rotateAboutAxis(t, k, std::cos(theta / 2.0f), std::sin(theta / 2.0f));
      joint.twistAxis = normalized(t);
      float m = (std::sqrt(eSquared) - std::sqrt(joint.twistLimit)) * 0.04f / inverseInertiaSum +
                joint.twistImpulse;
      applyAngularPair(joint, scale(joint.twistAxis, m));
    } else {
      joint.twistImpulse = 0.0f;
    }
  }

  if (sigma >= joint.swingLimit) {
    joint.activeRows |= 1;
    joint.swingAxis = k;
    float m = (std::sqrt(sigma) - std::sqrt(joint.swingLimit)) * 0.2f / inverseInertiaSum +
              joint.swingImpulse;
    applyAngularPair(joint, scale(k, m));
  }
}

namespace {

// A joint as the iterations use it, worked out by prepareJoint, in lanes.
struct JointRow {
  LaneColumns inverseK;
  Lanes leverA, leverB, pointBias;
  Lanes swingAxis, twistAxis;
  float angularGain;
  float swingImpulse, twistImpulse;  // the joint's accumulators, stored back after the iterations
  int32_t a, b;                      // the bodies' slots
  int32_t activeRows;
  Joint* joint;
};

JointRow jointRows[maxJoints];
int jointRowCount = 0;
int32_t jointOrder[maxJoints];

// One-way angular row about `axis` with accumulator `accumulated`: J to A, −J to B.
void solveAngularRow(const JointRow& row, Lanes axis, float& accumulated) {
  SolverBody& a = solverBodies[row.a];
  SolverBody& b = solverBodies[row.b];
  float x = row.angularGain * dotLanes(a.angularVelocity - b.angularVelocity, axis) + accumulated;
  if (x < 0.0f) x = 0.0f;
  float delta = x - accumulated;
  accumulated = x;
  Lanes J = axis * splat(delta);
  applyAngularImpulse(a, J);
  applyAngularImpulse(b, -J);
}

void solveJointRow(JointRow& row) {
  SolverBody& a = solverBodies[row.a];
  SolverBody& b = solverBodies[row.b];
  // Point row: no accumulator, no limit; pulls the anchors 3 % closer per step.
  Lanes dv = velocityAtLever(a, row.leverA) - velocityAtLever(b, row.leverB);
  Lanes lambda = mulLanes(row.inverseK, dv - row.pointBias);
  applyImpulseAtLever(a, row.leverA, -lambda);
  applyImpulseAtLever(b, row.leverB, lambda);

  if (row.activeRows & 4) solveAngularRow(row, row.twistAxis, row.twistImpulse);
  if (row.activeRows & 1) solveAngularRow(row, row.swingAxis, row.swingImpulse);
  if (row.activeRows & 2) solveAngularRow(row, row.twistAxis, row.twistImpulse);
}

}  // namespace

void prepareJointRows() {
  jointRowCount = 0;
  for (int i = 0; i < physics.jointCount; i++) {
    Joint& joint = physics.joints[i];
    if (joint.bodyA->disabled || joint.bodyB->disabled) continue;
    jointRows[jointRowCount++] =
        JointRow{laneColumns(joint.inverseK), lanes(joint.leverA),   lanes(joint.leverB),
                 lanes(joint.pointBias),      lanes(joint.swingAxis), lanes(joint.twistAxis),
                 joint.angularGain,           joint.swingImpulse,    joint.twistImpulse,
                 bodySlot(joint.bodyA),       bodySlot(joint.bodyB), joint.activeRows,
                 &joint};
  }
  orderByLevels(jointRows, jointRowCount, jointOrder);
}

void solveJointRows() {
  for (int k = 0; k < jointRowCount; k++) solveJointRow(jointRows[jointOrder[k]]);
}

void storeJointImpulses() {
  for (int i = 0; i < jointRowCount; i++) {
    jointRows[i].joint->swingImpulse = jointRows[i].swingImpulse;
    jointRows[i].joint->twistImpulse = jointRows[i].twistImpulse;
  }
}
