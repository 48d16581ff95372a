// The image operations of texture programs, on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "texgen/brightness_table.h"
#include "texgen/noise_hash.h"
#include "texgen/texture_operations.h"

namespace {

class TextureOperations : public ::testing::Test {
 protected:
  std::unique_ptr<TextureWorkspace> w = std::make_unique<TextureWorkspace>();

  // Runs one operation given as its nine bytes (and bitmap data after them).
  void run(std::vector<uint8_t> op) {
    // Shorter operations get zero parameters. op[0] selects the function, and the whole buffer,
    // bitmap data included, is passed on. An ASSERT failure here returns only from this helper.
    op.resize(std::max<size_t>(op.size(), 9));
    TextureOperation operation = textureOperation(op[0]);
    ASSERT_NE(operation, nullptr) << int(op[0]);
    operation(*w, op.data());
  }
  void fill(int layer, uint32_t pixel) { std::fill(std::begin(w->layers[layer].pixels), std::end(w->layers[layer].pixels), pixel); }
  // Every lookup goes through pixelIndex(row, column), the same indexing the operations use.
  uint32_t& at(int layer, int row, int column) { return w->layers[layer].pixels[pixelIndex(row, column)]; }
  // Every pixel of layer 0 run through an operation that maps channels one by one.
  uint32_t mapped(uint32_t pixel, std::vector<uint8_t> op) {
    // Every pixel starts equal, so for per-pixel operations any one pixel stands for the whole
    // layer.
    fill(0, pixel);
    run(op);
    return at(0, 3, 5);
  }
};

TEST_F(TextureOperations, PerPixelCurvesGiveTheirDocumentedValues) {
  struct Case {
    const char* what;
    std::vector<uint8_t> op;
    uint32_t in, out;
  };
  // Each op is opcode, target layer, then parameters. Where a parameter picks a channel, 0 is red,
  // 1 green and 2 blue, as the remapRange cases show: only that byte changes.
  const Case cases[] = {
      {"contrast 32 keeps all but 0", {OpContrast, 0, 32}, 0x0000807F, 0x0001807F},
      {"contrast 32 keeps 255", {OpContrast, 0, 32}, 0x00FF0A01, 0x00FF0A01},
      {"contrast 255: 127 → 121, 129 → 135", {OpContrast, 0, 255}, 0x007F8180, 0x00798780},
      {"contrast 255 saturates to 1 and 255", {OpContrast, 0, 255}, 0x0000FF10, 0x0001FF01},
      {"contrast clears the top byte", {OpContrast, 0, 32}, 0xAB102030, 0x00102030},
      {"brightness row 127 is the identity", {OpBrightness, 0, 127}, 0x00FF7F01, 0x00FF7F01},
      {"brightness row 0 is black", {OpBrightness, 0, 0}, 0x00FF7F01, 0x00000000},
      {"brightness row 255 is white", {OpBrightness, 0, 255}, 0x00FF7F01, 0x00FFFFFF},
      {"brightness row 128 is the identity", {OpBrightness, 0, 128}, 0x00FF7F01, 0x00FF7F01},
      {"brightness row 64 halves", {OpBrightness, 0, 64}, 0x00FF7F01, 0x00804000},
      {"remapRange low = high = 10", {OpRemapRange, 0, 1, 10, 10}, 0x00FFFF00, 0x00FF0A00},
      {"remapRange 136..255 on green", {OpRemapRange, 0, 1, 136, 255}, 0x0000FF00, 0x0000FE00},
      {"remapRange 0..33 on blue", {OpRemapRange, 0, 2, 0, 33}, 0x000000FF, 0x00000020},
      {"remapRange falling 200..0", {OpRemapRange, 0, 0, 200, 0}, 0x00800000, 0x00640000},
      {"gradientMap full grey ramp: 255 → 254", {OpGradientMap, 0, 0, 0, 255, 0, 255, 0, 255}, 0x00FF1020, 0x00FEFEFE},
      {"gradientMap from green", {OpGradientMap, 0, 1, 255, 0, 0, 0, 0, 0}, 0x00FF0000, 0x00FF0000},
      {"gradientMap reversed ramp", {OpGradientMap, 0, 1, 255, 0, 0, 0, 0, 0}, 0x00008000, 0x007F0000},
      {"cosineWave frequency 1 at 0 and 128", {OpCosineWave, 0, 2, 1}, 0x00000000, 0x00000000},
      {"cosineWave frequency 1 peaks at 128", {OpCosineWave, 0, 1, 1}, 0x00008000, 0x0000FE00},
      {"hueSaturation leaves pure red", {OpHueSaturation, 0, 0, 0}, 0x00FF0000, 0x00FF0000},
      {"hueSaturation turns red a third round", {OpHueSaturation, 0, 85, 0}, 0x00FF0000, 0x0001FF00},
      {"hueSaturation full reduction gives the maximum", {OpHueSaturation, 0, 40, 255}, 0x00FF2010, 0x00FFFFFF},
      {"hueSaturation keeps black and grey", {OpHueSaturation, 0, 99, 7}, 0x00404040, 0x00404040},
      {"invertBlue", {OpInvertBlue, 0}, 0x00102030, 0x001020CF},
      {"channelToGrey from green", {OpChannelToGrey, 0, 1}, 0x00102030, 0x00202020},
  };
  // Each failure is labelled with the case's what text.
  for (const Case& c : cases) EXPECT_EQ(mapped(c.in, c.op), c.out) << c.what;
}

TEST_F(TextureOperations, BrightnessRowsAreMonotoneCurvesFromBlackToWhite) {
  const BrightnessTable& table = brightnessTable();
  for (int row = 0; row < 256; row++) {
    // Each row must be non-decreasing in the input value.
    for (int v = 1; v < 256; v++) ASSERT_LE(table[row][v - 1], table[row][v]) << row;
    if (row > 0) {
      // At a fixed input, a higher row must never give a darker value. Together with rows 0 and
      // 255 this makes the rows a monotone family from black to white.
      for (int v = 0; v < 256; v++) ASSERT_LE(table[row - 1][v], table[row][v]) << row << " " << v;
    }
  }
}

TEST_F(TextureOperations, LayerCombinationsReadTheOtherLayer) {
  struct Case {
    const char* what;
    std::vector<uint8_t> op;
    uint32_t own, other, out;
  };
  const Case cases[] = {
      {"multiply", {OpMultiply, 0, 2}, 0x00FF8010, 0x00FFFF00, 0x00FE7F00},
      {"copyChannel blue ← other's red", {OpCopyChannel, 0, 2, 2, 0}, 0x00112233, 0x00AABBCC, 0x001122AA},
      {"addSaturate", {OpAddSaturate, 0, 2}, 0x00F01020, 0x00201020, 0x00FF2040},
      {"lighten", {OpLighten, 0, 2}, 0x00F01020, 0x00201030, 0x00F01030},
      {"blendByTable weight 0 keeps own", {OpBlendByTable, 0, 2, 0}, 0x00F01020, 0x00201030, 0x00F01020},
      {"blendByTable weight 255 takes other", {OpBlendByTable, 0, 2, 255}, 0x00F01020, 0x00201030, 0x00201030},
      {"mixByMask mask 0 (other's blue)", {OpMixByMask, 0, 2, 2, 1}, 0x00FF0000, 0x000000FF, 0x000100FE},
      {"brightnessByLayer row from other's red", {OpBrightnessByLayer, 0, 2, 0}, 0x00FF7F01, 0x00000000, 0},
      {"refused: multiply by layer 4", {OpMultiply, 0, 4}, 0x00FF8010, 0x00000000, 0x00FF8010},
      {"refused: copyChannel from layer 200", {OpCopyChannel, 0, 0, 200, 0}, 0x00112233, 0x00AABBCC, 0x00112233},
      {"refused: copyChannel into channel 3", {OpCopyChannel, 0, 3, 2, 0}, 0x00112233, 0x00AABBCC, 0x00112233},
      {"refused: mixByMask mask layer 9", {OpMixByMask, 0, 2, 9, 1}, 0x00FF0000, 0x000000FF, 0x00FF0000},
      {"refused: fractalNoise channel 3", {OpFractalNoise, 0, 3}, 0x00112233, 0, 0x00112233},
  };
  for (const Case& c : cases) {
    // Layer 2 is filled before mapped fills layer 0, so both inputs are in place. The refused
    // cases name a layer above 3 or channel 3 and must leave layer 0 as it was.
    fill(2, c.other);
    EXPECT_EQ(mapped(c.own, c.op), c.out) << c.what;
  }
}

TEST_F(TextureOperations, CellDistanceWithNoPointsOrNoScale) {
  fill(0, 0x00123456);
  // Layout here is layer, channel, point count, scale, then four seed bytes. With zero points,
  // green takes its ceiling of 255.
  run({OpCellDistance, 0, 1, 0, 200, 1, 2, 3, 4});  // no points: green stays at 255 everywhere
  EXPECT_TRUE(std::all_of(std::begin(w->layers[0].pixels), std::end(w->layers[0].pixels),
                          [](uint32_t p) { return p == 0x0012FF56; }));
  // Red becomes 0 everywhere, and green keeps the 255 from the run above, which gives 0x0000FF56.
  run({OpCellDistance, 0, 0, 3, 0, 1, 2, 3, 4});  // scale 0: every distance is 0
  EXPECT_TRUE(std::all_of(std::begin(w->layers[0].pixels), std::end(w->layers[0].pixels),
                          [](uint32_t p) { return p == 0x0000FF56; }));
}

TEST_F(TextureOperations, CellDistanceIsZeroAtEachPointAndGrowsAwayFromIt) {
  const uint8_t seed[4] = {0x19, 0x15, 0xd2, 0xc1};
  // A single point with scale 128, so every distance is measured to it.
  run({OpCellDistance, 0, 0, 1, 128, seed[0], seed[1], seed[2], seed[3]});
  EXPECT_EQ(w->seed, seedFromBytes(seed));
  // The point's column comes from noise byte 0 and its row from noise byte 1, both drawn from the
  // stored seed.
  const int cx = static_cast<int>(noiseByte(0, w->seed));
  const int cy = static_cast<int>(noiseByte(1, w->seed));
  EXPECT_EQ(at(0, cy, cx), 0u);
  // At 5 per pixel, 3 columns give 15 (0x0F) and 4 rows give 20 (0x14) in red.
  EXPECT_EQ(at(0, cy, cx + 3), 0x000F0000u) << "scale 128 is 5 per pixel";
  EXPECT_EQ(at(0, cy - 4, cx), 0x00140000u);
  EXPECT_EQ(at(0, cy + 128, cx + 128), 0x00FF0000u) << "181 pixels scaled by 5 is capped at 255";
}

TEST_F(TextureOperations, SmoothNoiseStepZeroDoesNothingAndStepOneIsAllGridPoints) {
  fill(0, 0x00123456);
  w->seed = 77;
  // Step 0 returns early: pixels are untouched and the stored seed stays 77.
  run({OpSmoothNoise, 0, 0, 0, 1, 2, 3, 4});
  EXPECT_EQ(at(0, 9, 9), 0x00123456u);
  EXPECT_EQ(w->seed, 77u);
  run({OpSmoothNoise, 0, 0, 1, 1, 2, 3, 4});
  for (int n : {0, 1, 255, 256, 4000, 65535}) {
    // With step 1 every pixel is a grid point. Red is noise byte n scaled by 255/256, green and
    // blue keep 0x3456, and the seed from bytes 1,2,3,4 is 0x01020304.
    uint32_t grid = noiseByte(static_cast<uint32_t>(n), 0x01020304) * 255 / 256;
    EXPECT_EQ(w->layers[0].pixels[n], (grid << 16) | 0x3456) << n;
  }
}

TEST_F(TextureOperations, SmoothNoiseInterpolatesBetweenItsGridPoints) {
  // A grid step of 16 on a 256-wide layer gives 16 grid points per row.
  run({OpSmoothNoise, 0, 2, 16, 0xa2, 0x07, 0x19, 0x8c});
  const int perRow = 16;
  for (int gridRow = 0; gridRow < 16; gridRow += 5) {
    for (int g = 0; g < 16; g += 3) {
      uint32_t n = static_cast<uint32_t>(gridRow * perRow + g);
      // Grid points sit at multiples of 16. Here the interpolation must return exactly the scaled
      // noise byte, written to blue.
      EXPECT_EQ(at(0, gridRow * 16, g * 16), noiseByte(n, w->seed) * 255 / 256);
    }
  }
}

TEST_F(TextureOperations, FractalNoiseStaysWithinItsOctaveSum) {
  for (uint8_t seedByte : {0x00, 0x19, 0xa2, 0xfb}) {
    run({OpFractalNoise, 1, 1, 0, seedByte, 0x15, 0xd2, 0xc1});
    uint32_t highest = 0, lowest = 255;
    for (uint32_t p : w->layers[1].pixels) {
      // The maximum is taken over whole pixels, so staying at or below 0xF700 also shows red and
      // blue stay zero.
      highest = std::max(highest, p);
      lowest = std::min(lowest, channelOf(p, 1));
    }
    EXPECT_LE(highest, 0x0000F700u) << "only green, never above 247";
    EXPECT_GT(highest, 0x00008000u);
    EXPECT_LT(lowest, 0x80u);
  }
}

TEST_F(TextureOperations, SinePlasmaStaysWithinOneTo253) {
  // Whole pixels are compared with 127, 1 and 253 below, so every value written lands in the
  // lowest byte.
  run({OpSinePlasma, 0, 3, 3, 0, 0, 0, 0, 2});
  EXPECT_EQ(at(0, 0, 0), 127u);
  uint32_t highest = 0, lowest = 255;
  for (uint32_t p : w->layers[0].pixels) highest = std::max(highest, p), lowest = std::min(lowest, p);
  EXPECT_EQ(lowest, 1u);
  EXPECT_EQ(highest, 253u);
}

TEST_F(TextureOperations, BlurSpreadsAcrossTheWrappedEdges) {
  at(0, 0, 0) = 0x00FFFFFF;
  run({OpBlur, 0, 1});
  // The centre keeps about half, and each of the four edge neighbours gets 0x1F.
  EXPECT_EQ(at(0, 0, 0), 0x007F7F7Fu);
  // Columns 255 and rows 255 are the wrapped neighbours of the origin.
  for (auto [row, column] : {std::pair{0, 1}, {0, 255}, {1, 0}, {255, 0}}) {
    EXPECT_EQ(at(0, row, column), 0x001F1F1Fu) << row << "," << column;
  }
  EXPECT_EQ(at(0, 1, 1), 0u);
  run({OpBlur, 0, 1});
  // Diagonals are reached only through a neighbour, so one pass leaves them 0 and a second gives
  // 7.
  EXPECT_EQ(at(0, 1, 1), 0x00070707u) << "two passes reach the diagonal";
}

TEST_F(TextureOperations, EmbossMeasuresTheHorizontalSlope) {
  for (int row = 0; row < 256; row++) {
    // Red 16 from column 100 to the end. Column 255 then borders black column 0 across the wrap.
    for (int column = 100; column < 256; column++) at(0, row, column) = 0x00100000;
  }
  run({OpEmboss, 0});
  EXPECT_EQ(at(0, 50, 50), 0x00808080u) << "flat";
  // Column 99 sees the rise to 16 on its right: 128 + 3·16 = 176 = 0xB0. Column 255 sees the fall:
  // 128 − 48 = 80 = 0x50.
  EXPECT_EQ(at(0, 50, 99), 0x00B08080u) << "rising edge: 128 + 3·16 on red";
  EXPECT_EQ(at(0, 50, 255), 0x00508080u) << "falling edge across the wrap";
}

TEST_F(TextureOperations, DisplaceSamplesAtTheOffsetReadFromTheSourceLayers) {
  for (int n = 0; n < texturePixelCount; n++) w->layers[0].pixels[n] = static_cast<uint32_t>(n & 0xFF);  // blue = column
  fill(1, 0x00100000);  // red 16 → x offset 16·64/256 = 4 columns
  run({OpDisplace, 0, 1, 0, 64, 1, 1, 0});
  // The offset lands on column 14. Sampling darkens it twice: 14·255 >> 8 = 13, then 13·255 >> 8 =
  // 12.
  EXPECT_EQ(at(0, 7, 10), (14u * 255 >> 8) * 255 >> 8);
  // Layer 1 is refilled so the refused run below starts from the same inputs.
  fill(1, 0x00100000);
  const uint32_t before = at(0, 7, 10);
  run({OpDisplace, 0, 5, 0, 64, 1, 1, 0});  // refused: x layer 5
  EXPECT_EQ(at(0, 7, 10), before);
}

TEST_F(TextureOperations, DisplaceReadsItsOwnLayerBeforeReplacingIt) {
  for (int n = 0; n < texturePixelCount; n++) w->layers[0].pixels[n] = (n & 1) ? 0x00FF0000 : 0;
  // A red source channel with scale 1 makes the offset red/256 of a column: 255/256 at odd columns
  // and 0 at even ones.
  run({OpDisplace, 0, 0, 0, 1, 0, 1, 0});  // each pixel moves by red/256 of a column
  // An odd column (red 255) samples 255/256 toward its even right neighbour.
  EXPECT_EQ(at(0, 3, 1), (((255u * 1) >> 8) * 255 >> 8) << 16);
  EXPECT_EQ(at(0, 3, 2), 0u);
}

TEST_F(TextureOperations, SineWarpWithZeroAmplitudesOnlyResamples) {
  fill(0, 0x00FFFFFF);
  run({OpSineWarp, 0, 3, 1, 0, 0, 0, 0});
  // Even with no displacement, the sampler turns 255 into 253, as it does at integer coordinates.
  EXPECT_EQ(at(0, 100, 100), 0x00FDFDFDu);
}

TEST_F(TextureOperations, BitmapTakesTheLowestBitFirst) {
  // Bytes 2–4 are the colour for 0 bits and bytes 5–7 the colour for 1 bits.
  std::vector<uint8_t> op = {OpBitmap, 0, 0x10, 0x20, 0x30, 0xA0, 0xB0, 0xC0, 0};
  op.resize(9 + bitmapDataSize, 0);
  // Bit 1 of the first data byte is pixel 1, so the lowest bit belongs to pixel 0.
  op[9] = 0x02;                // pixel 1
  op[9 + bitmapDataSize - 1] = 0x80;  // the last pixel
  run(op);
  EXPECT_EQ(w->layers[0].pixels[0], 0x00102030u);
  EXPECT_EQ(w->layers[0].pixels[1], 0x00A0B0C0u);
  EXPECT_EQ(w->layers[0].pixels[texturePixelCount - 1], 0x00A0B0C0u);
  EXPECT_EQ(w->layers[0].pixels[texturePixelCount - 2], 0x00102030u);
}

TEST_F(TextureOperations, GeometricOperationsMoveThePixels) {
  at(0, 10, 20) = 0x00FFFFFF;
  // Columns wrap: 20 + 250 = 270, which is column 14 (a shift of −6). Rows 10 + 3 = 13.
  run({OpShiftImage, 0, 250, 3});  // right by 250 = left by 6, down by 3
  EXPECT_EQ(at(0, 13, 14), 0x00FFFFFFu);
  EXPECT_EQ(at(0, 10, 20), 0u);
  run({OpShiftDifference, 0, 1});  // what lies up-left of each pixel minus itself
  // Pixel (14,15) is white minus black. Pixel (13,14) is black minus white, which comes out 0, not
  // wrapped.
  EXPECT_EQ(at(0, 14, 15), 0x00FFFFFFu);
  EXPECT_EQ(at(0, 13, 14), 0u);
  run({OpRadialGradient, 0, 0});
  EXPECT_EQ(at(0, 128, 128), 0x00FFFFFFu);
  EXPECT_EQ(at(0, 128, 0), 0u);
  // Column 100 is 28 from the centre column 128, and each pixel of distance takes 2 from 255.
  EXPECT_EQ(at(0, 128, 100), 0x00C7C7C7u);  // 255 − 2·28
}

TEST_F(TextureOperations, SwapChannelsExchangesBetweenLayers) {
  fill(0, 0x00112233);
  fill(3, 0x00AABBCC);
  // Layer 0's red trades places with layer 3's blue. Each layer's other channels stay as they
  // were.
  run({OpSwapChannels, 0, 0, 3, 2});
  EXPECT_EQ(at(0, 0, 0), 0x00CC2233u);
  EXPECT_EQ(at(3, 0, 0), 0x00AABB11u);
}

TEST_F(TextureOperations, UnknownOpcodesHaveNoOperation) {
  // Opcode 0 is included: it has no operation, and the interpreter treats it as a no-op.
  for (int opcode : {0, 7, 13, 16, 19, 22, 28, 29, 41, 255}) EXPECT_EQ(textureOperation(static_cast<uint8_t>(opcode)), nullptr);
}

}  // namespace
