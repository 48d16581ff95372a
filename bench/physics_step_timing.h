#pragma once
// Timing one physics step at a time, shared by the physics benchmarks.
#include <benchmark/benchmark.h>

// An empty world (see bench_world.h) with a static ground whose top lies at
// y = -10, the physics' random generator seeded as the game seeds it.
void groundedBenchWorld();

// Builds a grounded world with `build`, links its joints, runs `warmup`
// steps untimed, then times one step per benchmark iteration. Reports the
// median and 99th percentile microseconds per step, the heap allocations per
// step, the movable boxes still awake and the contact points.
void timePhysicsSteps(benchmark::State& state, void (*build)(), int warmup);
