#pragma once
// The runner's JSON lines.
#include <vector>

void printWorldEvent(int tick);
void printTickEvent(int tick);
// What a --replay run found: every stored hash matched, or the first tick
// whose hash differed (0: the match start itself).
struct SimReplayCheck {
  bool played = false;
  bool verified = false;
  int firstDifferingTick = -1;
};
void printEndEvent(int tick, const SimReplayCheck& replay);
void printBenchEvent(std::vector<double>& stepMicros);
