// One physics step in worlds an arena can build at the limits: grid piles of
// cubes while they land (awake) and once they rest, in one and two layers,
// and 480 cubes built in one spot, timed step by step (physics_step_timing.h).
#include "bench/physics_step_timing.h"
#include "physics/box_table.h"

namespace {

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

// 44 cubes resting on the ground, after 600 steps.
void BM_StepRestingPileOneLayer(benchmark::State& state) { timePhysicsSteps(state, oneLayer, 600); }
// 88 cubes in two layers, after 600 steps: should cost about what one layer costs.
void BM_StepRestingPileTwoLayers(benchmark::State& state) { timePhysicsSteps(state, twoLayers, 600); }
// 352 cubes in eight layers while they land and settle (mostly awake).
void BM_StepAwakePileEightLayers(benchmark::State& state) { timePhysicsSteps(state, eightLayers, 0); }
// 480 cubes built in one spot, from the first step on, as they push apart.
void BM_StepBoxesBuiltInOneSpot(benchmark::State& state) { timePhysicsSteps(state, oneSpot, 0); }

}  // namespace

BENCHMARK(BM_StepRestingPileOneLayer)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRestingPileTwoLayers)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepAwakePileEightLayers)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBoxesBuiltInOneSpot)->Iterations(120)->Unit(benchmark::kMicrosecond);
