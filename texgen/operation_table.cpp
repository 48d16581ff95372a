/*
 * Maps each opcode byte to the function that carries it out. The table is built once and then only
 * read by textureOperation. Any opcode not assigned below stays null, and the interpreter treats a
 * null entry as an operation that does nothing.
 */
#include "texgen/texture_operations.h"

namespace {
// Indexed by opcode. ORDER: TextureOpcode in texture_operations.h.
struct OperationTable {
  // Value-initialised to all null, so the gaps in the numbering (0, 7 to 9, 13, 16, ...) and every
  // opcode above 40 look up as null.
  TextureOperation entries[256] = {};
  OperationTable() {
    entries[OpFractalNoise] = fractalNoise;
    entries[OpSinePlasma] = sinePlasma;
    entries[OpCellDistance] = cellDistance;
    entries[OpRadialGradient] = radialGradient;
    entries[OpSmoothNoise] = smoothNoise;
    entries[OpClearLayer] = clearLayer;
    entries[OpSineWarp] = sineWarp;
    entries[OpShiftImage] = shiftImage;
    entries[OpTwirl] = twirl;
    entries[OpShiftDifference] = shiftDifference;
    entries[OpBlur] = blur;
    entries[OpDisplace] = displace;
    entries[OpDirectionalBlur] = directionalBlur;
    entries[OpSwapChannels] = swapChannels;
    entries[OpChannelToGrey] = channelToGrey;
    entries[OpCopyChannel] = copyChannel;
    entries[OpBlendByTable] = blendByTable;
    entries[OpMultiply] = multiply;
    entries[OpAddSaturate] = addSaturate;
    entries[OpLighten] = lighten;
    entries[OpContrast] = contrast;
    entries[OpInvertBlue] = invertBlue;
    entries[OpBrightnessByLayer] = brightnessByLayer;
    entries[OpBrightness] = brightness;
    entries[OpCosineWave] = cosineWave;
    entries[OpRemapRange] = remapRange;
    entries[OpHueSaturation] = hueSaturation;
    entries[OpGradientMap] = gradientMap;
    entries[OpMixByMask] = mixByMask;
    entries[OpEmboss] = emboss;
    entries[OpBitmap] = bitmap;
  }
};
}  // namespace

TextureOperation textureOperation(uint8_t opcode) {
  // A function-local static, built on the first call; since opcode is a uint8_t, every index from
  // 0 to 255 is in range.
  static const OperationTable table;
  return table.entries[opcode];
}
