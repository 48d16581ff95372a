#pragma once
// --shot: ticks of the run drawn through the real renderer into BMP files.
#include <string>

#include "tools/sim/sim_options.h"

// A hidden GL context with a back buffer of --size, and the device and
// projection made for it. False, with "OPTION cannot draw: why", when there is
// no display or no renderer.
bool openOffscreenRenderer(const SimOptions& options, const char* option, std::string& error);
// With shots asked for: opens a hidden GL context with a back buffer of
// --size, sets --lights, and leaves the other ticks undrawn. False, with a
// one-line reason, when there is no display or no renderer. Call before gameInit.
bool openShotRenderer(const SimOptions& options, std::string& error);
// After tick `tick` has run: draws it and writes every shot asked for that
// tick. False, with a reason, when a file cannot be written.
bool takeShots(const SimOptions& options, int tick, std::string& error);
