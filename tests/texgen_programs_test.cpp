// The game's 23 textures, pinned bit for bit.
#include <gtest/gtest.h>

#include <cstdio>

#include "texgen/texture_cache.h"
#include "texgen/texture_generator.h"
#include "texgen/texture_programs.h"

namespace {

// FNV-1a over the pixels' bytes, lowest byte of each pixel first.
uint64_t imageHash(const TextureImage& image) {
  uint64_t hash = 14695981039346656037ull;
  for (uint32_t pixel : image.pixels) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixel >> shift) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

TEST(GameTexturePrograms, HoldExactlyTheOperationsTheyDeclare) {
  const int counts[gameTextureCount] = {23, 25, 16, 23, 17, 13, 17, 12, 12, 13, 12, 13,
                                        12, 13, 12, 13, 12, 13, 17, 13, 7,  11, 15};
  for (int i = 0; i < gameTextureCount; i++) {
    EXPECT_EQ(textureOperationCount(gameTexturePrograms[i]), counts[i]) << i;
    EXPECT_EQ(gameTexturePrograms[i].size, 4u + 9u * counts[i]) << i;
  }
  EXPECT_EQ(gameTexturePrograms[gameTextureCount].bytes, nullptr);
}

// Any change to an operation, the sampler, the hash or a program shows here.
// Regenerate the images and look at them before updating a value.
TEST(GameTexturePrograms, GenerateTheirGoldenImages) {
  const uint64_t golden[gameTextureCount] = {
      0x71e98351d8208581, 0x5c30ba39d83d0d70, 0xdbabf9a6565f504e, 0x13c4c30540bd66f9,
      0xad14b585a07cd2b1, 0x0faf4c31329380cb, 0xad14b585a07cd2b1, 0xa6340c546116db7b,
      0x33f3cac8effcd285, 0x1fb222ef1baf0798, 0x33f3cac8effcd285, 0x1fb222ef1baf0798,
      0x33f3cac8effcd285, 0x1fb222ef1baf0798, 0x33f3cac8effcd285, 0x1fb222ef1baf0798,
      0x33f3cac8effcd285, 0x1fb222ef1baf0798, 0xad14b585a07cd2b1, 0x63a47de571dc2fbd,
      0x5ce787581f14c90b, 0xe21aeb736ac7ac40, 0x0b585dcbcbee57f1,
  };
  textureCache.enabled = false;
  auto images = generateTextures(gameTexturePrograms, nullptr);
  textureCache = TextureCache{};
  ASSERT_EQ(images.size(), static_cast<size_t>(gameTextureCount));
  for (int i = 0; i < gameTextureCount; i++) {
    EXPECT_EQ(imageHash(images[i]), golden[i]) << "texture " << i << std::hex << " hash 0x" << imageHash(images[i]);
    for (uint32_t p : images[i].pixels) ASSERT_EQ(p >> 24, 0u) << "texture " << i;
  }
}

}  // namespace
