#pragma once
// Script numbers to integers.
#include <climits>

// Truncates toward zero; like the x86 conversion, a value out of range or not
// a number gives INT_MIN (never undefined behaviour).
inline int truncateToInt(float x) {
  if (!(x > -2147483648.0f && x < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(x);
}
