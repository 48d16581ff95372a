// The bilinear sampler: its rounding, its darkening and its wrap.
#include <gtest/gtest.h>

#include <cfenv>
#include <memory>
#include <random>

#include "texgen/sample_bilinear.h"

namespace {

std::unique_ptr<TextureImage> filledImage(uint32_t pixel) {
  auto image = std::make_unique<TextureImage>();
  for (uint32_t& p : image->pixels) p = pixel;
  return image;
}

// The sampler as its rule reads, one byte at a time in 16-bit arithmetic.
uint32_t referenceSample(const TextureImage& layer, int32_t X, int32_t Y) {
  const uint32_t fx = X & 0xFF, fy = Y & 0xFF;
  const int c = (X >> 8) & 0xFF, r = (Y >> 8) & 0xFF;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    auto at = [&](int row, int column) { return (layer.pixels[pixelIndex(row, column)] >> shift) & 0xFF; };
    uint16_t s = static_cast<uint16_t>(((at(r + 1, c + 1) * fx) >> 8) * fy + ((at(r + 1, c) * fy) >> 8) * (255 - fx) +
                                       ((at(r, c + 1) * fx) >> 8) * (255 - fy) +
                                       ((at(r, c) * (255 - fx)) >> 8) * (255 - fy));
    result |= static_cast<uint32_t>(s >> 8) << shift;
  }
  return result;
}

TEST(TextureSampler, DarkensEveryByteSlightlyAtIntegerCoordinates) {
  struct Case {
    uint32_t pixel, expected;
  };
  const Case cases[] = {
      {0x00FFFFFF, 0x00FDFDFD},  // 255 → 253
      {0x00808080, 0x007E7E7E},  // 128 → 126
      {0x00000000, 0x00000000},
      {0x00010203, 0x00000001},  // (((v·255) >> 8)·255) >> 8: 1, 2 → 0, 3 → 1
  };
  for (const Case& c : cases) {
    auto image = filledImage(c.pixel);
    EXPECT_EQ(sampleBilinear(*image, 17.0f, 200.0f), c.expected) << std::hex << c.pixel;
  }
}

TEST(TextureSampler, WrapsAtTheEdgesAndForNegativeCoordinates) {
  auto image = filledImage(0);
  image->pixels[pixelIndex(0, 255)] = 0x00FF0000;  // row 0, last column: red
  image->pixels[pixelIndex(0, 0)] = 0x000000FF;    // row 0, first column: blue
  // Half-way between column 255 and column 0: both contribute about half.
  uint32_t mixed = sampleBilinear(*image, 255.5f, 0.0f);
  EXPECT_EQ(mixed, 0x007D007E);  // the weights 255 − f and f are not symmetric
  EXPECT_EQ(sampleBilinear(*image, -0.5f, 0.0f), mixed);
  EXPECT_EQ(sampleBilinear(*image, -1.0f, 256.0f), 0x00FD0000);
  EXPECT_EQ(sampleBilinear(*image, 512.0f, -512.0f), 0x000000FD);
}

TEST(TextureSampler, RoundsToNearestEvenWhateverTheRoundingMode) {
  auto image = filledImage(0);
  image->pixels[pixelIndex(0, 1)] = 0x00FFFFFF;
  // x·256 = 0.5 rounds to 0 (even), 1.5 to 2, 0.75 to 1: weights fx 0, 2, 1.
  const float xs[] = {0.5f / 256, 1.5f / 256, 0.75f / 256, 2.5f / 256};
  for (int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD}) {
    std::fesetround(mode);
    uint32_t got[4];
    for (int n = 0; n < 4; n++) got[n] = sampleBilinear(*image, xs[n], 0.0f);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(got[0], sampleFixed(*image, 0, 0));
    EXPECT_EQ(got[1], sampleFixed(*image, 2, 0));
    EXPECT_EQ(got[2], sampleFixed(*image, 1, 0));
    EXPECT_EQ(got[3], sampleFixed(*image, 2, 0));
  }
  EXPECT_EQ(sampleBilinear(*image, NAN, 1e30f), sampleFixed(*image, 0, 0));
}

TEST(TextureSampler, PackedArithmeticMatchesTheByteByByteRule) {
  std::mt19937 random(7);
  auto image = filledImage(0);
  for (uint32_t& p : image->pixels) p = random();  // all four bytes, extremes included
  image->pixels[0] = 0xFFFFFFFF;
  image->pixels[1] = 0xFFFFFFFF;
  image->pixels[256] = 0xFFFFFFFF;
  image->pixels[257] = 0xFFFFFFFF;
  for (int n = 0; n < 20000; n++) {
    auto X = static_cast<int32_t>(random() % 200000) - 100000;
    auto Y = static_cast<int32_t>(random() % 200000) - 100000;
    if (n < 256) X = n, Y = 255 - n;  // the all-255 corner at every weight
    ASSERT_EQ(sampleFixed(*image, X, Y), referenceSample(*image, X, Y)) << X << "," << Y;
  }
}

}  // namespace
