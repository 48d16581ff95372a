#pragma once
// What the programs that synthesise our music and sounds share.
#include <cstdint>

constexpr double Pi = 3.14159265358979323846;

// White noise in [-1, 1) from a xorshift generator whose state is `state`:
// the same seed gives the same sounds on every run and machine.
inline double xorshiftNoise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<double>(state) / 2147483648.0 - 1.0;
}
