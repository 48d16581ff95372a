// Neighbourhood filters: blur, directional blur, emboss.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "texgen/sample_bilinear.h"
#include "texgen/texture_operations.h"

namespace {
constexpr float piOver128 = 0.024543693f;

// Per channel (4·centre + left + right + above + below) >> 3, the top byte 0.
// Red and blue are summed together in 16-bit lanes, green alone: no lane
// exceeds 8·255, so nothing carries across.
inline uint32_t blurPixel(uint32_t centre, uint32_t left, uint32_t right, uint32_t above,
                          uint32_t below) {
  constexpr uint32_t redBlue = 0x00FF00FF, green = 0x0000FF00;
  uint32_t rb = 4 * (centre & redBlue) + (left & redBlue) + (right & redBlue) + (above & redBlue) +
                (below & redBlue);
  uint32_t g = 4 * (centre & green) + (left & green) + (right & green) + (above & green) +
               (below & green);
  return ((rb >> 3) & redBlue) | ((g >> 3) & green);
}

// One row of a blur pass; the output row is none of the input rows, which lets
// the compiler vectorise the loop.
void blurRow(uint32_t* __restrict out, const uint32_t* __restrict row, const uint32_t* __restrict up,
             const uint32_t* __restrict down) {
  out[0] = blurPixel(row[0], row[255], row[1], up[0], down[0]);
  for (int k = 1; k < textureSize - 1; k++) out[k] = blurPixel(row[k], row[k - 1], row[k + 1], up[k], down[k]);
  out[255] = blurPixel(row[255], row[254], row[0], up[255], down[255]);
}

// `passes` blur passes over `layer`, each from the previous pass's image,
// using `scratch` as the second buffer.
void blurPasses(TextureImage& layer, TextureImage& scratch, int passes) {
  TextureImage* from = &layer;
  TextureImage* to = &scratch;
  for (int pass = 0; pass < passes; pass++) {
    for (int i = 0; i < textureSize; i++) {
      const uint32_t* row = from->pixels + i * textureSize;
      const uint32_t* up = from->pixels + ((i - 1) & 0xFF) * textureSize;
      const uint32_t* down = from->pixels + ((i + 1) & 0xFF) * textureSize;
      uint32_t* out = to->pixels + i * textureSize;
      blurRow(out, row, up, down);
    }
    std::swap(from, to);
  }
  if (from != &layer) std::memcpy(layer.pixels, from->pixels, sizeof layer.pixels);
}
}  // namespace

// p2 passes of a 5-point blur with weights 4, 1, 1, 1, 1 (divided by 8, truncated).
void blur(TextureWorkspace& w, const uint8_t* op) { blurPasses(targetLayer(w, op), w.work[0], op[2]); }

// Per pixel, the per-channel average (truncated) of p4 samples taken every 2
// pixels along the direction channel·π/128 read from channel p3 of layer p2,
// starting at the pixel itself; then two blur passes. p4 = 0 does nothing.
void directionalBlur(TextureWorkspace& w, const uint8_t* op) {
  const int angleLayer = op[2], angleChannel = op[3], samples = op[4];
  if (!isLayer(angleLayer) || !isChannel(angleChannel) || samples == 0) return;
  const TextureImage& angles = w.layers[angleLayer];
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      float angle = static_cast<float>(channelOf(angles.pixels[pixelIndex(i, k)], angleChannel)) * piOver128;
      float dx = 2.0f * std::cos(angle);
      float dy = 2.0f * std::sin(angle);
      uint32_t sum[3] = {0, 0, 0};
      for (int s = 0; s < samples; s++) {
        float step = static_cast<float>(s);
        uint32_t p = sampleBilinear(L, static_cast<float>(k) + step * dx, static_cast<float>(i) + step * dy);
        for (int c = 0; c < 3; c++) sum[c] += channelOf(p, c);
      }
      const auto count = static_cast<uint32_t>(samples);
      result.pixels[pixelIndex(i, k)] = makePixel(sum[0] / count, sum[1] / count, sum[2] / count);
    }
  }
  std::memcpy(L.pixels, result.pixels, sizeof L.pixels);
  blurPasses(L, w.work[1], 2);
}

// Per channel: the sum over rows i − 1, i, i + 1 of (right − left neighbour)
// plus 128, limited to 0..255, from the unchanged image; the top byte 0.
void emboss(TextureWorkspace& w, const uint8_t* op) {
  TextureImage& L = targetLayer(w, op);
  TextureImage& result = w.work[0];
  for (int i = 0; i < textureSize; i++) {
    for (int j = 0; j < textureSize; j++) {
      uint32_t out = 0;
      for (int c = 0; c < 3; c++) {
        int v = 128;
        for (int row = i - 1; row <= i + 1; row++) {
          v += static_cast<int>(channelOf(L.pixels[pixelIndex(row, j + 1)], c)) -
               static_cast<int>(channelOf(L.pixels[pixelIndex(row, j - 1)], c));
        }
        out = withChannel(out, c, static_cast<uint32_t>(std::clamp(v, 0, 255)));
      }
      result.pixels[pixelIndex(i, j)] = out;
    }
  }
  std::memcpy(L.pixels, result.pixels, sizeof L.pixels);
}
