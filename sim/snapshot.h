#pragma once
// Snapshots: the whole simulation at the end of a tick, to go back to.
//
// A snapshot holds every byte of the Simulation value, but of its large
// tables (boxes, their polyhedra, joints, partner nodes, contact caches) only
// the part in use, so taking one costs far less than a step. The value still
// links its parts by address (a box to its polyhedron, a joint to its boxes),
// so a snapshot is restored into the simulation it was taken from, where
// those addresses hold again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/simulation.h"

struct Snapshot {
  const Simulation* source = nullptr;  // the simulation it was taken from; null = empty
  int32_t tickCount = 0;               // the simulation's tickCount when taken
  std::vector<uint8_t> bytes;          // kept between takes: no allocation once grown
};

// Copies `sim` into `out` (whatever `out` held before).
void takeSnapshot(const Simulation& sim, Snapshot& out);
// Puts `sim` back as it was when `in` was taken. False, changing nothing,
// when `in` is empty or was taken from another simulation.
bool restoreSnapshot(Simulation& sim, const Snapshot& in);
