// xmrender, the command-line player: our module into a WAVE file, the tick
// lines, and its refusals.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

CommandRun run(const std::string& arguments) {
  return runCommand(std::string(GRAPPLER_XMRENDER_PATH) + " " + arguments + " 2>/dev/null");
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return bytes;
}

const std::string module = std::string(GRAPPLER_SOURCE_DIR) + "/data/music.xm";

TEST(XmRender, WritesStereo44kWaveAndOneJsonLinePerTick) {
  std::string wav = ::testing::TempDir() + "xmrender_test.wav";
  CommandRun r = run("'" + module + "' '" + wav + "' --seconds 2 --ticks");
  ASSERT_EQ(r.status, 0);
  std::vector<uint8_t> bytes = readFile(wav);
  ASSERT_EQ(bytes.size(), 44u + 2 * 44100 * 4);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[22], 2);                           // channels
  EXPECT_EQ(bytes[24] | bytes[25] << 8, 44100);      // rate
  EXPECT_EQ(bytes[34], 16);                          // bits
  int loud = 0;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) loud += std::abs(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)) > 2000;
  EXPECT_GT(loud, 1000) << "music, not silence";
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

}  // namespace
