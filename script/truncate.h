#pragma once
// Script numbers to integers.
#include <climits>

// Truncates toward zero, clamped to the int range: a huge or infinite value
// gives INT_MAX or INT_MIN, and a value that is no number gives 0.
inline int truncateToInt(float x) {
  if (x != x) return 0;
  if (x >= 2147483648.0f) return INT_MAX;
  if (x <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(x);
}
