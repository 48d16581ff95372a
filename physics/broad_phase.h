#pragma once
// The pairs of boxes worth the exact bounding-sphere test, found by sorting
// the boxes along x and sweeping, instead of testing every pair.
#include <cstdint>

#include "physics/physics_state.h"

// For each box slot i, the slots j < i that may lie within reach of it,
// ascending: others[first[i]] up to others[first[i + 1]].
struct CandidatePairs {
  int first[maxBoxes + 1];
  uint16_t others[maxBoxes * (maxBoxes - 1) / 2];
};

// Lists every pair of present boxes, not both static, whose x-extents
// (position ± radius) overlap. The extents are widened a little, so every
// pair that passes the exact test lengthSquared(a − b) < (rA + rB)² in the
// simulation's float arithmetic is among them, whatever its rounding. A box
// whose x is not finite, or whose radius is not a number, is left out: it
// passes that test with no other box. With `withinReachOnly`, the sweep
// applies that exact test itself (in the current rounding mode) and lists
// only the pairs that pass it.
void findCandidatePairs(const Box* boxes, int boxCount, CandidatePairs& pairs, bool withinReachOnly = false);
