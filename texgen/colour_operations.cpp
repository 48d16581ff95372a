// Per-pixel colour operations: curves, tables and the HSV adjustment.
#include <algorithm>
#include <cmath>

#include "texgen/brightness_table.h"
#include "texgen/texture_operations.h"

namespace {
// Every channel of every pixel through `curve`; the top byte becomes 0.
void mapAllChannels(TextureImage& layer, const uint8_t* curve) {
  for (uint32_t& pixel : layer.pixels) {
    pixel = makePixel(curve[channelOf(pixel, 0)], curve[channelOf(pixel, 1)], curve[channelOf(pixel, 2)]);
  }
}

// Channel `channel` of every pixel through `curve`; the other bytes kept.
void mapOneChannel(TextureImage& layer, int channel, const uint8_t* curve) {
  for (uint32_t& pixel : layer.pixels) {
    pixel = withChannel(pixel, channel, curve[channelOf(pixel, channel)]);
  }
}

// trunc(start + (end − start)·t/256) for t = 0..255. The numerator
// start·(256 − t) + end·t is never negative and the float form is exact, so an
// integer shift gives the same result.
inline uint8_t rampAt(int start, int end, int t) {
  return static_cast<uint8_t>((start * 256 + (end - start) * t) >> 8);
}
}  // namespace

// Copies channel p2 into all three channels.
void channelToGrey(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  if (!isChannel(channel)) return;
  for (uint32_t& pixel : targetLayer(w, op).pixels) {
    uint32_t v = channelOf(pixel, channel);
    pixel = (pixel & 0xFF000000u) | makePixel(v, v, v);
  }
}

// Per channel: d = trunc((p2/32)·(v − 128)) limited to −127..127, v = d + 128,
// so results lie in 1..255; the top byte 0. (p2/32)·(v − 128) is exact in
// floats, so integer division (toward zero) gives the same d.
void contrast(TextureWorkspace& w, const uint8_t* op) {
  const int factor = op[2];
  uint8_t curve[256];
  for (int v = 0; v < 256; v++) {
    int d = std::clamp(factor * (v - 128) / 32, -127, 127);
    curve[v] = static_cast<uint8_t>(d + 128);
  }
  mapAllChannels(targetLayer(w, op), curve);
}

// Blue becomes 255 − blue.
void invertBlue(TextureWorkspace& w, const uint8_t* op) {
  for (uint32_t& pixel : targetLayer(w, op).pixels) pixel ^= 0xFFu;
}

// Every channel of L through the brightness row given by channel p3 of layer p2.
void brightnessByLayer(TextureWorkspace& w, const uint8_t* op) {
  const int otherLayer = op[2], channel = op[3];
  if (!isLayer(otherLayer) || !isChannel(channel)) return;
  const BrightnessTable& table = brightnessTable();
  const TextureImage& other = w.layers[otherLayer];
  TextureImage& L = targetLayer(w, op);
  for (int n = 0; n < texturePixelCount; n++) {
    const uint8_t* row = table[channelOf(other.pixels[n], channel)];
    uint32_t p = L.pixels[n];
    L.pixels[n] = makePixel(row[channelOf(p, 0)], row[channelOf(p, 1)], row[channelOf(p, 2)]);
  }
}

// Every channel through brightness row p2 (127 identity, 0 black, 255 white).
void brightness(TextureWorkspace& w, const uint8_t* op) {
  mapAllChannels(targetLayer(w, op), brightnessTable()[op[2]]);
}

// Channel p2: v becomes trunc(127 − cos(p3·2π·v/256)·127), 0..254.
void cosineWave(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  if (!isChannel(channel)) return;
  uint8_t curve[256];
  for (int v = 0; v < 256; v++) {
    float wave = std::cos(static_cast<float>(op[3]) * 6.2831855f * static_cast<float>(v) / 256.0f);
    curve[v] = static_cast<uint8_t>(std::clamp(static_cast<int>(127.0f - wave * 127.0f), 0, 255));
  }
  mapOneChannel(targetLayer(w, op), channel, curve);
}

// Channel p2: v becomes trunc(p3 + d·v/256), d = p4 − p3, or d = 1 when p3 = p4.
void remapRange(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2], low = op[3], high = op[4];
  if (!isChannel(channel)) return;
  uint8_t curve[256];
  for (int v = 0; v < 256; v++) curve[v] = rampAt(low, low == high ? low + 1 : high, v);
  mapOneChannel(targetLayer(w, op), channel, curve);
}

// Through HSV in 32-bit floats: hue += p2·360/256, saturation ·= (255 − p3)/255,
// back to RGB with each channel truncated and limited to 255; the top byte 0.
void hueSaturation(TextureWorkspace& w, const uint8_t* op) {
  const float hueShift = static_cast<float>(op[2]) * 1.40625f;
  const float keep = static_cast<float>(255 - op[3]) / 255.0f;
  for (uint32_t& pixel : targetLayer(w, op).pixels) {
    const float r = static_cast<float>(channelOf(pixel, 0));
    const float g = static_cast<float>(channelOf(pixel, 1));
    const float b = static_cast<float>(channelOf(pixel, 2));
    const float value = std::max(r, std::max(g, b));
    const float low = std::min(r, std::min(g, b));
    float saturation = value == 0.0f ? 0.0f : (value - low) / value;
    float hue = -1.0f;
    if (saturation != 0.0f) {
      const float range = value - low;
      if (r == value) hue = 60.0f * ((g - b) / range);
      else if (g == value) hue = 60.0f * (2.0f + (b - r) / range);
      else hue = 60.0f * (4.0f + (r - g) / range);
      if (hue < 0.0f) hue += 360.0f;
      if (hue >= 360.0f) hue -= 360.0f;
    }
    hue += hueShift;
    saturation *= keep;
    float out[3] = {value, value, value};
    if (saturation != 0.0f) {
      while (hue >= 360.0f) hue -= 360.0f;
      while (hue < 0.0f) hue += 360.0f;
      const float h6 = hue / 60.0f;
      const float sector = std::floor(h6);
      const float f = h6 - sector;
      const float p = value * (1.0f - saturation);
      const float q = value * (1.0f - saturation * f);
      const float t = value * (1.0f - saturation * (1.0f - f));
      // A hue a rounding step below 0 comes back as exactly 360: sector 6 is sector 0.
      switch (static_cast<int>(sector) % 6) {
        case 0: out[0] = value, out[1] = t, out[2] = p; break;
        case 1: out[0] = q, out[1] = value, out[2] = p; break;
        case 2: out[0] = p, out[1] = value, out[2] = t; break;
        case 3: out[0] = p, out[1] = q, out[2] = value; break;
        case 4: out[0] = t, out[1] = p, out[2] = value; break;
        default: out[0] = value, out[1] = p, out[2] = q; break;
      }
    }
    uint32_t c[3];
    for (int k = 0; k < 3; k++) c[k] = static_cast<uint32_t>(std::min(255, static_cast<int>(out[k])));
    pixel = makePixel(c[0], c[1], c[2]);
  }
}

// Every pixel becomes entry t = channel p2 of a colour ramp from (p3, p5, p7)
// toward (p4, p6, p8): each colour trunc(start + (end − start)·t/256), so the
// end colour itself is never reached (255 → 254 on a full ramp).
void gradientMap(TextureWorkspace& w, const uint8_t* op) {
  const int channel = op[2];
  if (!isChannel(channel)) return;
  uint32_t ramp[256];
  for (int t = 0; t < 256; t++) {
    ramp[t] = makePixel(rampAt(op[3], op[4], t), rampAt(op[5], op[6], t), rampAt(op[7], op[8], t));
  }
  for (uint32_t& pixel : targetLayer(w, op).pixels) pixel = ramp[channelOf(pixel, channel)];
}
