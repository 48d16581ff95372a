#pragma once
// Per-step contact records and the cache that carries impulses to the next step.
#include <cstdint>

#include "math/mat3.h"
#include "math/vec3.h"

struct Box;

struct ContactPoint {
  Vec3 point;              // world position
  Vec3 normal;             // unit normal from box A towards box B
  Vec3 impulse;            // accumulated impulse of this step (warm start before iterating)
  Box* boxA;               // the box with the higher table index
  Box* boxB;
  int32_t iterationsLeft;  // solver iterations still due
  uint8_t warmStarted;     // 1 if impulse came from the previous step's cache
  float closingSpeed;      // how fast A and B met at the point before this step's solve (squeezed pairs only, else 0)
  // Plain pairs (neither box jointed) are held by more iterations and pushed
  // apart by a position correction instead of the penalty force.
  uint8_t plain;           // 1 if neither box has joints
  float depth;             // the pair's overlap measured along the normal (plain pairs)
  Vec3 anchor;             // the point in box A's frame, to find its impulse again next step (plain pairs)
};

struct PenaltyForce {
  Vec3 point;  // world centroid of the intersection
  Vec3 force;  // impulse on A at point; B gets its negative
  Box* boxA;
  Box* boxB;
  bool deep;   // the overlap is over a quarter of the smaller box
  bool plain;  // neither box has joints: the position correction parts them, not this force
};

constexpr int maxCachedImpulses = 16;

struct ContactCache {
  Box* other;                           // box B of the cached group
  int32_t count;                        // 1..16
  Vec3 impulses[maxCachedImpulses];     // the group's impulses, in point order
  ContactCache* next;                   // next record of the same box A
  // A plain pair's points in box A's frame: a new point takes the impulse of
  // the nearest old one, so the warm start follows the point, not its order.
  uint8_t anchored;                     // 1 for a plain pair's record
  Vec3 anchors[maxCachedImpulses];
};
