#pragma once
// The 256 brightness curves shared by brightness, blendByTable and
// brightnessByLayer.
#include <cstdint>

// Row a < 128 scales toward black: entry v = (a·v) / 127 (integer division).
// Row a >= 128 with k = a − 128 moves toward white:
// entry v = trunc(255 − (1 − k/127)·(255 − v)) in 32-bit floats.
// Built once on first use (thread-safe), kept for the life of the process.
using BrightnessTable = uint8_t[256][256];
const BrightnessTable& brightnessTable();
