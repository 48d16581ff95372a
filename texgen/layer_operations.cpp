// Operations that combine the target layer with another layer, and the ones
// that fill it outright.
#include <algorithm>
#include <cstring>

#include "texgen/brightness_table.h"
#include "texgen/texture_operations.h"

namespace {
// L = combine(L, other) per channel (each 0..255 → 0..255); the top byte 0.
template <typename Combine>
void combineChannels(TextureImage& layer, const TextureImage& other, Combine combine) {
  for (int n = 0; n < texturePixelCount; n++) {
    uint32_t a = layer.pixels[n], b = other.pixels[n];
    layer.pixels[n] = makePixel(combine(channelOf(a, 0), channelOf(b, 0)),
                                combine(channelOf(a, 1), channelOf(b, 1)),
                                combine(channelOf(a, 2), channelOf(b, 2)));
  }
}
}  // namespace

// L = 0.
void clearLayer(TextureWorkspace& w, const uint8_t* op) {
  std::memset(targetLayer(w, op).pixels, 0, sizeof(TextureImage::pixels));
}

// Exchanges channel p2 of L with channel p4 of layer p3 (which may be L).
void swapChannels(TextureWorkspace& w, const uint8_t* op) {
  const int ownChannel = op[2], otherLayer = op[3], otherChannel = op[4];
  if (!isChannel(ownChannel) || !isLayer(otherLayer) || !isChannel(otherChannel)) return;
  TextureImage& L = targetLayer(w, op);
  TextureImage& other = w.layers[otherLayer];
  for (int n = 0; n < texturePixelCount; n++) {
    uint32_t mine = channelOf(L.pixels[n], ownChannel);
    uint32_t theirs = channelOf(other.pixels[n], otherChannel);
    L.pixels[n] = withChannel(L.pixels[n], ownChannel, theirs);
    other.pixels[n] = withChannel(other.pixels[n], otherChannel, mine);
  }
}

// Channel p2 of L = channel p4 of layer p3.
void copyChannel(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2], sourceLayer = op[3], sourceChannel = op[4];
  if (!isChannel(channel) || !isLayer(sourceLayer) || !isChannel(sourceChannel)) return;
  TextureImage& L = targetLayer(w, op);
  const TextureImage& source = w.layers[sourceLayer];
  for (int n = 0; n < texturePixelCount; n++) {
    L.pixels[n] = withChannel(L.pixels[n], channel, channelOf(source.pixels[n], sourceChannel));
  }
}

// Per channel L = row[p3/2][other] + row[127 − p3/2][L] of the brightness
// table: p3 is the weight of layer p2 (0 keeps L, 255 nearly all of the other).
void blendByTable(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2];
  if (!isLayer(otherLayer)) return;
  const BrightnessTable& table = brightnessTable();
  const uint8_t* otherRow = table[op[3] / 2];
  const uint8_t* ownRow = table[127 - op[3] / 2];
  combineChannels(targetLayer(w, op), w.layers[otherLayer], [&](uint32_t a, uint32_t b) {
    return std::min(255u, static_cast<uint32_t>(otherRow[b] + ownRow[a]));
  });
}

// Per channel L = (L·other) >> 8, other = layer p2.
void multiply(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2];
  if (!isLayer(otherLayer)) return;
  combineChannels(targetLayer(w, op), w.layers[otherLayer],
                  [](uint32_t a, uint32_t b) { return (a * b) >> 8; });
}

// Per channel L = min(255, L + other), other = layer p2.
void addSaturate(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2];
  if (!isLayer(otherLayer)) return;
  combineChannels(targetLayer(w, op), w.layers[otherLayer],
                  [](uint32_t a, uint32_t b) { return std::min(255u, a + b); });
}

// Per channel L = max(L, other), other = layer p2.
void lighten(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2];
  if (!isLayer(otherLayer)) return;
  combineChannels(targetLayer(w, op), w.layers[otherLayer],
                  [](uint32_t a, uint32_t b) { return std::max(a, b); });
}

// Per channel L = L + (255 − mask)·(other − L)/256 (division toward zero),
// other = layer p2, mask = channel p4 of layer p3: mask 255 keeps L.
void mixByMask(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2], maskLayer = op[3], maskChannel = op[4];
  if (!isLayer(otherLayer) || !isLayer(maskLayer) || !isChannel(maskChannel)) return;
  TextureImage& L = targetLayer(w, op);
  const TextureImage& other = w.layers[otherLayer];
  const TextureImage& mask = w.layers[maskLayer];
  for (int n = 0; n < texturePixelCount; n++) {
    const int weight = 255 - static_cast<int>(channelOf(mask.pixels[n], maskChannel));
    uint32_t out = 0;
    for (int c = 0; c < 3; c++) {
      int own = static_cast<int>(channelOf(L.pixels[n], c));
      int theirs = static_cast<int>(channelOf(other.pixels[n], c));
      out = withChannel(out, c, static_cast<uint32_t>(own + weight * (theirs - own) / 256));
    }
    L.pixels[n] = out;
  }
}

// L from the 8192 data bytes after the operation, one bit per pixel in row
// order, lowest bit first: 0 bits get colour (p2, p3, p4), 1 bits (p5, p6, p7).
void bitmap(TextureWorkspace& w, const uint8_t* op) {
  const uint32_t colours[2] = {makePixel(op[2], op[3], op[4]), makePixel(op[5], op[6], op[7])};
  const uint8_t* data = op + 9;
  TextureImage& L = targetLayer(w, op);
  for (int n = 0; n < texturePixelCount; n++) L.pixels[n] = colours[(data[n >> 3] >> (n & 7)) & 1];
}
