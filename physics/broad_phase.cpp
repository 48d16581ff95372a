#include "physics/broad_phase.h"

#include <algorithm>
#include <cmath>

namespace {

struct Extent {
  double low, high;  // x-extent, widened
  int slot;
};

Extent extents[maxBoxes];
// Pairs as the sweep finds them (higher slot, lower slot), before sorting.
uint16_t foundHigher[maxBoxes * (maxBoxes - 1) / 2];
uint16_t foundLower[maxBoxes * (maxBoxes - 1) / 2];
uint16_t byLowerHigher[maxBoxes * (maxBoxes - 1) / 2];  // the same, ordered by the lower slot
uint16_t byLowerLower[maxBoxes * (maxBoxes - 1) / 2];

// The float test squares and sums with a rounding error of a few parts in
// 10⁷ and loses squares below about 1e-38 altogether; this widening covers
// both many times over. A radius below zero (never built) counts as endless.
double widenedReach(float radius) {
  if (!(radius >= 0.0f)) return INFINITY;
  return double(radius) * (1.0 + 1e-5) + 1e-15;
}

}  // namespace

void findCandidatePairs(const Box* boxes, int boxCount, CandidatePairs& pairs) {
  int count = 0;
  for (int i = 0; i < boxCount; i++) {
    const Box& box = boxes[i];
    if (box.disabled || !std::isfinite(box.position.x) || std::isnan(box.radius)) continue;
    double reach = widenedReach(box.radius);
    extents[count++] = Extent{double(box.position.x) - reach, double(box.position.x) + reach, i};
  }
  std::sort(extents, extents + count, [](const Extent& p, const Extent& q) {
    return p.low < q.low || (p.low == q.low && p.slot < q.slot);
  });

  int found = 0;
  for (int k = 0; k < count; k++) {
    const Extent& e = extents[k];
    bool eStatic = boxes[e.slot].isStatic;
    for (int m = k + 1; m < count && extents[m].low <= e.high; m++) {
      int other = extents[m].slot;
      if (eStatic && boxes[other].isStatic) continue;
      foundHigher[found] = uint16_t(std::max(e.slot, other));
      foundLower[found] = uint16_t(std::min(e.slot, other));
      found += 1;
    }
  }

  // Two stable counting sorts: by the lower slot, then by the higher one.
  int fill[maxBoxes + 1];
  for (int i = 0; i <= boxCount; i++) fill[i] = 0;
  for (int p = 0; p < found; p++) fill[foundLower[p] + 1] += 1;
  for (int i = 0; i < boxCount; i++) fill[i + 1] += fill[i];
  for (int p = 0; p < found; p++) {
    int at = fill[foundLower[p]]++;
    byLowerHigher[at] = foundHigher[p];
    byLowerLower[at] = foundLower[p];
  }
  for (int i = 0; i <= boxCount; i++) pairs.first[i] = 0;
  for (int p = 0; p < found; p++) pairs.first[byLowerHigher[p] + 1] += 1;
  for (int i = 0; i < boxCount; i++) pairs.first[i + 1] += pairs.first[i];
  for (int i = 0; i < boxCount; i++) fill[i] = pairs.first[i];
  for (int p = 0; p < found; p++) pairs.others[fill[byLowerHigher[p]]++] = byLowerLower[p];
}
