#pragma once
// What every executable says about itself for --version.
#include <string>

// Two lines: the program, the game's version, and the build (the commit it
// was built from and the compiler, which online play requires to match).
std::string versionText(const char* program);
