// What online play adds to every tick on the host: a tick's whole input list
// encoded for the joiners, and a joiner's inputs decoded and checked; and
// what a correction costs a machine that guessed another's keys wrongly: the
// snapshot before the guessed tick restored and the ticks since run again,
// each with its own snapshot, in a 4-wrestler match under way.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_world.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/world_step.h"
#include "net/net_protocol.h"
#include "physics/step.h"
#include "sim/snapshot.h"

namespace {

// A busy tick: every one of four machines' two players changes keys.
NetMessage busyTick() {
  NetMessage m;
  m.type = NetTick;
  m.tick = 1000;
  m.delay = 12;
  for (int source = 0; source < maxInputSources; source++)
    for (int k = 0; k < 6; k++) {
      InputEvent e = keyEvent(k % 2 == 0, 0x48);
      e.source = static_cast<uint8_t>(source);
      m.events[m.eventCount++] = e;
    }
  return m;
}

void BM_NetTickEncode(benchmark::State& state) {
  static NetMessage m = busyTick();
  for (auto _ : state) benchmark::DoNotOptimize(encodeNetMessage(m));
}
BENCHMARK(BM_NetTickEncode);

void BM_NetInputsDecodeAndCheck(benchmark::State& state) {
  static NetMessage m = busyTick();
  m.type = NetInputs;
  m.eventCount = 6;
  for (int i = 0; i < 6; i++) m.events[i].source = 1;
  const std::vector<uint8_t> bytes = encodeNetMessage(m);
  static NetMessage back;
  std::string error;
  for (auto _ : state) {
    bool ok = decodeNetMessage(bytes.data(), bytes.size(), back, error) && checkPeerInputs(back, 1, 2, error);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_NetInputsDecodeAndCheck);

void simTick() {
  world.tickCount += 1;
  stepWorld();
}

// N ticks run again after a wrong guess N ticks back; reports this thread's
// processor time per correction and per tick run again.
void BM_RollbackCorrection(benchmark::State& state) {
  const int ticks = static_cast<int>(state.range(0));
  static bool clipBuffersReady = false;
  if (!clipBuffersReady) reserveClipBuffers();
  clipBuffersReady = true;
  buildBenchDojoMatch(4);
  for (int i = 0; i < 900; i++) simTick();  // the fight under way
  static std::vector<Snapshot> before(128);
  for (int i = 0; i < ticks; i++) {
    takeSnapshot(world, before[size_t(i)]);
    simTick();
  }
  double cpu = 0;
  for (auto _ : state) {
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    restoreSnapshot(world, before[0]);
    for (int i = 0; i < ticks; i++) {
      if (i > 0) takeSnapshot(world, before[size_t(i)]);
      simTick();
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    cpu += double(b.tv_sec - a.tv_sec) * 1e6 + double(b.tv_nsec - a.tv_nsec) * 1e-3;
  }
  const double corrections = double(state.iterations());
  state.counters["cpuUsPerCorrection"] = cpu / corrections;
  state.counters["cpuUsPerTick"] = cpu / corrections / ticks;
  emptyBenchWorld();
}
BENCHMARK(BM_RollbackCorrection)->Arg(10)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
