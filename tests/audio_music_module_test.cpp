// The music module the build makes with tools/make_music: its bytes are
// pinned, so a change to the maker, the compiler or its flags that would
// change the game's music shows here. After a deliberate change to the music,
// listen to it (xmrender) and update the size and checksum.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "data/music_module.h"

namespace {

uint64_t fnv1a64(const uint8_t* bytes, size_t size) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  return hash;
}

TEST(MusicModule, TheBuildMakesTheSameBytesAsEver) {
  EXPECT_EQ(musicModuleSize, 146063u);
  EXPECT_EQ(fnv1a64(musicModule, musicModuleSize), 0x98378f658a804d4bu);
  // The module file beside it, which the tests play through xmrender, holds the same bytes.
  std::ifstream file(GRAPPLER_MUSIC_XM_PATH, std::ios::binary);
  ASSERT_TRUE(file) << GRAPPLER_MUSIC_XM_PATH;
  std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(onDisk == std::vector<uint8_t>(musicModule, musicModule + musicModuleSize));
}

}  // namespace
