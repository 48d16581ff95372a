#pragma once
// The runner playing online: --net-host and --net-join.
#include <string>

#include "sim/tick_input.h"
#include "tools/sim/sim_options.h"

using SimInputsForTick = void (*)(const SimOptions& o, int tick, TickInput& input);

// Plays the match with the other machines, paced at 120 ticks per second;
// prints the events as a local run does, and returns the exit status.
int runNetworkSim(const SimOptions& o, const std::string& modText, SimInputsForTick inputsForTick);
