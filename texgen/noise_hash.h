#pragma once
// The integer hash behind every noise operation.
#include <cstdint>

// hash(i) = v / 12359 (signed, truncated toward zero) with x = (i << 13) ^ i and
// v = (x·x·15731 + 789221)·(seed + x) + 1376312589, all 32-bit wrapping.
// Callers take hash & 0xFF.
inline int32_t noiseHash(uint32_t i, uint32_t seed) {
  uint32_t x = (i << 13) ^ i;
  uint32_t v = (x * x * 15731u + 789221u) * (seed + x) + 1376312589u;
  return static_cast<int32_t>(v) / 12359;
}

// hash(i) & 0xFF, the byte the operations use.
inline uint32_t noiseByte(uint32_t i, uint32_t seed) {
  return static_cast<uint32_t>(noiseHash(i, seed)) & 0xFF;
}

// The seed from four parameter bytes, big-endian.
inline uint32_t seedFromBytes(const uint8_t* b) {
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}
