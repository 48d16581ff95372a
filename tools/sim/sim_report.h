#pragma once
// The runner's JSON lines. Each event is built as a JSON object and printed
// whole, so every line is strict JSON: strings escaped, and a number JSON
// cannot hold (NaN, infinity) printed as null.
//
// Fields keep the order they are added in and are only ever added, never
// renamed: a new field is one line, `event["name"] = value;`, in the event's
// function below.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Objects keep insertion order; numbers with a fraction are 32-bit floats, the
// simulation's own type, printed in the shortest form that reads back exactly.
using SimJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                     std::uint64_t, float>;

// Writes `event` as one line on stdout.
void printEvent(const SimJson& event);

void printWorldEvent(int tick);
void printTickEvent(int tick);
// What a --replay run found: every stored hash matched, or the first tick
// whose hash differed (0: the match start itself).
struct SimReplayCheck {
  bool played = false;
  bool verified = false;
  int firstDifferingTick = -1;
};
// What a --net-host or --net-join run found: world hashes that differed
// between the machines, machines that left, and why the match stopped early.
struct SimNetReport {
  bool played = false;
  int desyncs = 0;
  int left = 0;
  int delay = 0;      // the input delay in ticks at the end
  int rollbacks = 0;  // corrections of a wrong guess of the others' keys
  int maxRollbackTicks = 0;
  int64_t resimulatedTicks = 0;
  double resimulatedCpuSeconds = 0;
  std::string error;  // empty: it ran to its end
};
void printEndEvent(int tick, const SimReplayCheck& replay, const SimNetReport& net = SimNetReport());
// With the medians of snapshot and restore times when any were measured.
void printBenchEvent(std::vector<double>& stepMicros, std::vector<double>& stepCpuMicros,
                     std::vector<double>& snapshotMicros, std::vector<double>& restoreMicros);
