// One physics step in worlds an arena can build at the limits: grid piles of
// cubes while they land (awake) and once they rest, in one and two layers,
// and 480 cubes built in one spot. Reports the median and 99th percentile
// microseconds per step, the boxes still awake and the contact points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <vector>

#include "game/world.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "physics/step.h"

namespace {

void groundOnly() {
  std::fesetround(FE_DOWNWARD);
  clearBoxTable();
  clearJointTable();
  reserveClipBuffers();
  world.tickCount = 0;
  world.physicsRandom.seed(1434, 6431);
  Box* ground = createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f);
  makeStatic(*ground);
}

// `layers` of 4 × 11 cubes of half size 1, each layer just above the one below.
void cubeGrid(int layers) {
  for (int l = 0; l < layers; l++)
    for (int c = 0; c < 4; c++)
      for (int r = 0; r < 11; r++)
        createBox(makeVec3(1, 1, 1), makeVec3(-4.0f + 2.02f * c, -9.0f + 2.02f * l, -11.0f + 2.02f * r), 2, 0.0625f);
}

void oneLayer() { cubeGrid(1); }
void twoLayers() { cubeGrid(2); }
void eightLayers() { cubeGrid(8); }
void oneSpot() {
  for (int i = 0; i < 480; i++) createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
}

// Runs `warmup` steps untimed, then times one step per benchmark iteration.
void measure(benchmark::State& state, void (*build)(), int warmup) {
  groundOnly();
  build();
  linkJoints();
  for (int i = 0; i < warmup; i++) {
    world.tickCount += 1;
    physicsStep();
  }
  std::vector<double> micros;
  micros.reserve(1 << 16);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    world.tickCount += 1;
    physicsStep();
    auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  int awake = 0;
  for (int i = 0; i < world.boxCount; i++) awake += !world.boxes[i].asleep && !world.boxes[i].isStatic;
  state.counters["awake_boxes"] = awake;
  state.counters["contacts"] = world.contactCount;
  std::fesetround(FE_TONEAREST);
}

// 44 cubes resting on the ground, after 600 steps.
void BM_StepRestingPileOneLayer(benchmark::State& state) { measure(state, oneLayer, 600); }
// 88 cubes in two layers, after 600 steps: should cost about what one layer costs.
void BM_StepRestingPileTwoLayers(benchmark::State& state) { measure(state, twoLayers, 600); }
// 352 cubes in eight layers while they land and settle (mostly awake).
void BM_StepAwakePileEightLayers(benchmark::State& state) { measure(state, eightLayers, 0); }
// 480 cubes built in one spot, from the first step on, as they push apart.
void BM_StepBoxesBuiltInOneSpot(benchmark::State& state) { measure(state, oneSpot, 0); }

}  // namespace

BENCHMARK(BM_StepRestingPileOneLayer)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRestingPileTwoLayers)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepAwakePileEightLayers)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBoxesBuiltInOneSpot)->Iterations(120)->Unit(benchmark::kMicrosecond);
