#pragma once
// The generator's image: 256 × 256 pixels, row-major with the top row first,
// each pixel a 32-bit 0x00RRGGBB (blue in the lowest byte, top byte 0). On a
// little-endian machine a pixel's bytes in memory are blue, green, red, 0: the
// B,G,R,A order of an ARGB texture upload.
#include <cstdint>

constexpr int textureSize = 256;                             // pixels per row and per column
constexpr int texturePixelCount = textureSize * textureSize;

struct TextureImage {
  uint32_t pixels[texturePixelCount];  // 0x00RRGGBB, row-major, top row first
};

// Channel numbers of the operations: 0 red, 1 green, 2 blue.
inline bool isChannel(int channel) { return channel >= 0 && channel <= 2; }
// Bit position of a channel inside a pixel (channel 0..2).
inline int channelShift(int channel) { return 16 - 8 * channel; }
inline uint32_t channelOf(uint32_t pixel, int channel) {
  return (pixel >> channelShift(channel)) & 0xFF;
}
// `pixel` with `channel` replaced by `value` (0..255); the other bytes kept.
inline uint32_t withChannel(uint32_t pixel, int channel, uint32_t value) {
  int shift = channelShift(channel);
  return (pixel & ~(0xFFu << shift)) | (value << shift);
}
inline uint32_t makePixel(uint32_t red, uint32_t green, uint32_t blue) {
  return (red << 16) | (green << 8) | blue;
}
// Index of (row, column), both wrapping modulo 256.
inline int pixelIndex(int row, int column) { return ((row & 0xFF) << 8) | (column & 0xFF); }
