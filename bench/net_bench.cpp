// What online play adds to every tick on the host: a tick's whole input list
// encoded for the joiners, and a joiner's inputs decoded and checked.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/net_protocol.h"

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

}  // namespace
