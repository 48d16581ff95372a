// The TGA cache of generated textures: names, layout, reading instead of
// generating, and files that must be ignored and rewritten.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "texgen/texture_cache.h"
#include "texgen/texture_generator.h"
#include "texgen/texture_operations.h"
#include "texgen/texture_programs.h"

namespace fs = std::filesystem;

namespace {

// Opens the file in binary and copies every byte; a file that cannot be opened gives an empty
// vector, which compares unequal to any encoded file.
std::vector<uint8_t> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream truncates any earlier file, so the bytes written are the whole new content.
void writeAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Sets every pixel to one value; the tests use distinct values as markers that show whether an
// image came from a file or from a program.
std::unique_ptr<TextureImage> filled(uint32_t pixel) {
  auto image = std::make_unique<TextureImage>();
  for (uint32_t& p : image->pixels) p = pixel;
  return image;
}
// The buffer starts at the largest size a cache file may have and is cut to the byte count the
// encoder returns.
std::vector<uint8_t> encoded(const TextureImage& image, const std::string& id = "") {
  std::vector<uint8_t> file(cacheFileMaxSize);
  file.resize(encodeTextureCacheFile(image, id, file.data()));
  return file;
}
// The ID is computed from the program's bytes, so changing one byte, as `changed[5]` does below,
// gives a file that must not be accepted for this program.
std::string idOf(const TextureProgram& program) { return textureCacheId(program.bytes, program.size); }
// Compares the two fixed-size pixel arrays element by element.
bool sameImage(const TextureImage& a, const TextureImage& b) {
  return std::equal(std::begin(a.pixels), std::end(a.pixels), std::begin(b.pixels));
}

// A cheap program: a plasma on red mapped through a colour ramp.
const uint8_t plasma[] = {'A', 'T', 'G', 2,
                          OpSinePlasma, 0, 3, 2, 0, 0, 0, 0, 0,
                          OpGradientMap, 0, 0, 10, 250, 40, 90, 200, 0};
// The list ends with an empty entry, so generating it makes one texture and at most one cache
// file, `tex00000.tga`.
const TextureProgram plasmaList[] = {{plasma, sizeof plasma}, {nullptr, 0}};

// Each test gets its own directory and a freshly reset global `textureCache` pointed at it;
// TearDown resets the global again so later tests inherit neither its directory nor its counter.
class TextureCacheFiles : public ::testing::Test {
 protected:
  fs::path directory;

  void SetUp() override {
    std::random_device random;
    directory = fs::temp_directory_path() / ("texgen-cache-" + std::to_string(random()));
    fs::create_directory(directory);
    // Reset first so `enabled` and `counter` start from their defaults before the directory is
    // set.
    textureCache = TextureCache{};
    textureCache.directory = directory.string();
  }
  void TearDown() override {
    textureCache = TextureCache{};
    fs::remove_all(directory);
  }
  fs::path file(int n) const { return directory / textureCacheFileName(n); }
  // The counter is zeroed before each generation, so any check on it afterwards concerns this call
  // alone.
  std::vector<TextureImage> generate(const TextureProgram* list) {
    textureCache.counter = 0;
    return generateTextures(list, nullptr);
  }
  // Sorted so it can be compared with an expected list; any extra file, such as a leftover
  // temporary, makes the comparison fail.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (auto& entry : fs::directory_iterator(directory)) all.push_back(entry.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// The index is zero-padded to five digits: 22 becomes `00022`.
TEST(TextureCacheNames, CountInTheLastDigits) {
  EXPECT_EQ(textureCacheFileName(0), "tex00000.tga");
  EXPECT_EQ(textureCacheFileName(9), "tex00009.tga");
  EXPECT_EQ(textureCacheFileName(10), "tex00010.tga");
  EXPECT_EQ(textureCacheFileName(22), "tex00022.tga");
}

// Pixels come from a multiplicative hash of the index, masked to 24 bits, so swapped rows or
// channels change the decoded image.
TEST(TextureCacheLayout, DecodesTheVariantsOfOurFormatAndRefusesTheRest) {
  auto image = filled(0);
  for (int n = 0; n < texturePixelCount; n++) image->pixels[n] = static_cast<uint32_t>(n * 2654435761u) & 0xFFFFFF;
  const auto good = encoded(*image);
  // The output is prefilled with 0x00ABCDEF; a refused file must leave it exactly so, and an
  // accepted one must give the original image.
  auto decodes = [&](const std::vector<uint8_t>& file) {
    auto out = filled(0x00ABCDEF);
    bool ok = decodeTextureCacheFile(file.data(), file.size(), *out);
    EXPECT_TRUE(ok ? sameImage(*out, *image) : sameImage(*out, *filled(0x00ABCDEF))) << "partly written";
    return ok;
  };
  EXPECT_TRUE(decodes(good));
  // In the TGA header byte 2 is the image type (2: uncompressed true colour) and byte 16 the bits
  // per pixel.
  EXPECT_EQ(good[2], 2);
  EXPECT_EQ(good[16], 24);
  // The first stored pixel is the bottom row's first, as blue, green, red.
  EXPECT_EQ(good[18], image->pixels[255 * 256] & 0xFF);
  EXPECT_EQ(good[20], (image->pixels[255 * 256] >> 16) & 0xFF);

  // Byte 0 is the ID length; the decoder must skip those 5 bytes to find the pixels.
  auto withId = good;  // an image ID of 5 bytes before the pixels
  withId[0] = 5;
  withId.insert(withId.begin() + 18, 5, 0x77);
  EXPECT_TRUE(decodes(withId));
  auto topDown = good;  // the same pixels stored top row first
  // Bit 0x20 of byte 17 marks a top-left origin; rows are then copied in reverse, each 256 pixels
  // × 3 bytes = 768 bytes.
  topDown[17] = 0x20;
  for (int row = 0; row < 256; row++) {
    std::copy_n(good.begin() + 18 + (255 - row) * 768, 768, topDown.begin() + 18 + row * 768);
  }
  EXPECT_TRUE(decodes(topDown));
  auto trailing = good;
  trailing.resize(good.size() + 26, 0);  // a footer after the pixels is fine
  EXPECT_TRUE(decodes(trailing));

  struct Bad {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  const Bad bad[] = {{"colour map", 1, 1},    {"colour-mapped", 2, 1}, {"run-length coded", 2, 10},
                     {"grey", 2, 3},          {"width 512", 13, 2},    {"height 255", 14, 255},
                     {"32 bits", 16, 32},     {"16 bits", 16, 16},     {"right to left", 17, 0x10},
                     {"ID past the end", 0, 1}};
  // Each case changes one header byte of a good file, and every one of them must be refused.
  for (const Bad& b : bad) {
    auto file = good;
    file[b.offset] = b.value;
    EXPECT_FALSE(decodes(file)) << b.what;
  }
  // Sizes 0 and 17 lack a full header, 18 has a header but no pixels, and one byte short truncates
  // the last pixel.
  for (size_t size : {size_t{0}, size_t{17}, size_t{18}, good.size() - 1}) {
    EXPECT_FALSE(decodes(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)))) << size;
  }
}

// A fresh run must write one file per game texture, named by index, each byte for byte the
// encoding of its image and its program's ID.
TEST_F(TextureCacheFiles, AFreshDirectoryGetsTheGameTexturesAndTheNextRunLoadsThem) {
  const auto generated = generate(gameTexturePrograms);
  std::vector<std::string> expected;
  for (int n = 0; n < gameTextureCount; n++) expected.push_back(textureCacheFileName(n));
  ASSERT_EQ(names(), expected) << "no temporary files left behind either";
  for (int n = 0; n < gameTextureCount; n++) {
    const auto bytes = readAll(file(n));
    ASSERT_EQ(bytes, encoded(generated[n], idOf(gameTexturePrograms[n]))) << n;
  }
  EXPECT_EQ(textureCache.counter, gameTextureCount);

  // Mark every file but one with a colour no program makes, delete that one:
  // the others are read, only the deleted one is generated again, and every
  // texture still finds its own file.
  const int deleted = 9;
  // Overwrites every file with a valid encoding under the right ID, so only the pixel values show
  // whether the second run read the file.
  for (int n = 0; n < gameTextureCount; n++)
    writeAll(file(n), encoded(*filled(static_cast<uint32_t>(n)), idOf(gameTexturePrograms[n])));
  fs::remove(file(deleted));
  const auto second = generate(gameTexturePrograms);
  for (int n = 0; n < gameTextureCount; n++) {
    if (n == deleted) continue;
    EXPECT_TRUE(sameImage(second[n], *filled(static_cast<uint32_t>(n)))) << n;
  }
  EXPECT_TRUE(sameImage(second[deleted], generated[deleted]));
  EXPECT_EQ(readAll(file(deleted)), encoded(generated[deleted], idOf(gameTexturePrograms[deleted])));
}

TEST_F(TextureCacheFiles, InvalidFilesAreIgnoredAndRewritten) {
  // With the cache disabled, generation gives a reference image without touching the directory.
  textureCache.enabled = false;
  const auto expected = generate(plasmaList);
  textureCache.enabled = true;
  const auto good = encoded(expected[0], idOf(plasmaList[0]));
  uint8_t changed[sizeof plasma];
  std::copy(std::begin(plasma), std::end(plasma), changed);
  changed[5] = 1;  // the same program drawing into layer 1
  auto wrongType = good;
  wrongType[2] = 10;
  auto wrongSize = good;
  wrongSize[12] = 128;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 100000)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 18)},
      {"not a TGA", std::vector<uint8_t>(cacheFileSize, 0x42)},
      {"run-length coded", wrongType},
      {"128 wide", wrongSize},
      {"made by another program", encoded(*filled(0x123456), textureCacheId(changed, sizeof changed))},
      {"without what it was made from", encoded(*filled(0x123456))},
      {"another ID of the same length", encoded(*filled(0x123456), std::string(idOf(plasmaList[0]).size(), 'x'))},
  };
  // Each case overwrites file 0 before generating, so the good file rewritten by the previous case
  // does not carry over.
  for (const Case& c : cases) {
    writeAll(file(0), c.bytes);
    const auto images = generate(plasmaList);
    EXPECT_TRUE(sameImage(images[0], expected[0])) << c.what;
    EXPECT_EQ(readAll(file(0)), good) << c.what;
  }
}

// Without a folder of its own the cache lives in the user's cache folder, made
// on first use; never in the folder the game was started from.
TEST_F(TextureCacheFiles, TheDefaultFolderIsTheUsersCacheFolder) {
  // Both variables are saved and restored below, since the cases set and unset them.
  const char* savedCache = std::getenv("XDG_CACHE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string keepCache = savedCache ? savedCache : "", keepHome = savedHome ? savedHome : "";
  const std::string dir = directory.string();
  struct Case {
    const char* cache;  // nullptr: unset
    const char* home;
    std::string folder;
  };
  // A relative or empty `XDG_CACHE_HOME` falls back to `HOME/.cache`; without a usable `HOME` the
  // result is empty.
  const Case cases[] = {
      {"/x/cache", "/home/u", "/x/cache/Fernwick/Tumblefolk"},
      {nullptr, "/home/u", "/home/u/.cache/Fernwick/Tumblefolk"},
      {"relative/cache", "/home/u", "/home/u/.cache/Fernwick/Tumblefolk"},  // not absolute: ignored
      {"", "/home/u", "/home/u/.cache/Fernwick/Tumblefolk"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    c.cache ? setenv("XDG_CACHE_HOME", c.cache, 1) : unsetenv("XDG_CACHE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(userTextureCacheDirectory(), c.folder) << (c.cache ? c.cache : "unset");
  }
  textureCache.directory.clear();
  unsetenv("HOME");
  unsetenv("XDG_CACHE_HOME");
  textureCache.counter = 0;
  EXPECT_EQ(textureCachePath(), "") << "no folder: nothing is cached";
  // Points the user cache folder at the fixture directory, so generating must create the game's
  // subfolders there.
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  generate(plasmaList);
  // The environment is restored before the check, so a failing expectation cannot leave it
  // changed.
  savedCache ? setenv("XDG_CACHE_HOME", keepCache.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  savedHome ? setenv("HOME", keepHome.c_str(), 1) : unsetenv("HOME");
  EXPECT_TRUE(fs::is_regular_file(directory / "Fernwick" / "Tumblefolk" / textureCacheFileName(0)));
}

TEST_F(TextureCacheFiles, AnUnreadableOrUnwritableCacheStillGivesTheImages) {
  textureCache.enabled = false;
  const auto expected = generate(plasmaList);
  textureCache.enabled = true;
  // With a directory in place of the file, reading and writing both fail; generation must still
  // give the image and leave that directory alone.
  fs::create_directory(file(0));  // a directory where the file should be
  auto images = generate(plasmaList);
  EXPECT_TRUE(sameImage(images[0], expected[0]));
  EXPECT_TRUE(fs::is_directory(file(0)));
  EXPECT_EQ(names(), std::vector<std::string>{textureCacheFileName(0)}) << "no temporary file left";

  // A folder that cannot be made (under a file): generated, nothing written.
  writeAll(directory / "plain", {1});
  // A folder under a plain file can never be created, yet the texture is still generated once.
  textureCache.directory = (directory / "plain" / "cache").string();
  images = generate(plasmaList);
  EXPECT_TRUE(sameImage(images[0], expected[0]));
  EXPECT_EQ(textureCache.counter, 1);
}

}  // namespace
