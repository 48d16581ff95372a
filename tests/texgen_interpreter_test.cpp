// Running texture programs: the format, skipped operations, bitmap data,
// truncated programs, progress and the floating-point mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <memory>
#include <vector>

#include "texgen/texture_cache.h"
#include "texgen/texture_generator.h"
#include "texgen/texture_operations.h"

namespace {

// "ATG", the count, then the operations as given (short ones padded with zero
// parameters to 9 bytes; a bitmap brings its data).
std::vector<uint8_t> program(int count, std::vector<std::vector<uint8_t>> operations) {
  // The count is one byte after the "ATG" signature, so it can differ from how many operations
  // follow: tests declare 5 with two operations, or 200 with one, to check how the interpreter
  // handles a mismatch.
  std::vector<uint8_t> bytes = {'A', 'T', 'G', static_cast<uint8_t>(count)};
  for (auto& op : operations) {
    // Padding only grows an operation. {OpInvertBlue, 0} becomes nine bytes ending in seven zero
    // parameters, and a bitmap keeps its full 9 + bitmapDataSize length.
    op.resize(std::max<size_t>(op.size(), 9));
    bytes.insert(bytes.end(), op.begin(), op.end());
  }
  return bytes;
}

std::vector<uint8_t> bitmapOperation(int layer, uint8_t dataByte, uint8_t zeroBlue = 0) {
  // Bytes 2–4 are the colour for a 0 bit (here blue = zeroBlue) and bytes 5–7 the colour for a 1
  // bit (white). With dataByte 0x00, every pixel takes the zero colour.
  std::vector<uint8_t> op = {OpBitmap, static_cast<uint8_t>(layer), 0, 0, zeroBlue, 0xFF, 0xFF, 0xFF, 0};
  op.resize(9 + bitmapDataSize, dataByte);
  return op;
}

class TextureInterpreter : public ::testing::Test {
 protected:
  std::unique_ptr<TextureWorkspace> w = std::make_unique<TextureWorkspace>();
  std::unique_ptr<TextureImage> out = std::make_unique<TextureImage>();
  TextureProgress progress;

  // Wraps the bytes as pointer plus size, with no copy. The bool is whether the interpreter
  // accepted the program, not whether each operation ran.
  bool run(const std::vector<uint8_t>& bytes) {
    return interpretTextureProgram(*w, TextureProgram{bytes.data(), bytes.size()}, *out, progress);
  }
  bool allPixels(uint32_t value) const {
    // Compares whole pixels, so a stray top byte also fails the check.
    for (uint32_t p : out->pixels) {
      if (p != value) return false;
    }
    return true;
  }
};

TEST_F(TextureInterpreter, ZeroOperationsGiveBlackAndAnUnsignedProgramNothing) {
  for (uint32_t& p : out->pixels) p = 0x00123456;
  // If this stale white pixel reached the output, the all-black check below would fail.
  w->layers[0].pixels[5] = 0x00FFFFFF;  // left over from an earlier program
  EXPECT_TRUE(run(program(0, {})));
  EXPECT_TRUE(allPixels(0));

  for (uint32_t& p : out->pixels) p = 0x00123456;
  // A wrong third signature byte: the run is refused and the output keeps its old fill, so nothing
  // is cleared.
  const std::vector<uint8_t> unsignedProgram = {'A', 'T', 'X', 1, OpInvertBlue, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(run(unsignedProgram));
  EXPECT_TRUE(allPixels(0x00123456));
  // Input shorter than the four-byte header is refused as well.
  EXPECT_FALSE(run({'A', 'T'}));
}

TEST_F(TextureInterpreter, CountsOf128AndAboveRunNothing) {
  const std::vector<uint8_t> invert = {OpInvertBlue, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(run(program(1, {invert})));
  // Inverting blue on a black layer gives 0x000000FF. Later runs start from this image, so an
  // all-black result proves the output was rewritten.
  EXPECT_TRUE(allPixels(0x000000FF));
  for (int count : {128, 200, 255}) {
    // Only one operation follows each of these counts, yet the output is still black, not blue.
    EXPECT_TRUE(run(program(count, {invert})));
    EXPECT_TRUE(allPixels(0)) << count;
  }
}

TEST_F(TextureInterpreter, SkipsTargetLayersAbove3AndUnknownOpcodesButCountsThem) {
  // Set before the run so that done can be checked against it afterwards.
  progress.total = 4;
  EXPECT_TRUE(run(program(4, {{OpInvertBlue, 4, 0, 0, 0, 0, 0, 0, 0},
                              {OpInvertBlue, 255, 0, 0, 0, 0, 0, 0, 0},
                              {99, 0, 1, 2, 3, 4, 5, 6, 7},
                              {OpContrast, 0, 32, 0, 0, 0, 0, 0, 0}})));
  // Layers 4 and 255 and opcode 99 are skipped. Contrast 32 lifts 0 to 1 in each channel, which
  // gives 0x010101.
  EXPECT_TRUE(allPixels(0x00010101)) << "only the contrast ran";
  EXPECT_EQ(progress.done, 4);
}

TEST_F(TextureInterpreter, BitmapDataIsSkippedOnlyAfterABitmapThatRan) {
  const std::vector<uint8_t> invert = {OpInvertBlue, 0, 0, 0, 0, 0, 0, 0, 0};
  // Ran: its 8192 zero bytes paint black, and the next operation follows them.
  EXPECT_TRUE(run(program(2, {bitmapOperation(0, 0x00), invert})));
  // Had the data been read as operations, the second operation would be an opcode-0 no-op and the
  // image would stay black.
  EXPECT_TRUE(allPixels(0x000000FF));

  // Skipped (layer 4): its data bytes are read as operations, here
  // brightness L0 row 255 followed by opcode-0 no-ops.
  auto skipped = bitmapOperation(4, 0x00);
  const uint8_t whiten[9] = {OpBrightness, 0, 255, 0, 0, 0, 0, 0, 0};
  // Overwrites the first nine data bytes, which the interpreter reads as the next operation
  // because the bitmap itself was refused.
  std::copy(std::begin(whiten), std::end(whiten), skipped.begin() + 9);
  // Resets the count left from the previous run, so done reflects only this program.
  progress = TextureProgress{};
  EXPECT_TRUE(run(program(3, {skipped})));
  EXPECT_TRUE(allPixels(0x00FFFFFF));
  // The three counted are the refused bitmap, the brightness operation and one opcode-0 no-op from
  // the data.
  EXPECT_EQ(progress.done, 3);
}

TEST_F(TextureInterpreter, ATruncatedProgramRunsWhatFitsAndNeverReadsPastIt) {
  const std::vector<uint8_t> invert = {OpInvertBlue, 0, 0, 0, 0, 0, 0, 0, 0};
  // Copies sized exactly, so a read past the end is a heap overflow under ASan.
  auto exact = [&](std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    bytes.shrink_to_fit();
    return bytes;
  };
  progress.total = 5;
  // This keeps the header, one whole invert and five bytes of the second. Only the first invert
  // can run, but done still reaches the declared 5.
  EXPECT_TRUE(run(exact(program(5, {invert, invert}), 4 + 9 + 5)));
  EXPECT_TRUE(allPixels(0x000000FF));
  EXPECT_EQ(progress.done, 5) << "the declared operations all count";

  auto bitmapCut = program(2, {invert, bitmapOperation(0, 0xFF)});
  // Drops the last data byte, so the invert runs and the bitmap is left out.
  EXPECT_TRUE(run(exact(bitmapCut, bitmapCut.size() - 1)));
  EXPECT_TRUE(allPixels(0x000000FF)) << "a bitmap without all its data does not run";
  // Three bytes cannot hold the header, so the count is 0.
  EXPECT_EQ(textureOperationCount(TextureProgram{bitmapCut.data(), 3}), 0);
}

TEST_F(TextureInterpreter, GivesTheSameImageInEveryRoundingModeAndRestoresIt) {
  const auto bytes = program(6, {{OpSinePlasma, 0, 3, 5, 1, 2, 0, 0, 0},
                                 {OpSmoothNoise, 0, 1, 8, 1, 2, 3, 4},
                                 {OpSineWarp, 0, 3, 1, 60, 7, 0, 0},
                                 {OpHueSaturation, 0, 99, 20},
                                 {OpCosineWave, 0, 2, 3},
                                 {OpCellDistance, 0, 2, 5, 77, 9, 9, 9, 9}});
  std::vector<uint32_t> first;
  for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    // Each run starts in a different rounding mode. The check after it shows the interpreter hands
    // back the mode it was given.
    std::fesetround(mode);
    ASSERT_TRUE(run(bytes));
    EXPECT_EQ(std::fegetround(), mode);
    // Returns to the default mode before the comparisons that follow.
    std::fesetround(FE_TONEAREST);
    std::vector<uint32_t> image(std::begin(out->pixels), std::end(out->pixels));
    if (first.empty()) first = image;
    EXPECT_EQ(image, first) << "mode " << mode;
  }
}

// record takes no context, so it appends to this file-scope vector, and the test clears it first.
std::vector<float> reported;
void record(float fraction) { reported.push_back(fraction); }

TEST(TextureGenerator, ReportsProgressAfterEveryOperationAndReturnsOneImagePerProgram) {
  const auto two = program(2, {{OpInvertBlue, 0}, {OpContrast, 0, 32}});
  const auto three = program(3, {{OpInvertBlue, 0}, {OpInvertBlue, 0}, {OpInvertBlue, 0}});
  // The {nullptr, 0} entry ends the list, so two images come back.
  const TextureProgram list[] = {{two.data(), two.size()}, {three.data(), three.size()}, {nullptr, 0}};
  // With the cache off, both programs are really generated. A fresh TextureCache is assigned
  // afterwards so other tests start clean.
  textureCache.enabled = false;
  reported.clear();
  auto images = generateTextures(list, record);
  textureCache = TextureCache{};
  ASSERT_EQ(images.size(), 2u);
  // Invert blue, then contrast 32, raises red and green from 0 to 1. Three inverts leave blue at
  // 255.
  EXPECT_EQ(images[0].pixels[0], 0x000101FFu);
  EXPECT_EQ(images[1].pixels[0], 0x000000FFu);
  // Progress counts operations across all programs together, 2 + 3 = 5, so each step adds 0.2.
  EXPECT_EQ(reported, (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
}

}  // namespace
