// The stored configuration: its 24 bytes and the volumes after them, where they live, how they are read
// into the defaults and applied, and how they are written.
#include <gtest/gtest.h>

#include "tests/command_runner.h"
#include "tests/scoped_environment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/app_state.h"
#include "app/atomic_file.h"
#include "app/configuration.h"
#include "platform/headless/headless_audio.h"

namespace {

// access with F_OK tests only that the path exists, so a folder counts as well as a file.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Packs each field as four little-endian bytes, low byte first, through an unsigned cast so
// negatives keep their bits: 800 gives 20 03 00 00 and -2 gives FE FF FF FF.
std::vector<uint8_t> record(std::initializer_list<int32_t> fields) {
  std::vector<uint8_t> bytes;
  for (int32_t f : fields)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(f) >> (8 * i)));
  return bytes;
}

// Six fields name the original record, which leaves both volumes full.
void expectRecord(const Configuration& c, std::initializer_list<int32_t> fields) {
  std::vector<int32_t> expected(fields);
  // Six fields mirror the decoder's default of 100 for both volumes; seven or eight fields are
  // compared as given.
  if (expected.size() == 6) expected.insert(expected.end(), {100, 100});
  // Compared in the stored order: width, height, bits, refresh, shadowChoice, soundOn, then music
  // and effects volume.
  std::vector<int32_t> actual{c.width,        c.height,  c.bits,        c.refresh,
                              c.shadowChoice, c.soundOn, c.musicVolume, c.effectsVolume};
  EXPECT_EQ(actual, expected);
}

// A fresh configuration folder per test, named by XDG_CONFIG_HOME.
class StoredConfiguration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grappler-config-XXXXXX";
    // mkdtemp gives each test its own folder, and pointing XDG_CONFIG_HOME at it makes
    // configurationPath resolve to `path` inside it.
    folder = mkdtemp(pattern);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    path = folder + "/Fernwick/Tumblefolk/configf";
    resetAppState();
    configuration = Configuration{};
  }
  void TearDown() override { std::system(("rm -rf " + folder).c_str()); }
  ScopedEnvironment configHome{"XDG_CONFIG_HOME"};
  void store(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(makeDirectories(folder + "/Fernwick/Tumblefolk", 0700));
    ASSERT_TRUE(writeFileAtomically(path.c_str(), bytes.data(), bytes.size()));
  }
  std::string folder, path;
};

TEST(ConfigurationRecord, DecodesIntoTheDefaults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::initializer_list<int32_t> expected;
  };
  // 32 bytes carry both volumes, 36 bytes check that a ninth field is ignored, 28 bytes carry only
  // the music volume, and the fourth record holds an out-of-range shadowChoice.
  std::vector<uint8_t> withVolumes = record({800, 600, 0, 75, 3, 0, 40, 85});
  std::vector<uint8_t> longer = record({800, 600, 0, 75, 3, 0, 40, 85, 7});
  std::vector<uint8_t> musicOnly = record({800, 600, 0, 75, 3, 0, 30});
  std::vector<uint8_t> damagedShadow = record({800, 600, 32, 60, 4, 1});
  // A cut field takes its missing high bytes as zero: six bytes give width 800 and a height of
  // 0x0258 from two bytes, and eighteen bytes give shadowChoice 1 from its low half; every field
  // with no bytes at all keeps the default 640, 480, 32, 0, 2, 1.
  const Case cases[] = {
      {"nothing stored", {}, {640, 480, 32, 0, 2, 1}},
      {"whole record", record({1024, 768, 0, 85, 0, 0}), {1024, 768, 0, 85, 0, 0}},
      {"six bytes: width and half of height", {0x20, 0x03, 0, 0, 0x58, 0x02}, {800, 0x0258, 32, 0, 2, 1}},
      {"eighteen bytes: shadowChoice cut after its low half", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
       {0, 0, 0, 0, 1, 1}},
      {"the volumes after the 24 bytes", withVolumes, {800, 600, 0, 75, 3, 0, 40, 85}},
      {"bytes past 32 ignored", longer, {800, 600, 0, 75, 3, 0, 40, 85}},
      {"28 bytes: the effects stay full", musicOnly, {800, 600, 0, 75, 3, 0, 30, 100}},
      {"volumes outside 0..100 held to the nearest end", record({0, 0, 0, 0, 1, 1, -3, 250}),
       {0, 0, 0, 0, 1, 1, 0, 100}},
      {"shadowChoice 4 falls back", damagedShadow, {800, 600, 32, 60, 2, 1}},
      {"shadowChoice -1 falls back", record({0, 0, 0, 0, -1, 1}), {0, 0, 0, 0, 2, 1}},
      {"any other value is kept as stored", record({-5, 1 << 30, 7, -1, 0, 9}), {-5, 1 << 30, 7, -1, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Decoding works on a raw byte span, so the empty case passes a null or empty pointer with
    // size zero.
    expectRecord(decodeConfiguration(c.bytes.data(), c.bytes.size()), c.expected);
  }
}

TEST(ConfigurationRecord, EncodesLittleEndian) {
  uint8_t bytes[storedConfigurationSize];
  encodeConfiguration(Configuration{0x01020304, -2, 32, 60, 3, 1, 55, 0}, bytes);
  std::vector<uint8_t> expected = record({0x01020304, -2, 32, 60, 3, 1, 55, 0});
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + storedConfigurationSize), expected);
  // The low byte of 0x01020304 is 0x04 and the low byte of -2 is 0xFE, each at the start of its
  // field.
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[4], 0xFE);
}

TEST(ConfigurationRecord, AppliesTheSettingsOfTheRun) {
  struct Case {
    Configuration config;
    int soundOn, lightCount, shadowsOn, windowed;
  };
  // In these cases shadowChoice 0 gives one light without shadows, 1 gives 2, 2 gives 4, 3 gives
  // 12, and 9 falls back to 4; any nonzero soundOn, 5 included, turns sound on; a zero width or
  // height selects a window.
  const Case cases[] = {
      {{640, 480, 32, 0, 0, 1}, 1, 1, 0, 0},
      {{640, 480, 32, 0, 1, 0}, 0, 2, 1, 0},
      {{0, 0, 0, 0, 2, 5}, 1, 4, 1, 1},
      {{0, 480, 0, 0, 3, 1}, 1, 12, 1, 1},
      // 65536 x 65536 overflows 32 bits to 0; it is still a full-screen mode.
      {{65536, 65536, 32, 0, 2, 1}, 1, 4, 1, 0},
      {{800, 600, 32, 0, 9, 1}, 1, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.width);
    resetAppState();
    applyConfiguration(c.config);
    EXPECT_EQ(soundOn, c.soundOn);
    EXPECT_EQ(lightCount, c.lightCount);
    EXPECT_EQ(shadowsOn, c.shadowsOn);
    EXPECT_EQ(windowed, c.windowed);
    EXPECT_EQ(modeWidth, c.config.width);
    EXPECT_EQ(modeHeight, c.config.height);
  }
}

TEST(ConfigurationRecord, AppliesTheVolumesToTheSoundDevice) {
  resetAppState();
  applyConfiguration(Configuration{640, 480, 32, 0, 2, 1, 50, 0});
  EXPECT_EQ(musicVolume, 50);
  EXPECT_EQ(effectsVolume, 0);
  // A volume of 50 of 100 gives a gain of 0.25, not 0.5, so the gain is not linear in the volume;
  // a default Configuration brings both gains back to 1.
  EXPECT_FLOAT_EQ(headlessMusicGain(), 0.25f);
  EXPECT_FLOAT_EQ(headlessEffectsGain(), 0.0f);
  applyConfiguration(Configuration{});
  EXPECT_FLOAT_EQ(headlessMusicGain(), 1.0f);
  EXPECT_FLOAT_EQ(headlessEffectsGain(), 1.0f);
}

TEST(ConfigurationPath, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;   // null: unset
    const char* home;  // null: unset
    const char* expected;
  };
  // Only an absolute XDG_CONFIG_HOME is used; an unset, empty or relative one falls back to
  // HOME/.config, and with neither variable set the path is empty.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/Fernwick/Tumblefolk/configf"},
      {nullptr, "/home/u", "/home/u/.config/Fernwick/Tumblefolk/configf"},
      {"", "/home/u", "/home/u/.config/Fernwick/Tumblefolk/configf"},
      {"relative/cfg", "/home/u", "/home/u/.config/Fernwick/Tumblefolk/configf"},
      {nullptr, nullptr, ""},
  };
  ScopedEnvironment home("HOME"), configHome("XDG_CONFIG_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(configurationPath(), c.expected);
  }
}

// With no file the defaults apply: shadowChoice 2 gives 4 lights, and a 640 by 480 mode is full
// screen.
TEST_F(StoredConfiguration, MissingFileGivesTheDefaults) {
  readConfiguration();
  expectRecord(configuration, {640, 480, 32, 0, 2, 1});
  EXPECT_EQ(lightCount, 4);
  EXPECT_EQ(soundOn, 1);
  EXPECT_EQ(windowed, 0);
  EXPECT_FALSE(exists(path)) << "reading never writes";
}

TEST_F(StoredConfiguration, ShortAndDamagedFilesAreReadIntoTheDefaults) {
  // Eight zero bytes give width and height 0, which selects a window; every later field keeps its
  // default.
  store({0, 0, 0, 0, 0, 0, 0, 0});
  readConfiguration();
  expectRecord(configuration, {0, 0, 32, 0, 2, 1});
  EXPECT_EQ(windowed, 1);

  // shadowChoice 77 falls back to 2, so the light count is still 4.
  store(record({800, 600, 32, 60, 77, 0}));
  readConfiguration();
  expectRecord(configuration, {800, 600, 32, 60, 2, 0});
  EXPECT_EQ(lightCount, 4);
}

TEST_F(StoredConfiguration, WrittenAtomicallyAndReadBack) {
  // writeConfiguration stores what applyConfiguration made current; the file is the 24-byte record
  // plus the two volumes, 32 bytes, with no temporary left beside it.
  applyConfiguration(Configuration{1024, 768, 0, 85, 3, 0, 60, 25});
  ASSERT_TRUE(writeConfiguration());  // creates the folders
  // The 24 bytes an older game reads, then the volumes.
  EXPECT_EQ(readWholeFile(path),
            std::string(reinterpret_cast<const char*>(record({1024, 768, 0, 85, 3, 0, 60, 25}).data()), 32));
  EXPECT_FALSE(exists(path + ".tmp"));

  applyConfiguration(Configuration{0, 0, 0, 0, 0, 1});
  ASSERT_TRUE(writeConfiguration());  // replaces the earlier record
  // State is reset before reading, so the values checked can only come from the file.
  resetAppState();
  configuration = Configuration{};
  readConfiguration();
  expectRecord(configuration, {0, 0, 0, 0, 0, 1});
  EXPECT_EQ(windowed, 1);
  EXPECT_EQ(lightCount, 1);
  EXPECT_EQ(shadowsOn, 0);
}

TEST_F(StoredConfiguration, FailedWriteLeavesTheOldFile) {
  // A folder where the file should be: the rename fails, nothing is lost.
  ASSERT_TRUE(makeDirectories(path + "/keep", 0700));
  EXPECT_FALSE(writeConfiguration());
  EXPECT_TRUE(exists(path + "/keep"));
  EXPECT_FALSE(exists(path + ".tmp"));
  // A file where a folder should be: no folder, no file.
  std::system(("rm -rf " + folder + "/Fernwick && touch " + folder + "/Fernwick").c_str());
  EXPECT_FALSE(writeConfiguration());
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
  char pattern[] = "/tmp/grappler-atomic-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string path = folder + "/f";
  ASSERT_TRUE(writeFileAtomically(path.c_str(), "old", 3));
  // The file is given mode 0640 before the replacement; the empty replacement must keep that mode
  // and have size zero.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(writeFileAtomically(path.c_str(), "", 0, &error)) << error;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 0);
  std::system(("rm -rf " + folder).c_str());
}

}  // namespace
