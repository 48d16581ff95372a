#pragma once
// The bilinear sampler of the distorting operations, on 8-bit weights.
#include <cstdint>

#include "texgen/texture_image.h"

// The pixel of `layer` at (x, y) in pixels, x the column and y the row, both
// wrapping. X = x·256 and Y = y·256 are rounded to the nearest integer (ties to
// even, whatever the rounding mode) and handed to sampleFixed. Coordinates
// beyond ±2^22 pixels, infinities and NaN sample at 0.
uint32_t sampleBilinear(const TextureImage& layer, float x, float y);

namespace texgen_detail {
// Two bytes of the four at once: red and blue share a word in 16-bit lanes
// (mask 0x00FF00FF), green and the top byte the other. Every lane value stays
// below 65536, so the lanes never carry into each other.
inline uint32_t mixLanes(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx,
                         uint32_t fy) {
  constexpr uint32_t lanes = 0x00FF00FF;
  uint32_t s = (((p11 * fx) >> 8) & lanes) * fy + (((p01 * fy) >> 8) & lanes) * (255 - fx) +
               (((p10 * fx) >> 8) & lanes) * (255 - fy) +
               (((p00 * (255 - fx)) >> 8) & lanes) * (255 - fy);
  return (s >> 8) & lanes;
}
}  // namespace texgen_detail

// The pixel of `layer` at fixed-point (X, Y), 8 fraction bits: fx = X & 0xFF,
// fy = Y & 0xFF, column (X >> 8) & 0xFF, row (Y >> 8) & 0xFF (negative values
// wrap). Per byte, every product truncated:
//   s = ((P11·fx) >> 8)·fy + ((P01·fy) >> 8)·(255 − fx)
//     + ((P10·fx) >> 8)·(255 − fy) + ((P00·(255 − fx)) >> 8)·(255 − fy)
//   byte = s >> 8
// with P10 the right neighbour and P01 the one below. The weights use 255 − f,
// so the sampler darkens slightly: at integer coordinates 255 → 253, 128 → 126.
inline uint32_t sampleFixed(const TextureImage& layer, int32_t X, int32_t Y) {
  constexpr uint32_t lanes = 0x00FF00FF;
  const uint32_t fx = static_cast<uint32_t>(X) & 0xFF;
  const uint32_t fy = static_cast<uint32_t>(Y) & 0xFF;
  const int column = (X >> 8) & 0xFF;
  const int row = (Y >> 8) & 0xFF;
  const uint32_t p00 = layer.pixels[pixelIndex(row, column)];
  const uint32_t p10 = layer.pixels[pixelIndex(row, column + 1)];
  const uint32_t p01 = layer.pixels[pixelIndex(row + 1, column)];
  const uint32_t p11 = layer.pixels[pixelIndex(row + 1, column + 1)];
  uint32_t redBlue =
      texgen_detail::mixLanes(p00 & lanes, p10 & lanes, p01 & lanes, p11 & lanes, fx, fy);
  uint32_t topGreen = texgen_detail::mixLanes((p00 >> 8) & lanes, (p10 >> 8) & lanes,
                                              (p01 >> 8) & lanes, (p11 >> 8) & lanes, fx, fy);
  return redBlue | (topGreen << 8);
}
