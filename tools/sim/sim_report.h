#pragma once
// The runner's JSON lines.
#include <vector>

void printWorldEvent(int tick);
void printTickEvent(int tick);
void printEndEvent(int tick);
void printBenchEvent(std::vector<double>& stepMicros);
