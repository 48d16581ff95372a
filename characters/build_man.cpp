/*
 * Builds one wrestler from the body plan: the Man is zeroed, its computer-play variations are
 * drawn, each part's box is created from partPlan, and each joint from jointPlan is added and at
 * once placed, which moves one of its two bodies onto the other. The pelvis is created first and
 * turned to `facing`. Each later joint keeps a body that is already in place and moves the new one
 * (waist, neck, then hip, knee, ankle, then shoulder, elbow, wrist), so the facing carries outward
 * through copied orientations. The leg lengths and the joint targets are then read off the
 * finished pose.
 */
#include "characters/build_man.h"

#include <cmath>
#include <cstring>

#include "characters/body_plan.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/simulation.h"

namespace {

// The next draw of the wrestler variations, in [0, 1).
float nextVariation() { return world.variationRandom.next(); }

// Every part starts at the build position plus its plan centre. Only densities other than 1 are
// rescaled.
Box* createPart(int part, Vec3 position, int material) {
  const PartPlan& plan = partPlan[part];
  Box* box = createBox(plan.half, add(position, plan.centre), material, 0.125f);
  box->contactIterations = 40;
  box->soundId = plan.soundId;
  box->soundVolume = plan.soundVolume;
  box->soundSize = plan.soundSize;
  if (plan.density != 1.0f) scaleDensity(*box, plan.density);
  return box;
}

// Both bodies must already be in man.bodies. placeJoint moves one of them straight away, so joints
// must be created going outward from the pelvis.
Joint* createJoint(Man& man, int j) {
  JointPlan plan = jointPlan(j);
  Joint* joint = addJoint(man.bodies[plan.bodyA], man.bodies[plan.bodyB], plan.anchorA,
                          plan.anchorB, plan.axisA, plan.axisB, plan.twistAxisA, plan.twistAxisB,
                          plan.hinge, plan.swingLimit, plan.twistLimit);
  placeJoint(*joint, plan.placedSide);
  man.joints[j] = joint;
  return joint;
}

// The joint's axes as they stand now, turned into bodyB's frame.
JointTarget currentPose(const Joint& joint) {
  // mulTransposedVec takes bodyA's local axis to world space, and mulVec takes that into bodyB's
  // frame. Strength 0 makes this a pose that is recorded but not pushed toward.
  const Mat3& RA = joint.bodyA->orientation;
  const Mat3& RB = joint.bodyB->orientation;
  JointTarget t;
  t.primary = mulVec(RB, mulTransposedVec(RA, joint.axisA));
  t.secondary = mulVec(RB, mulTransposedVec(RA, joint.twistAxisA));
  t.strength = 0;
  return t;
}

void drawVariations(Man& man, const Man* opponent) {
  float r = nextVariation();
  man.aiReadyTick = static_cast<int32_t>((r + 1.0f) * 300.0f);
  r = nextVariation();
  man.aiTapTick = static_cast<int32_t>((r + 1.0f) * 300.0f);
  r = nextVariation();
  man.aiWalkDelay = static_cast<int32_t>(r * 180.0f);
  r = nextVariation();
  if (r < 0.5f && opponent && opponent->controllerKind == 2) {
    r = nextVariation();
    man.aiTurnTicks = static_cast<int32_t>(r * 120.0f);
  }
  r = nextVariation();
  man.aiOneHanded = r < 0.3f ? 1 : 0;
}

}  // namespace

// This pointer difference is only meaningful for a Man stored inside world.wrestlers.
int manIndex(const Man& man) { return static_cast<int>(&man - world.wrestlers); }

void placeJoint(Joint& joint, int fromSide) {
  Box* fixed = fromSide == 0 ? joint.bodyA : joint.bodyB;
  Box* moved = fromSide == 0 ? joint.bodyB : joint.bodyA;
  Vec3 fixedAnchor = fromSide == 0 ? joint.anchorA : joint.anchorB;
  Vec3 movedAnchor = fromSide == 0 ? joint.anchorB : joint.anchorA;
  // The orientation is copied first because the moved anchor is turned into world space with the
  // moved body's new orientation.
  moved->orientation = fixed->orientation;
  Vec3 w = add(fixed->position, mulTransposedVec(fixed->orientation, fixedAnchor));
  moved->position = sub(w, mulTransposedVec(moved->orientation, movedAnchor));
}

void buildMan(Man& man, Vec3 position, float facing, int material, Man* opponent) {
  // Fields not set below, such as action, controllerKind and aiTurnTicks, stay 0.
  std::memset(static_cast<void*>(&man), 0, sizeof man);
  drawVariations(man, opponent);

  man.bodies[PartPelvis] = createPart(PartPelvis, position, material);
  rotateRows02(man.bodies[PartPelvis]->orientation, facing);

  // Every other part is moved into place by its joint; where it is created does not matter.
  man.bodies[PartChest] = createPart(PartChest, position, material);
  man.bodies[PartHead] = createPart(PartHead, position, material);
  createJoint(man, JointWaist);
  createJoint(man, JointNeck);
  for (int side = 0; side < 2; side++) {
    int p = side * 3;
    man.bodies[PartFoot0 + p] = createPart(PartFoot0 + p, position, material);
    man.bodies[PartShin0 + p] = createPart(PartShin0 + p, position, material);
    man.bodies[PartThigh0 + p] = createPart(PartThigh0 + p, position, material);
    for (int k = 0; k < 3; k++) createJoint(man, JointHip0 + p + k);
  }
  for (int side = 0; side < 2; side++) {
    int p = side * 3;
    man.bodies[PartUpperArm0 + p] = createPart(PartUpperArm0 + p, position, material);
    man.bodies[PartForearm0 + p] = createPart(PartForearm0 + p, position, material);
    man.bodies[PartHand0 + p] = createPart(PartHand0 + p, position, material);
    for (int k = 0; k < 3; k++) createJoint(man, JointShoulder0 + p + k);
  }

  const Joint& hip = *man.joints[JointHip0];
  const Joint& knee = *man.joints[JointKnee0];
  const Joint& ankle = *man.joints[JointAnkle0];
  // For the thigh, the hip's (0, 2.2, 0) and the knee's (0, -2.5, 0) are both thigh-local, giving
  // 4.7; for the shin, (0, 2.3, 0) and (0, -1.8, 0) give 4.1.
  man.thighLength = std::sqrt(lengthSquared(sub(hip.anchorA, knee.anchorB)));
  man.shinLength = std::sqrt(lengthSquared(sub(knee.anchorA, ankle.anchorB)));
  man.footOffset[0] = makeVec3(0.5f, -7.9f, 0);
  man.footOffset[1] = makeVec3(-0.5f, -7.9f, 0);
  man.standHeight = -7.9f;

  // The targets and the rest targets both start as the built pose.
  for (int j = 0; j < manJointCount; j++) {
    man.targets[j] = currentPose(*man.joints[j]);
    man.restTargets[j] = currentPose(*man.joints[j]);
  }
  man.opponent = opponent;
}
