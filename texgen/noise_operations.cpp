// The operations that draw from nothing: noise, plasma, cells, gradients.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "texgen/noise_hash.h"
#include "texgen/texture_operations.h"

namespace {
constexpr float pi = 3.1415927f;
constexpr float piOver128 = 0.024543693f;

// out[k] (+)= above[k] + (((below[k] − above[k])·t) >> 8) for one row. The rows
// never overlap, which lets the compiler vectorise the loop.
void addInterpolatedRow(int32_t* __restrict out, const int32_t* __restrict above,
                        const int32_t* __restrict below, int32_t t, bool first) {
  for (int k = 0; k < textureSize; k++) {
    int32_t v = above[k] + (((below[k] - above[k]) * t) >> 8);
    out[k] = first ? v : out[k] + v;
  }
}

// row[x] = min(row[x], distances[x]) for one image row.
void keepNearer(uint8_t* __restrict row, const uint8_t* __restrict distances) {
  for (int x = 0; x < textureSize; x++) row[x] = std::min(row[x], distances[x]);
}

// Adds one octave of value noise to `sum` (16.16 fixed point; `first` stores
// instead). Grid points every `step` pixels (step divides 256), numbered row by
// row from 0, hold trunc((hash(n) & 0xFF)·amplitude/256) << 16. Every grid row
// is filled with a + (((b − a)·t[j mod step]) >> 8) between its grid points a
// and b (wrapping), then every row with the same formula between the filled
// grid rows above and below; t[j] = trunc((1 − cos(j·π/step))·0.5·256) and the
// shift is arithmetic. `rows` holds the filled grid rows between the passes.
void addNoiseOctave(int32_t* sum, int32_t* rows, int step, int amplitude, uint32_t seed,
                    bool first) {
  int32_t t[128];
  for (int j = 0; j < step; j++) {
    t[j] = static_cast<int32_t>((1.0f - std::cos(static_cast<float>(j) * pi / static_cast<float>(step))) *
                                0.5f * 256.0f);
  }
  const int perRow = textureSize / step;
  const float scale = static_cast<float>(amplitude) / 256.0f;
  int32_t grid[textureSize];
  for (int gridRow = 0; gridRow < perRow; gridRow++) {
    for (int g = 0; g < perRow; g++) {
      float value = static_cast<float>(noiseByte(static_cast<uint32_t>(gridRow * perRow + g), seed)) * scale;
      grid[g] = static_cast<int32_t>(value) << 16;
    }
    int32_t* row = rows + gridRow * step * textureSize;
    for (int j = 0; j < textureSize; j++) {
      int32_t a = grid[j / step];
      int32_t b = grid[(j / step + 1) % perRow];
      row[j] = a + (((b - a) * t[j % step]) >> 8);
    }
  }
  for (int i = 0; i < textureSize; i++) {
    int g = i - i % step;
    addInterpolatedRow(sum + i * textureSize, rows + g * textureSize,
                       rows + ((g + step) & 0xFF) * textureSize, t[i % step], first);
  }
}

// cubic(P, Q, R, S; t) = Q + t·(R − P) + t²·((P − Q) − h) + t³·h, h = (S − R) − (P − Q).
inline float cubic(float p, float q, float r, float s, float t) {
  float h = (s - r) - (p - q);
  return q + t * (r - p) + t * t * ((p - q) - h) + t * t * t * h;
}
}  // namespace

// The sum of eight octaves (steps and amplitudes 128, 64, ..., 1) of cosine
// value noise; channel p2 = sum >> 16, never above 247.
void fractalNoise(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  if (!isChannel(channel)) return;
  w.seed = seedFromBytes(op + 4);
  auto* sum = reinterpret_cast<int32_t*>(w.work[0].pixels);
  auto* rows = reinterpret_cast<int32_t*>(w.work[1].pixels);
  // The octave of step and amplitude 1 is left out: its grid values are
  // trunc((hash & 0xFF)/256) = 0, so it adds nothing.
  for (int step = 128; step >= 2; step /= 2) {
    addNoiseOctave(sum, rows, step, step, w.seed, step == 128);
  }
  TextureImage& L = targetLayer(w, op);
  for (int n = 0; n < texturePixelCount; n++) {
    L.pixels[n] = withChannel(L.pixels[n], channel, static_cast<uint32_t>(sum[n]) >> 16);
  }
}

// v = trunc((sin(p3·(p5 + row)·π/128) + sin(p2·(p4 + column)·π/128))·63 + 127), 1..253, into channel p8.
void sinePlasma(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[8];
  if (!isChannel(channel)) return;
  float rowSine[textureSize];
  float columnSine[textureSize];
  for (int n = 0; n < textureSize; n++) {
    rowSine[n] = std::sin(static_cast<float>(op[3] * (op[5] + n)) * piOver128);
    columnSine[n] = std::sin(static_cast<float>(op[2] * (op[4] + n)) * piOver128);
  }
  TextureImage& L = targetLayer(w, op);
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      auto v = static_cast<uint32_t>((rowSine[i] + columnSine[k]) * 63.0f + 127.0f);
      L.pixels[pixelIndex(i, k)] = withChannel(L.pixels[pixelIndex(i, k)], channel, v);
    }
  }
}

// Channel p2 = the wrapped distance to the nearest of p3 hashed points, scaled
// by p4·5/128 and limited to 255. The distance table is built once per call.
void cellDistance(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  if (!isChannel(channel)) return;
  const int points = op[3];
  w.seed = seedFromBytes(op + 5);
  // Distance from (128, 128), table[u][v] for u, v = 0..255, each row stored
  // twice over so that any 256 consecutive entries are one wrapped row.
  auto& table = w.distanceTable;
  const float scale = static_cast<float>(op[4]) * 0.0390625f;
  for (int u = 0; u < textureSize; u++) {
    for (int v = 0; v < textureSize; v++) {
      float d = std::sqrt(static_cast<float>((u - 128) * (u - 128) + (v - 128) * (v - 128))) * scale;
      table[u][v] = table[u][v + textureSize] = static_cast<uint8_t>(std::min(255, static_cast<int>(d)));
    }
  }
  uint8_t* nearest = w.nearestDistance;
  std::memset(nearest, 255, texturePixelCount);
  for (int j = 0; j < points; j++) {
    const int cx = static_cast<int>(noiseByte(static_cast<uint32_t>(2 * j), w.seed));
    const int cy = static_cast<int>(noiseByte(static_cast<uint32_t>(2 * j + 1), w.seed));
    // Table entry [u][v] lands on image row cy − 128 + u, column cx − 128 + v,
    // so image column x reads entry v = x + 128 − cx (wrapping).
    const int offset = (128 - cx) & 0xFF;
    for (int u = 0; u < textureSize; u++) {
      keepNearer(nearest + ((cy - 128 + u) & 0xFF) * textureSize, table[u] + offset);
    }
  }
  TextureImage& L = targetLayer(w, op);
  for (int n = 0; n < texturePixelCount; n++) {
    L.pixels[n] = withChannel(L.pixels[n], channel, nearest[n]);
  }
}

// 255 − 2·d·(distance from (128, 128)), truncated and limited to 0..255:
// mode 0 into all three channels with d = 1, mode 1 into channel p3 with
// d = p4/256 + 0.8; other modes draw nothing.
void radialGradient(TextureWorkspace& w, const uint8_t* op) {
  const int mode = op[2];
  const int channel = op[3];
  if (mode > 1 || (mode == 1 && !isChannel(channel))) return;
  const float slope = mode == 0 ? 1.0f : static_cast<float>(op[4]) / 256.0f + 0.8f;
  TextureImage& L = targetLayer(w, op);
  for (int i = 0; i < textureSize; i++) {
    for (int k = 0; k < textureSize; k++) {
      float distance = std::sqrt(static_cast<float>((i - 128) * (i - 128) + (k - 128) * (k - 128)));
      float value = 255.0f - 2.0f * slope * distance;
      auto v = static_cast<uint32_t>(std::clamp(static_cast<int>(value), 0, 255));
      uint32_t& pixel = L.pixels[pixelIndex(i, k)];
      pixel = mode == 0 ? makePixel(v, v, v) : withChannel(pixel, channel, v);
    }
  }
}

// One octave of value noise with cubic interpolation, in floats. Grid points
// (rows and columns multiples of p3, numbered row by row) hold
// (hash(n) & 0xFF)·255/256; the grid rows are interpolated along, then every
// row down the columns, each sample from the four grid lines around it
// (indices wrapping modulo 256). A wrapped index that is no grid line (when p3
// does not divide 256) reads 0. Channel p2 = the value truncated, limited to
// 0..255. p3 = 0 does nothing at all.
void smoothNoise(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  const int step = op[3];
  if (!isChannel(channel) || step == 0) return;
  w.seed = seedFromBytes(op + 4);
  float* grid = w.floatWork[0];
  float* rows = w.floatWork[1];
  std::fill(grid, grid + texturePixelCount, 0.0f);
  std::fill(rows, rows + texturePixelCount, 0.0f);
  const int perRow = (textureSize - 1) / step + 1;
  for (int r = 0; r < textureSize; r += step) {
    for (int c = 0; c < textureSize; c += step) {
      uint32_t n = static_cast<uint32_t>((r / step) * perRow + c / step);
      grid[r * textureSize + c] = static_cast<float>(noiseByte(n, w.seed)) * (255.0f / 256.0f);
    }
  }
  const float stepF = static_cast<float>(step);
  for (int r = 0; r < textureSize; r += step) {
    const float* in = grid + r * textureSize;
    float* out = rows + r * textureSize;
    out[0] = in[0];
    for (int j = 1; j < textureSize; j++) {
      int g = j - j % step;
      float t = static_cast<float>(j % step) / stepF;
      out[j] = cubic(in[(g - step) & 0xFF], in[g], in[(g + step) & 0xFF], in[(g + 2 * step) & 0xFF], t);
    }
  }
  TextureImage& L = targetLayer(w, op);
  for (int i = 0; i < textureSize; i++) {
    int g = i - i % step;
    float t = static_cast<float>(i % step) / stepF;
    const float* p = rows + ((g - step) & 0xFF) * textureSize;
    const float* q = rows + g * textureSize;
    const float* r = rows + ((g + step) & 0xFF) * textureSize;
    const float* s = rows + ((g + 2 * step) & 0xFF) * textureSize;
    for (int k = 0; k < textureSize; k++) {
      float value = i == 0 ? q[k] : cubic(p[k], q[k], r[k], s[k], t);
      auto v = static_cast<uint32_t>(std::clamp(static_cast<int>(value), 0, 255));
      L.pixels[pixelIndex(i, k)] = withChannel(L.pixels[pixelIndex(i, k)], channel, v);
    }
  }
}
