#pragma once
// Controls of the headless seam, for tests and the headless runner.
#include <cstdint>

void setHeadlessMilliseconds(uint64_t milliseconds);
// Number of times the headless window was "presented" (a drawn tick).
int headlessPresentCount();
