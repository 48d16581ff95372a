// xmrender, the command-line player: our module into a WAVE file, the tick
// lines, its refusals, and the modules that Debian's games ship.
#include <gtest/gtest.h>

#include "tests/command_runner.h"
#include "tests/audio_xm_fixture.h"
#include "tests/fetched_modules.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

CommandRun run(const std::string& arguments) {
  return runCommand(std::string(GRAPPLER_XMRENDER_PATH) + " " + arguments + " 2>/dev/null");
}

// Samples in a WAVE file's 16-bit data louder than about -24 dB.
int loudFrames(const std::string& wave) {
  int loud = 0;
  for (size_t i = 44; i + 1 < wave.size(); i += 2) {
    int16_t v = static_cast<int16_t>(static_cast<uint8_t>(wave[i]) | static_cast<uint8_t>(wave[i + 1]) << 8);
    loud += std::abs(v) > 2000;
  }
  return loud;
}

const std::string module = GRAPPLER_MUSIC_XM_PATH;  // the game's own module, made by the build

TEST(XmRender, WritesStereo44kWaveAndOneJsonLinePerTick) {
  std::string wav = ::testing::TempDir() + "xmrender_test.wav";
  CommandRun r = run("'" + module + "' '" + wav + "' --seconds 2 --ticks");
  ASSERT_EQ(r.status, 0);
  std::string bytes = readWholeFile(wav);
  ASSERT_EQ(bytes.size(), 44u + 2 * 44100 * 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[22], 2);                                                 // channels
  EXPECT_EQ(static_cast<uint8_t>(bytes[24]) | static_cast<uint8_t>(bytes[25]) << 8, 44100);  // rate
  EXPECT_EQ(bytes[34], 16);                                                // bits
  EXPECT_GT(loudFrames(bytes), 1000) << "music, not silence";
  // 2 s at 689 frames a tick.
  size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, 129u);
  std::string first = r.out.substr(0, r.out.find('\n'));
  EXPECT_EQ(first.rfind("{\"order\":0,\"row\":0,\"tick\":0,\"speed\":8,\"bpm\":160,\"channels\":[{\"note\":", 0), 0u) << first;
  std::remove(wav.c_str());
}

TEST(XmRender, RefusesBadArgumentsAndModules) {
  std::string notModule = std::string(GRAPPLER_SOURCE_DIR) + "/data/sounds/knock.wav";
  std::string wav = ::testing::TempDir() + "xmrender_refused.wav";
  struct Case {
    std::string arguments;
    int status;
  } cases[] = {
      {"", 2},
      {"'" + module + "' '" + wav + "' --seconds -1", 2},
      {"'" + module + "' '" + wav + "' --loud", 2},
      {"/nonexistent.xm '" + wav + "'", 2},
      {"'" + notModule + "' '" + wav + "'", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.arguments).status, c.status) << c.arguments;
}

// A module with effects the player ignores plays, and says which; ours,
// which uses only what the player plays, says nothing.
TEST(XmRender, NamesTheEffectsItIgnores) {
  XmFixture f(1, 8);
  f.cell(0, 0, 0) = {49, 1, 0, 3, 0x10};   // played
  f.cell(0, 1, 0) = {0, 0, 0, 0xB, 0};     // position jump
  f.cell(0, 2, 0) = {0, 0, 0, 5, 0x0F};    // tone portamento played, volume slide not
  f.cell(0, 3, 1) = {0, 0, 0, 0xE, 0x93};  // retrigger
  f.cell(0, 4, 1) = {0, 0, 0, 0xE, 0xC2};  // note cut: played
  f.cell(0, 5, 1) = {0, 0, 0, 0xB, 0};
  f.cell(0, 6, 1) = {0, 0, 0, 0xA, 0x01};  // volume slide
  std::vector<uint8_t> bytes = f.build();
  std::string path = writeTestFile(".xm", std::string(bytes.begin(), bytes.end()));
  std::string wav = ::testing::TempDir() + "xmrender_ignored.wav";
  CommandRun r = runCommand(std::string(GRAPPLER_XMRENDER_PATH) + " '" + path + "' '" + wav + "' --seconds 1 2>&1");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("uses effects this player ignores (it plays on without them): B, 5, E9, A\n"),
            std::string::npos)
      << r.out;
  r = runCommand(std::string(GRAPPLER_XMRENDER_PATH) + " '" + module + "' '" + wav + "' --seconds 1 2>&1");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  std::remove(wav.c_str());
}

// A sample looping over one frame, played at a pitch whose steps leave the
// position a hair short of the loop's end, once kept the mixer there for
// good. The module (from the loader's fuzz corpus) plays its 2 s in full: a
// steady level after the fade-in, the loop never dropped.
TEST(XmRender, PlaysAOneFrameLoopToTheEnd) {
  std::string hostile = std::string(GRAPPLER_SOURCE_DIR) + "/tests/fuzz/corpus/fuzz_xm_loader/one_frame_loop.xm";
  std::string wav = ::testing::TempDir() + "xmrender_one_frame_loop.wav";
  CommandRun r = runCommand("timeout -k 5 60 " + std::string(GRAPPLER_XMRENDER_PATH) + " '" + hostile + "' '" + wav +
                            "' --seconds 2 2>/dev/null");
  ASSERT_EQ(r.status, 0) << "124: still mixing after a minute";
  std::string bytes = readWholeFile(wav);
  ASSERT_EQ(bytes.size(), 44u + 2 * 44100 * 4);
  auto frame = [&](size_t i) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[44 + 4 * i]) | static_cast<uint8_t>(bytes[45 + 4 * i]) << 8);
  };
  int16_t level = frame(1000);
  EXPECT_GT(level, 1000);
  for (size_t i = 1000; i < 2 * 44100; ++i) ASSERT_EQ(frame(i), level) << "frame " << i;
  std::remove(wav.c_str());
}

// Every module the fetched Debian packages ship plays through without a
// fault: loaded, a minute of it mixed, each tick reported, and not silent.
TEST(XmRender, PlaysTheModulesDebianGamesShip) {
  std::vector<std::string> modules;
  findFetchedXmModules(modules);
  if (modules.empty()) return;
  std::string wav = ::testing::TempDir() + "xmrender_debian.wav";
  for (const std::string& path : modules) {
    CommandRun r = run("'" + path + "' '" + wav + "' --seconds 60 --ticks");
    ASSERT_EQ(r.status, 0) << path;
    std::string bytes = readWholeFile(wav);
    EXPECT_EQ(bytes.size(), 44u + 60 * 44100 * 4) << path;
    EXPECT_GT(loudFrames(bytes), 1000) << path;
    size_t lines = std::count(r.out.begin(), r.out.end(), '\n');
    EXPECT_GT(lines, 60u * 20) << path << ": at least 20 ticks a second";
    EXPECT_EQ(r.out.rfind("{\"order\":0,\"row\":0,\"tick\":0,", 0), 0u) << path;
  }
  std::remove(wav.c_str());
}

}  // namespace
