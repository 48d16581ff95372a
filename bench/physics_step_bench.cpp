// One physics step on typical scenes: a resting pile, boxes in flight, and
// jointed chains standing in for wrestlers, timed step by step
// (physics_step_timing.h).
#include "bench/physics_step_timing.h"
#include "physics/box_table.h"
#include "physics/joints.h"

namespace {

// `count` boxes in layers of 8 columns × `rows` rows above the ground.
void buildPile(int count, int rows, float height) {
  for (int i = 0; i < count; i++) {
    int column = i % 8, row = (i / 8) % rows, layer = i / (8 * rows);
    createBox(makeVec3(1.0f, 0.7f, 0.9f),
              makeVec3(-9.0f + 2.5f * column + 0.2f * layer, height + 1.6f * layer, -5.0f + 2.2f * row), i % 5, 0.0625f);
  }
}

// Four chains of 15 boxes on ball joints, each hanging from a static post.
void buildChains() {
  Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
  for (int c = 0; c < 4; c++) {
    Box* previous = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(-15.0f + 10.0f * c, 30, 0), 0, 0.0625f);
    makeStatic(*previous);
    for (int i = 0; i < 15; i++) {
      Box* link = createBox(makeVec3(0.4f, 0.8f, 0.3f), makeVec3(-15.0f + 10.0f * c + 1.7f * (i + 1), 29.5f, 0), 0, 0.0625f);
      link->contactIterations = 40;
      Vec3 anchorA = i == 0 ? makeVec3(0.5f, 0, 0) : makeVec3(0, -0.8f, 0);
      addJoint(previous, link, anchorA, makeVec3(0, 0.8f, 0), down, down, side, side, i % 3 == 0 ? 1.0f : 0.0f, 0.3f,
               0.1f);
      previous = link;
    }
  }
}

void pile40() { buildPile(40, 1, -8.5f); }
void pile60() { buildPile(60, 2, -8.5f); }
void flying120() { buildPile(120, 5, 20.0f); }

// 40 boxes after 1500 steps: resting, mostly asleep.
void BM_Step40RestingBoxes(benchmark::State& state) { timePhysicsSteps(state, pile40, 1500); }
// The same pile once it has landed, resting but not yet asleep.
void BM_Step40SettlingBoxes(benchmark::State& state) { timePhysicsSteps(state, pile40, 100); }
// 60 boxes dropped in layers: the pile while it forms and settles.
void BM_Step60BoxPile(benchmark::State& state) { timePhysicsSteps(state, pile60, 0); }
// 120 boxes falling from height onto each other: all awake for the timed steps.
void BM_Step120AwakeBoxes(benchmark::State& state) { timePhysicsSteps(state, flying120, 200); }
// Four 15-box jointed chains swinging down from horizontal (60 boxes, 60 joints).
void BM_StepFourJointedChains(benchmark::State& state) { timePhysicsSteps(state, buildChains, 0); }

}  // namespace

BENCHMARK(BM_Step40RestingBoxes)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step40SettlingBoxes)->Iterations(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step60BoxPile)->Iterations(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step120AwakeBoxes)->Iterations(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepFourJointedChains)->Iterations(1500)->Unit(benchmark::kMicrosecond);
