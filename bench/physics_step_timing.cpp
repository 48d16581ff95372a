/*
 * Replaces the global operator new so that every heap allocation is counted, and times physics
 * steps one at a time. timePhysicsSteps calls groundedBenchWorld, then the caller's build, links
 * the joints and runs the untimed warmup steps. It then times one stepWorld per benchmark
 * iteration. Afterwards it turns the sorted samples and the allocation count into counters, and
 * reads the awake boxes and the contact count that the last step left.
 */
#include "bench/physics_step_timing.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/bench_world.h"
#include "physics/step.h"
#include "physics/step_scratch.h"
#include "sim/simulation.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "game/world_step.h"

namespace {
// Only a tally, so relaxed increments are enough.
std::atomic<long> allocationCount{0};
}  // namespace

// Every heap allocation of the benchmark process passes here (and back to
// free, which GCC cannot tell is paired with the malloc below).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  // A request for zero bytes asks malloc for one, so a null result from malloc(0) is never
  // mistaken for failure.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void groundedBenchWorld() {
  emptyBenchWorld();
  reserveClipBuffers();
  world.physicsRandom.seed(1434, 6431);
  Box* ground = createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f);
  makeStatic(*ground);
}

void timePhysicsSteps(benchmark::State& state, void (*build)(), int warmup) {
  groundedBenchWorld();
  build();
  linkJoints();
  for (int i = 0; i < warmup; i++) {
    world.tickCount += 1;
    stepWorld();
  }
  std::vector<double> micros;
  // Reserved before the count starts, so no push_back reallocates inside the timed loop; samples
  // past this capacity are dropped.
  micros.reserve(1 << 20);
  long allocationsBefore = allocationCount.load();
  long steps = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    world.tickCount += 1;
    stepWorld();
    auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    steps += 1;
  }
  long allocations = allocationCount.load() - allocationsBefore;
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  // The index is clamped to the last sample: 500 samples give min(499, 495) = 495.
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  state.counters["allocs_per_step"] = double(allocations) / double(steps);
  int awake = 0;
  // Static boxes are left out whatever their asleep flag says.
  for (int i = 0; i < world.boxCount; i++) awake += !world.boxes[i].asleep && !world.boxes[i].isStatic;
  state.counters["awake_boxes"] = awake;
  state.counters["contacts"] = stepScratch.contactCount;
  std::fesetround(FE_TONEAREST);
}
