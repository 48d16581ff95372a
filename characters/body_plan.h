#pragma once
// The wrestler's body plan: the 15 parts and the 14 joints between them.
// Side 0 is the wrestler's own +x side; side 1 mirrors it (x negated).
#include "math/vec3.h"

// Body part numbers.
enum ManPart : int {
  PartPelvis = 0, PartChest = 1, PartHead = 2,
  PartFoot0 = 3, PartShin0 = 4, PartThigh0 = 5,
  PartFoot1 = 6, PartShin1 = 7, PartThigh1 = 8,
  PartUpperArm0 = 9, PartForearm0 = 10, PartHand0 = 11,
  PartUpperArm1 = 12, PartForearm1 = 13, PartHand1 = 14
};

// Joint numbers.
enum ManJoint : int {
  JointWaist = 0, JointNeck = 1,
  JointHip0 = 2, JointKnee0 = 3, JointAnkle0 = 4,
  JointHip1 = 5, JointKnee1 = 6, JointAnkle1 = 7,
  JointShoulder0 = 8, JointElbow0 = 9, JointWrist0 = 10,
  JointShoulder1 = 11, JointElbow1 = 12, JointWrist1 = 13
};

struct PartPlan {
  Vec3 half;           // half extents, world units
  Vec3 centre;         // centre at build, facing 0, relative to the build position
  float density;       // factor on createBox's mass and inertia
  int soundId;         // impact sound, 0 = silent
  float soundVolume;   // impact loudness per unit impulse
  float soundSize;     // reference volume6 for the impact pitch
};

// Joint of side 0; side 1 negates every x marked mirrored (s = -1).
struct JointPlan {
  int bodyA, bodyB;            // part numbers on side 0
  Vec3 anchorA, anchorB;       // box-local joint points
  Vec3 axisA, axisB;           // swing axes, box-local (normalised where the table says n(...))
  Vec3 twistAxisA, twistAxisB; // twist axes, box-local
  float hinge;                 // non-zero: hinge
  float swingLimit;            // squared sine of the allowed swing
  float twistLimit;            // squared sine of the allowed twist
  int placedSide;              // side whose body placeJoint keeps (0 = bodyA)
};

extern const PartPlan partPlan[15];
// Waist and neck, then one leg (hip, knee, ankle), then one arm (shoulder, elbow, wrist).
extern const JointPlan trunkJointPlan[2];
extern const JointPlan legJointPlan[3];
extern const JointPlan armJointPlan[3];

// The plan of joint j (0..13) of a wrestler, mirrored for side 1.
JointPlan jointPlan(int j);
