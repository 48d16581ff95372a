#include "characters/body_plan.h"

const PartPlan partPlan[15] = {
    // half extents        centre at build          density id  volume  size
    {{2.8f, 2.2f, 2.0f}, {0.0f, 13.8f, 0.0f}, 1.0f, 4, 0.01f, 170.0f},     // pelvis
    {{2.7f, 2.2f, 1.5f}, {0.0f, 18.4f, 0.0f}, 1.0f, 4, 0.01f, 170.0f},     // chest
    {{1.2f, 1.5f, 1.2f}, {0.0f, 22.6f, 0.0f}, 1.0f, 0, 0.0f, 170.0f},      // head
    {{1.2f, 0.7f, 2.0f}, {1.5f, 2.0f, 1.0f}, 3.0f, 3, 0.002f, 400.0f},     // foot, side 0
    {{1.0f, 2.3f, 1.0f}, {1.5f, 4.8f, 0.0f}, 1.7f, 4, 0.005f, 170.0f},     // shin, side 0
    {{1.2f, 3.0f, 1.2f}, {1.5f, 9.6f, 0.0f}, 1.0f, 4, 0.005f, 170.0f},     // thigh, side 0
    {{1.2f, 0.7f, 2.0f}, {-1.5f, 2.0f, 1.0f}, 3.0f, 3, 0.002f, 400.0f},    // foot, side 1
    {{1.0f, 2.3f, 1.0f}, {-1.5f, 4.8f, 0.0f}, 1.7f, 4, 0.005f, 170.0f},    // shin, side 1
    {{1.2f, 3.0f, 1.2f}, {-1.5f, 9.6f, 0.0f}, 1.0f, 4, 0.005f, 170.0f},    // thigh, side 1
    {{1.9f, 0.8f, 1.1f}, {4.7f, 20.4f, 0.1f}, 1.0f, 4, 0.005f, 170.0f},    // upper arm, side 0
    {{1.9f, 0.7f, 0.8f}, {8.0f, 20.4f, -0.2f}, 1.5f, 4, 0.005f, 170.0f},   // forearm, side 0
    {{1.4f, 0.3f, 1.1f}, {10.6f, 20.4f, -0.1f}, 2.0f, 4, 0.005f, 170.0f},  // hand, side 0
    {{1.9f, 0.8f, 1.1f}, {-4.7f, 20.4f, 0.1f}, 1.0f, 4, 0.005f, 170.0f},   // upper arm, side 1
    {{1.9f, 0.7f, 0.8f}, {-8.0f, 20.4f, -0.2f}, 1.5f, 4, 0.005f, 170.0f},  // forearm, side 1
    {{1.4f, 0.3f, 1.1f}, {-10.6f, 20.4f, -0.1f}, 2.0f, 4, 0.005f, 170.0f}, // hand, side 1
};

// Axes written as they stand; jointPlan normalises all of them except the
// shoulder's axisB, which is (s, 0, 0.2) as it stands.
const JointPlan trunkJointPlan[2] = {
    // waist: pelvis - chest, places the chest
    {PartPelvis, PartChest, {0, 2.4f, 0}, {0, -2.2f, 0}, {0, -1, 0}, {0, -1, 0}, {1, 0, 0},
     {1, 0, 0}, 0, 0.09f, 0.16f, 0},
    // neck: chest - head, places the head
    {PartChest, PartHead, {0, 2.7f, 0}, {0, -1.5f, 0}, {0, -1, 0}, {0, -1, 0}, {1, 0, 0},
     {1, 0, 0}, 0, 0.49f, 0.81f, 0},
};

const JointPlan legJointPlan[3] = {
    // hip: thigh - pelvis, places the thigh
    {PartThigh0, PartPelvis, {0, 2.2f, 0}, {1.5f, -2.0f, 0}, {0, -1, 0}, {0.8f, -1, 0.1f},
     {1, 0, 0}, {1, 0, -0.6f}, 0, 0.64f, 0.36f, 1},
    // knee: shin - thigh, places the shin
    {PartShin0, PartThigh0, {0, 2.3f, 0}, {0, -2.5f, 0}, {0, -1, 0}, {0, -0.2f, -1},
     {1, 0, 0}, {1, 0, 0}, 1, 0.9604f, 0.25f, 1},
    // ankle: foot - shin, places the foot
    {PartFoot0, PartShin0, {0, 1.0f, -1.0f}, {0, -1.8f, 0}, {0, -1, 0}, {0, -1, 0},
     {1, 0, 0}, {1, 0, 0}, 0, 0.49f, 0.25f, 1},
};

const JointPlan armJointPlan[3] = {
    // shoulder: upper arm - chest, places the upper arm
    {PartUpperArm0, PartChest, {-1.5f, 0, 0}, {3.2f, 2.0f, 0.1f}, {1, 0, 0}, {1, 0, 0.2f},
     {0.5f, 1, 0}, {0, 1, 0}, 0, 0.9604f, 0.49f, 1},
    // elbow: upper arm - forearm, places the forearm
    {PartUpperArm0, PartForearm0, {1.5f, 0, -0.3f}, {-1.8f, 0, 0}, {0.6f, 0, 1}, {1, 0, 0},
     {0, 1, 0}, {0, 1, 0}, 1, 0.7569f, 0.25f, 0},
    // wrist: forearm - hand, places the hand
    {PartForearm0, PartHand0, {1.5f, 0, 0.1f}, {-1.1f, 0, 0}, {1, 0, 0}, {1, 0, 0},
     {0, 1, 0}, {0, 1, 0}, 0, 0.25f, 0.64f, 0},
};

namespace {
Vec3 mirrored(Vec3 v, float s) { return makeVec3(s * v.x, v.y, v.z); }
}  // namespace

JointPlan jointPlan(int j) {
  if (j < 2) {
    JointPlan plan = trunkJointPlan[j];
    plan.axisA = normalized(plan.axisA);
    plan.axisB = normalized(plan.axisB);
    plan.twistAxisA = normalized(plan.twistAxisA);
    plan.twistAxisB = normalized(plan.twistAxisB);
    return plan;
  }
  bool leg = j < 8;
  int k = leg ? j - 2 : j - 8;
  int side = k / 3;
  JointPlan plan = leg ? legJointPlan[k % 3] : armJointPlan[k % 3];
  float s = side == 0 ? 1.0f : -1.0f;
  bool shoulder = !leg && k % 3 == 0;
  if (side == 1) {
    // A side's parts follow each other in the part table, 3 apart.
    if (plan.bodyA != PartPelvis && plan.bodyA != PartChest) plan.bodyA += 3;
    if (plan.bodyB != PartPelvis && plan.bodyB != PartChest) plan.bodyB += 3;
  }
  plan.anchorA = mirrored(plan.anchorA, s);
  plan.anchorB = mirrored(plan.anchorB, s);
  plan.axisA = normalized(mirrored(plan.axisA, s));
  plan.axisB = shoulder ? mirrored(plan.axisB, s) : normalized(mirrored(plan.axisB, s));
  plan.twistAxisA = normalized(mirrored(plan.twistAxisA, s));
  plan.twistAxisB = normalized(mirrored(plan.twistAxisB, s));
  return plan;
}
