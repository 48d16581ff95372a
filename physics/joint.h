#pragma once
// Two boxes held at a common point, with swing and twist limits or a hinge.
#include <cstdint>

#include "math/mat3.h"
#include "math/vec3.h"

struct Box;

struct Joint {
  Box* bodyA;
  Box* bodyB;
  Vec3 anchorA, anchorB;         // the joint point in A's and B's local frames
  Vec3 axisA, axisB;             // swing axes kept close together, local frames
  Vec3 twistAxisA, twistAxisB;   // second pair limiting rotation about the first, local
  float hinge;                   // 0 = ball joint with limits; otherwise a hinge
  float swingLimit;              // squared sine of the allowed swing
  float twistLimit;              // squared sine of the allowed twist (ball joints)
  Mat3 inverseK;                 // inverse response matrix of the joint point, this step
  Vec3 swingAxis, twistAxis;     // world axes of the angular rows this step
  float swingImpulse;            // accumulated angular impulses, kept between steps
  float twistImpulse;
  int32_t activeRows;            // bit 0 swing, bit 1 twist limit, bit 2 hinge
  // Worked out once per step, since the poses do not change during the iterations:
  Vec3 leverA, leverB;           // the world joint point of A (of B) minus A's (B's) position
  Vec3 pointBias;                // 3 % of the gap from A's joint point to B's
  float angularGain;             // 0.9 / (A's + B's inverse inertia), for the angular rows
};

// What one joint motor aims for (physics/joint_motors.h).
struct JointTarget {
  Vec3 primary;    // wanted direction of the joint's axisA, in bodyB's frame
  Vec3 secondary;  // wanted direction of the joint's twistAxisA, in bodyB's frame
  float strength;  // largest angular correction per solver iteration; 0 = limp
};

struct PartnerNode {
  PartnerNode* next;  // next node of the same box's list
  Joint* joint;
  Box* other;         // the box on the other side
};
