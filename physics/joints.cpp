#include "physics/joints.h"

#include <cmath>

#include "app/app_state.h"
#include "game/world.h"
#include "physics/box_motion.h"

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

// One-way angular row about `axis` with accumulator `accumulated`.
void solveAngularRow(Joint& joint, Vec3 axis, float& accumulated) {
  Box& a = *joint.bodyA;
  Box& b = *joint.bodyB;
  float x = joint.angularGain * dot(sub(a.angularVelocity, b.angularVelocity), axis) + accumulated;
  if (x < 0.0f) x = 0.0f;
  float delta = x - accumulated;
  accumulated = x;
  applyAngularPair(joint, scale(axis, delta));
}
}  // namespace

Joint* addJoint(Box* bodyA, Box* bodyB, Vec3 anchorA, Vec3 anchorB, Vec3 axisA, Vec3 axisB,
                Vec3 twistAxisA, Vec3 twistAxisB, float hinge, float swingLimit, float twistLimit) {
  Joint* joint = &refusedJoint;
  if (world.jointCount < maxJoints) {
    joint = &world.joints[world.jointCount++];
  } else {
    world.refusedJoints += 1;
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
  for (int i = 0; i < world.jointCount; i++) world.joints[i] = Joint{};
  world.jointCount = 0;
  world.partnerCount = 0;
}

void linkJoints() {
  for (int i = 0; i < world.boxCount; i++) world.boxes[i].partners = nullptr;
  world.partnerCount = 0;
  for (int i = 0; i < world.jointCount; i++) {
    Joint& joint = world.joints[i];
    joint.activeRows = 0;
    joint.swingImpulse = 0.0f;
    joint.twistImpulse = 0.0f;
    PartnerNode& nodeA = world.partnerPool[world.partnerCount++];
    nodeA = PartnerNode{joint.bodyA->partners, &joint, joint.bodyB};
    joint.bodyA->partners = &nodeA;
    PartnerNode& nodeB = world.partnerPool[world.partnerCount++];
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

void solveJoint(Joint& joint) {
  Box& a = *joint.bodyA;
  Box& b = *joint.bodyB;
  if (a.disabled || b.disabled) return;

  // Point row: no accumulator, no limit; pulls the anchors 3 % closer per step.
  Vec3 dv = sub(velocityAtLever(a, joint.leverA), velocityAtLever(b, joint.leverB));
  Vec3 lambda = mulVec(joint.inverseK, sub(dv, joint.pointBias));
  applyImpulseAtLever(a, joint.leverA, negate(lambda));
  applyImpulseAtLever(b, joint.leverB, lambda);

  if (joint.activeRows & 4) solveAngularRow(joint, joint.twistAxis, joint.twistImpulse);
  if (joint.activeRows & 1) solveAngularRow(joint, joint.swingAxis, joint.swingImpulse);
  if (joint.activeRows & 2) solveAngularRow(joint, joint.twistAxis, joint.twistImpulse);
}
