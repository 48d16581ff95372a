// One physics step of a 4-wrestler match in the dojo, wrestlers included
// (motors in every solver iteration, the per-step behaviour after it).
// Reports the median and 99th percentile microseconds per step, by the wall
// clock and by this thread's processor time (the machine is shared: the wall
// clock's tail includes time the thread was not running).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "bench/bench_world.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/game_flow.h"
#include "physics/step.h"
#include "sim/simulation.h"
#include "physics/joints.h"
#include "game/world_step.h"

namespace {

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void setPercentiles(benchmark::State& state, std::vector<double>& micros, const char* median, const char* p99) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters[median] = micros[micros.size() / 2];
  state.counters[p99] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void tick() {
  world.tickCount += 1;
  stepWorld();
}

// A fresh 4-computer match, run on until the fight is under way.
void startMatch(int wrestlers) {
  buildBenchDojoMatch(wrestlers);
  for (int i = 0; i < 600; i++) tick();
}

void matchStep(benchmark::State& state) {
  static bool clipBuffersReady = false;
  if (!clipBuffersReady) reserveClipBuffers();
  clipBuffersReady = true;
  int wrestlers = static_cast<int>(state.range(0));
  startMatch(wrestlers);
  std::vector<double> micros, cpuMicros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  cpuMicros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    // Ticks 600 to 2400 of a match: the opening, the fight and what follows.
    if (world.tickCount >= 2400) startMatch(wrestlers);
    double cpuStart = threadSeconds();
    auto start = std::chrono::steady_clock::now();
    tick();
    auto end = std::chrono::steady_clock::now();
    cpuMicros.push_back((threadSeconds() - cpuStart) * 1e6);
    double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  setPercentiles(state, micros, "medianUs", "p99Us");
  setPercentiles(state, cpuMicros, "cpuMedianUs", "cpuP99Us");
}

}  // namespace

BENCHMARK(matchStep)->Arg(4)->Arg(2)->UseManualTime()->Iterations(6000)->Unit(benchmark::kMicrosecond);
