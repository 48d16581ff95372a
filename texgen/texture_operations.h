#pragma once
// The image operations of texture programs. Every operation has the same
// shape: `op` points at its nine bytes, op[0] the opcode, op[1] the target
// layer L (already checked to be 0..3 by the interpreter), op[2]..op[8] the
// parameters p2..p8; bitmap's 8192 data bytes follow at op + 9.
//
// An operation writes only the channel it names and keeps the other bytes, or
// replaces whole pixels with the top byte 0. A channel parameter above 2 or a
// source-layer parameter above 3 makes the operation do nothing.
#include <cstdint>

#include "texgen/texture_workspace.h"

using TextureOperation = void (*)(TextureWorkspace& w, const uint8_t* op);

// Opcodes. ORDER: the table in operation_table.cpp.
enum TextureOpcode : uint8_t {
  OpFractalNoise = 1,
  OpSinePlasma = 2,
  OpCellDistance = 3,
  OpRadialGradient = 4,
  OpSmoothNoise = 5,
  OpClearLayer = 6,
  OpSineWarp = 10,
  OpShiftImage = 11,
  OpTwirl = 12,
  OpShiftDifference = 14,
  OpBlur = 15,
  OpDisplace = 17,
  OpDirectionalBlur = 18,
  OpSwapChannels = 20,
  OpChannelToGrey = 21,
  OpCopyChannel = 23,
  OpBlendByTable = 24,
  OpMultiply = 25,
  OpAddSaturate = 26,
  OpLighten = 27,
  OpContrast = 30,
  OpInvertBlue = 31,
  OpBrightnessByLayer = 32,
  OpBrightness = 33,
  OpCosineWave = 34,
  OpRemapRange = 35,
  OpHueSaturation = 36,
  OpGradientMap = 37,
  OpMixByMask = 38,
  OpEmboss = 39,
  OpBitmap = 40,
};
constexpr int bitmapDataSize = 8192;  // bytes after a bitmap operation: one bit per pixel

// The operation of `opcode`, or null for an opcode that does nothing.
TextureOperation textureOperation(uint8_t opcode);

// Generators (noise_operations.cpp).
void fractalNoise(TextureWorkspace& w, const uint8_t* op);    // p2 channel, p4..p7 seed
void sinePlasma(TextureWorkspace& w, const uint8_t* op);      // p2/p3 x/y frequency, p4/p5 x/y phase, p8 channel
void cellDistance(TextureWorkspace& w, const uint8_t* op);    // p2 channel, p3 points, p4 scale, p5..p8 seed
void radialGradient(TextureWorkspace& w, const uint8_t* op);  // p2 mode, p3 channel, p4 slope
void smoothNoise(TextureWorkspace& w, const uint8_t* op);     // p2 channel, p3 grid step, p4..p7 seed

// Resampling and filters (distort_operations.cpp, filter_operations.cpp).
void sineWarp(TextureWorkspace& w, const uint8_t* op);         // p2/p3 row/column frequency, p4/p5 amplitudes, p6/p7 phases
void shiftImage(TextureWorkspace& w, const uint8_t* op);       // p2 dx, p3 dy
void twirl(TextureWorkspace& w, const uint8_t* op);            // p2 strength
void displace(TextureWorkspace& w, const uint8_t* op);         // p2/p3/p4 x layer, channel, amount; p5/p6/p7 the same for y
void shiftDifference(TextureWorkspace& w, const uint8_t* op);  // p2 offset
void blur(TextureWorkspace& w, const uint8_t* op);             // p2 passes
void directionalBlur(TextureWorkspace& w, const uint8_t* op);  // p2 angle layer, p3 angle channel, p4 samples
void emboss(TextureWorkspace& w, const uint8_t* op);

// Per-pixel colour operations (colour_operations.cpp).
void channelToGrey(TextureWorkspace& w, const uint8_t* op);      // p2 channel
void contrast(TextureWorkspace& w, const uint8_t* op);           // p2 factor (32 = unchanged)
void invertBlue(TextureWorkspace& w, const uint8_t* op);
void brightnessByLayer(TextureWorkspace& w, const uint8_t* op);  // p2 other layer, p3 its channel
void brightness(TextureWorkspace& w, const uint8_t* op);         // p2 table row
void cosineWave(TextureWorkspace& w, const uint8_t* op);         // p2 channel, p3 frequency
void remapRange(TextureWorkspace& w, const uint8_t* op);         // p2 channel, p3 low, p4 high
void hueSaturation(TextureWorkspace& w, const uint8_t* op);      // p2 hue shift, p3 saturation reduction
void gradientMap(TextureWorkspace& w, const uint8_t* op);        // p2 source channel, p3..p8 start/end per colour

// Operations combining layers (layer_operations.cpp).
void clearLayer(TextureWorkspace& w, const uint8_t* op);
void swapChannels(TextureWorkspace& w, const uint8_t* op);  // p2 own channel, p3 other layer, p4 its channel
void copyChannel(TextureWorkspace& w, const uint8_t* op);   // p2 target channel, p3 source layer, p4 its channel
void blendByTable(TextureWorkspace& w, const uint8_t* op);  // p2 other layer, p3 its weight
void multiply(TextureWorkspace& w, const uint8_t* op);      // p2 other layer
void addSaturate(TextureWorkspace& w, const uint8_t* op);   // p2 other layer
void lighten(TextureWorkspace& w, const uint8_t* op);       // p2 other layer
void mixByMask(TextureWorkspace& w, const uint8_t* op);     // p2 other layer, p3 mask layer, p4 mask channel
void bitmap(TextureWorkspace& w, const uint8_t* op);        // p2..p4 colour of 0 bits, p5..p7 of 1 bits, data at op + 9

// The target layer of an operation.
inline TextureImage& targetLayer(TextureWorkspace& w, const uint8_t* op) { return w.layers[op[1]]; }
