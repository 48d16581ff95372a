// The world hash of a four-wrestler dojo match and of the menu scene: what
// recording a replay adds to every tick.
#include <benchmark/benchmark.h>

#include "app/frame.h"
#include "game/game_flow.h"
#include "game/world_hash.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"

namespace {

void runTicks(int ticks) {
  for (int i = 0; i < ticks; i++) runFrame(false);
}

void BM_WorldHashDojoMatch(benchmark::State& state) {
  world.menCount = 4;
  world.humanCount = 0;
  world.arenaIndex = 0;
  setSimulationFloatMode();
  newMatch();
  runTicks(300);
  for (auto _ : state) benchmark::DoNotOptimize(worldHash());
  state.counters["boxes"] = world.boxCount;
}
BENCHMARK(BM_WorldHashDojoMatch)->Unit(benchmark::kMicrosecond);

void BM_WorldHashMenu(benchmark::State& state) {
  setSimulationFloatMode();
  enterMenu();
  runTicks(300);
  for (auto _ : state) benchmark::DoNotOptimize(worldHash());
  state.counters["boxes"] = world.boxCount;
}
BENCHMARK(BM_WorldHashMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
