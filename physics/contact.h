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
};

struct PenaltyForce {
  Vec3 point;  // world centroid of the intersection
  Vec3 force;  // impulse on A at point; B gets its negative
  Box* boxA;
  Box* boxB;
  bool deep;   // the overlap is over a quarter of the smaller box
};

constexpr int maxCachedImpulses = 16;

struct ContactCache {
  Box* other;                           // box B of the cached group
  int32_t count;                        // 1..16
  Vec3 impulses[maxCachedImpulses];     // the group's impulses, in point order
  ContactCache* next;                   // next record of the same box A
};
