// Screenshot files: the BMP layout and the numbered names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/screenshot.h"
#include "tests/scoped_environment.h"

namespace {

// Bytes are little-endian; the top byte is widened to uint32_t before the shift by 24 so a byte of
// 0x80 or more cannot overflow a signed int. For example, 36 00 00 00 gives 54.
uint32_t read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads the whole file in 4096-byte chunks. A file that cannot be opened gives an empty vector,
// which NoPictureNoFile takes to mean nothing was written.
std::vector<uint8_t> readFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path, "rb");
  if (!f) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

void touch(const std::string& name) {
  FILE* f = std::fopen(name.c_str(), "wb");
  // The ASSERT only returns from this helper, so the calling test goes on after a failure.
  ASSERT_NE(f, nullptr);
  std::fclose(f);
}

// Runs each test in a fresh temporary directory, which is also the pictures folder.
class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old working directory is kept so TearDown can return to it. mkdtemp fills in the Xs of
    // dir in place, so relative names in every test resolve inside the new folder.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    setenv("XDG_PICTURES_DIR", dir, 1);
  }
  void TearDown() override {
    // The known names are removed first because rmdir fails on a folder that still holds files.
    for (const char* name : {"tumblefolk0.bmp", "tumblefolk1.bmp", "tumblefolk2.bmp", "shot.bmp"})
      std::remove(name);
    ASSERT_EQ(chdir(previous), 0);
    rmdir(dir);
  }
  char previous[4096];
  char dir[32] = "/tmp/grappler-bmp-XXXXXX";
  ScopedEnvironment pictures{"XDG_PICTURES_DIR"};
};

TEST_F(Screenshot, HeaderFieldsOfTheUncompressedFormat) {
  uint8_t h[54];
  bmpHeader(h, 640, 480);
  EXPECT_EQ(h[0], 'B');
  EXPECT_EQ(h[1], 'M');
  // Each entry gives a byte offset, a field width of 2 or 4 bytes, and the expected value. For
  // example, the size at offset 2 is 54 + 1228800 = 1228854.
  const struct { int offset, size; uint32_t value; } fields[] = {
      {2, 4, 54 + 4 * 640 * 480}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40}, {18, 4, 640},
      {22, 4, 480}, {26, 2, 1}, {28, 2, 32}, {30, 4, 0}, {34, 4, 4 * 640 * 480},
      {38, 4, 4550}, {42, 4, 4550}, {46, 4, 0}, {50, 4, 0}};
  for (auto f : fields)
    EXPECT_EQ(f.size == 4 ? read32(h + f.offset) : read16(h + f.offset), f.value) << "offset " << f.offset;
  // Only the low 16 bits of a size are stored.
  bmpHeader(h, 65536 + 3, 2);
  EXPECT_EQ(read32(h + 18), 3u);
}

TEST_F(Screenshot, RowsGoBottomUpWithoutThePitchPadding) {
  // A 2 × 3 picture whose rows are 12 bytes apart (4 bytes of padding each).
  const int width = 2, height = 3, pitch = 12;
  // The 0xEE filler marks the padding bytes. Each pixel byte is 16y + 4x + b and unique: row 2,
  // pixel 1, byte 3 is 39.
  std::vector<uint8_t> rows(pitch * height, 0xEE);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < 4; ++b) rows[y * pitch + 4 * x + b] = static_cast<uint8_t>(16 * y + 4 * x + b);
  ASSERT_TRUE(writeBmp("shot.bmp", rows.data(), width, height, pitch));
  std::vector<uint8_t> file = readFile("shot.bmp");
  ASSERT_EQ(file.size(), 54u + 4 * width * height);
  EXPECT_EQ(read32(&file[2]), file.size());
  for (int i = 0; i < height; ++i)
    for (int k = 0; k < 4 * width; ++k)
      EXPECT_EQ(file[54 + i * 4 * width + k], rows[(height - 1 - i) * pitch + k]) << i << "," << k;
}

TEST_F(Screenshot, NamesTakeTheFirstFreeNumberAndReuseGaps) {
  touch("tumblefolk0.bmp");
  touch("tumblefolk1.bmp");
  shotPrefix = "tumblefolk";
  shotNumber = 0;
  EXPECT_EQ(nextShotName(), "tumblefolk2.bmp");
  // The counter ends one past the number it handed out. Once it is reset to 0, the freed name 0 is
  // found again.
  EXPECT_EQ(shotNumber, 3);
  std::remove("tumblefolk0.bmp");
  shotNumber = 0;
  EXPECT_EQ(nextShotName(), "tumblefolk0.bmp");
}

TEST_F(Screenshot, NoPictureNoFile) {
  // Without a device the back buffer cannot be read: nothing is written.
  modeWidth = 64;
  modeHeight = 48;
  saveScreenshot("tumblefolk", 0);
  EXPECT_TRUE(readFile("tumblefolk0.bmp").empty());
}

}  // namespace
