#pragma once
// --record and --record-dir: the run's matches as replays.
#include <string>

#include "tools/sim/sim_options.h"

// Starts recording (when asked) and takes the match already built, if any.
void startRunRecording(const SimOptions& options);
// With --record-dir, a "replay" event for each match kept since the last call.
// False with `error` set when one could not be written.
bool reportKeptReplays(const SimOptions& options, int tick, std::string& error);
// Finishes the match being recorded. False with `error` set when nothing
// could be kept.
bool stopRunRecording(const SimOptions& options, int tick, std::string& error);
