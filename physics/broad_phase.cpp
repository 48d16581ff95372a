#include "physics/broad_phase.h"

#include <cmath>

namespace {

struct Extent {
  double low, high;  // x-extent, widened
  int slot;
};

Extent extents[maxBoxes];
// The slots in the order of the last sweep. Boxes move little in a step, so
// starting from that order an insertion sort has almost nothing to do. It is
// only a starting point: the sorted order is a function of this step's boxes.
uint16_t lastOrder[maxBoxes];
int lastCount = 0;
uint8_t placed[maxBoxes];  // scratch: 1 = the slot is already among this step's extents

// The pairs the sweep finds: bit j % 64 of word j / 64 in row i, for j < i.
constexpr int pairWords = (maxBoxes + 63) / 64;
uint64_t pairBits[maxBoxes][pairWords];

// The float test squares and sums with a rounding error of a few parts in
// 10⁷ and loses squares below about 1e-38 altogether; this widening covers
// both many times over. A radius below zero (never built) counts as endless.
double widenedReach(float radius) {
  if (!(radius >= 0.0f)) return INFINITY;
  return double(radius) * (1.0 + 1e-5) + 1e-15;
}

bool takesPart(const Box& box) {
  return !box.disabled && std::isfinite(box.position.x) && !std::isnan(box.radius);
}

Extent extentOf(const Box& box, int slot) {
  double reach = widenedReach(box.radius);
  return Extent{double(box.position.x) - reach, double(box.position.x) + reach, slot};
}

// Ascending low end, then slot: a strict order (no low end is NaN), so the
// sorted sequence is the same whatever order the extents come in.
bool before(const Extent& p, const Extent& q) { return p.low < q.low || (p.low == q.low && p.slot < q.slot); }

}  // namespace

void findCandidatePairs(const Box* boxes, int boxCount, CandidatePairs& pairs, bool withinReachOnly) {
  // Last step's order first, then any slot new to the sweep, in slot order.
  int count = 0;
  for (int k = 0; k < lastCount; k++) {
    int slot = lastOrder[k];
    if (slot >= boxCount || !takesPart(boxes[slot])) continue;
    extents[count++] = extentOf(boxes[slot], slot);
    placed[slot] = 1;
  }
  for (int i = 0; i < boxCount; i++) {
    if (placed[i]) placed[i] = 0;
    else if (takesPart(boxes[i])) extents[count++] = extentOf(boxes[i], i);
  }
  for (int k = 1; k < count; k++) {
    Extent e = extents[k];
    int m = k;
    for (; m > 0 && before(e, extents[m - 1]); m--) extents[m] = extents[m - 1];
    extents[m] = e;
  }
  for (int k = 0; k < count; k++) lastOrder[k] = uint16_t(extents[k].slot);
  lastCount = count;

  int words = (boxCount + 63) / 64;
  for (int i = 0; i < boxCount; i++)
    for (int w = 0; w < words; w++) pairBits[i][w] = 0;
  for (int k = 0; k < count; k++) {
    const Extent& e = extents[k];
    bool eStatic = boxes[e.slot].isStatic;
    for (int m = k + 1; m < count && extents[m].low <= e.high; m++) {
      int other = extents[m].slot;
      if (eStatic && boxes[other].isStatic) continue;
      int higher = e.slot > other ? e.slot : other;
      int lower = e.slot > other ? other : e.slot;
      if (withinReachOnly) {
        // The pair search's own test, the higher slot first.
        const Box& a = boxes[higher];
        const Box& b = boxes[lower];
        float reach = a.radius + b.radius;
        if (!(lengthSquared(sub(a.position, b.position)) < reach * reach)) continue;
      }
      pairBits[higher][lower / 64] |= uint64_t(1) << (lower % 64);
    }
  }

  // Row by row, lowest slot first: the order the pair search tries them.
  int found = 0;
  for (int i = 0; i < boxCount; i++) {
    pairs.first[i] = found;
    for (int w = 0; w * 64 < i; w++) {
      for (uint64_t bits = pairBits[i][w]; bits; bits &= bits - 1)
        pairs.others[found++] = uint16_t(w * 64 + __builtin_ctzll(bits));
    }
  }
  pairs.first[boxCount] = found;
}
