#include "texgen/sample_bilinear.h"

#include <cmath>

namespace {
// Nearest integer to v, ties to even, independent of the rounding mode: v is an
// exact float scaled by 256, held in a double so that floor and the fraction
// are exact.
int32_t roundToNearestEven(double v) {
  if (!(std::fabs(v) < 1073741824.0)) return 0;  // beyond ±2^30 (or NaN)
  double whole = std::floor(v);
  double fraction = v - whole;
  auto n = static_cast<int32_t>(whole);
  if (fraction > 0.5 || (fraction == 0.5 && (n & 1))) n += 1;
  return n;
}
}  // namespace

uint32_t sampleBilinear(const TextureImage& layer, float x, float y) {
  return sampleFixed(layer, roundToNearestEven(static_cast<double>(x) * 256.0),
                     roundToNearestEven(static_cast<double>(y) * 256.0));
}
