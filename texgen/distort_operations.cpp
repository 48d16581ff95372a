// The operations that move pixels: warps, shifts and displacement. Each builds
// its result in a work image from the unchanged layer, then replaces the layer.
#include <cmath>
#include <cstring>

#include "texgen/sample_bilinear.h"
#include "texgen/texture_operations.h"

namespace {
constexpr float piOver128 = 0.024543693f;

void replaceLayer(TextureImage& layer, const TextureImage& result) {
  std::memcpy(layer.pixels, result.pixels, sizeof layer.pixels);
}
}  // namespace

// Pixel (i, j) = sample(L, j + rs[i], i + cs[j]) with
// rs[i] = sin((i + p6)·p2·π/128)·p4 and cs[j] = p5·cos(p3·(p7 + j)·π/128).
void sineWarp(TextureWorkspace& w, const uint8_t* op) {
  float rowShift[textureSize];
  float columnShift[textureSize];
  for (int n = 0; n < textureSize; n++) {
    rowShift[n] = std::sin(static_cast<float>((n + op[6]) * op[2]) * piOver128) * static_cast<float>(op[4]);
    columnShift[n] = static_cast<float>(op[5]) * std::cos(static_cast<float>(op[3] * (op[7] + n)) * piOver128);
  }
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int j = 0; j < textureSize; j++) {
      result.pixels[pixelIndex(i, j)] = sampleBilinear(
          L, static_cast<float>(j) + rowShift[i], static_cast<float>(i) + columnShift[j]);
    }
  }
  replaceLayer(L, result);
}

// Moves L by p2 columns right and p3 rows down, wrapping.
void shiftImage(TextureWorkspace& w, const uint8_t* op) {
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      result.pixels[pixelIndex(i + op[3], k + op[2])] = L.pixels[pixelIndex(i, k)];
    }
  }
  replaceLayer(L, result);
}

// Turns every pixel about the centre (128, 128) by p2·π/128·(1 − r/128)²
// radians, r its distance from the centre (nothing beyond r = 128): a swirl
// that is strongest in the middle.
void twirl(TextureWorkspace& w, const uint8_t* op) {
  const float strength = static_cast<float>(op[2]) * piOver128;
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      float dx = static_cast<float>(k - 128);
      float dy = static_cast<float>(i - 128);
      float fall = 1.0f - std::sqrt(dx * dx + dy * dy) / 128.0f;
      float angle = fall > 0.0f ? strength * fall * fall : 0.0f;
      float c = std::cos(angle);
      float s = std::sin(angle);
      result.pixels[pixelIndex(i, k)] =
          sampleBilinear(L, 128.0f + dx * c - dy * s, 128.0f + dx * s + dy * c);
    }
  }
  replaceLayer(L, result);
}

// New pixel (i, k) = sample(L, k + (p4/256)·X, i + (p7/256)·Y), X = channel p3
// of layer p2 and Y = channel p6 of layer p5 at (i, k), read before L changes.
// (p4/256)·X·256 = p4·X is an integer, so the fixed-point position is exact and
// the sampler's rounding never comes into play.
void displace(TextureWorkspace& w, const uint8_t* op) {
  const int xLayer = op[2], xChannel = op[3], xAmount = op[4];
  const int yLayer = op[5], yChannel = op[6], yAmount = op[7];
  if (!isLayer(xLayer) || !isLayer(yLayer) || !isChannel(xChannel) || !isChannel(yChannel)) return;
  const TextureImage& xSource = w.layers[xLayer];
  const TextureImage& ySource = w.layers[yLayer];
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      const int n = pixelIndex(i, k);
      auto x = static_cast<int32_t>((k << 8) + xAmount * static_cast<int>(channelOf(xSource.pixels[n], xChannel)));
      auto y = static_cast<int32_t>((i << 8) + yAmount * static_cast<int>(channelOf(ySource.pixels[n], yChannel)));
      result.pixels[n] = sampleFixed(L, x, y);
    }
  }
  replaceLayer(L, result);
}

// Per channel max(0, shifted − unshifted), the copy shifted by p2 rows and p2
// columns (wrapping); the top byte 0.
void shiftDifference(TextureWorkspace& w, const uint8_t* op) {
  const int offset = op[2];
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      uint32_t here = L.pixels[pixelIndex(i, k)];
      uint32_t shifted = L.pixels[pixelIndex(i - offset, k - offset)];
      uint32_t out = 0;
      for (int c = 0; c < 3; c++) {
        int d = static_cast<int>(channelOf(shifted, c)) - static_cast<int>(channelOf(here, c));
        out = withChannel(out, c, static_cast<uint32_t>(d > 0 ? d : 0));
      }
      result.pixels[pixelIndex(i, k)] = out;
    }
  }
  replaceLayer(L, result);
}
