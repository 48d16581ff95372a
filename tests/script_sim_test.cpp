// Checking an arena file with the headless runner: the world event shows
// what the text built, or its error.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string runSimOnArena(const std::string& text) {
  const std::string path = writeTestFile(".tbm", text);
  std::string out = runSim("--mod " + path + " --ticks 1 --world").out;
  std::remove(path.c_str());
  return out;
}

TEST(ScriptSim, TheWorldEventShowsAnArenaFilesErrorAndItsEmptyWorld) {
  const std::string out = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),0,0); vec(1,2)");
  EXPECT_NE(out.find("Error in MOD file: Unexpected ) \xe2\x80\x94 line 1, column 43"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"event\":\"world\",\"tick\":0,\"error\":\"Unexpected )\",\"errorLine\":1,"
                     "\"errorColumn\":43,\"boxes\":[],"),
            std::string::npos)
      << out;
}

TEST(ScriptSim, TheWorldEventShowsWhatAnArenaFileBuilt) {
  const std::string out = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),4,1); man(vec(0,0,-9),vec(0,0,1),0);");
  EXPECT_NE(out.find("{\"event\":\"world\",\"tick\":0,\"error\":null,\"errorLine\":null,\"errorColumn\":null,"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"material\":4"), std::string::npos) << out;
  EXPECT_NE(out.find("\"wrestlers\":1,\"startSpots\":[[0"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error in MOD file"), std::string::npos) << out;
}

// A file the launcher would refuse is no arena at all: the runner stops with
// one line and status 2, as for a file it cannot read.
TEST(ScriptSim, AnArenaFileTooLongOrWithANulByteIsRefused) {
  const struct {
    std::string bytes;
    const char* line;
  } cases[] = {
      {std::string(65536, ' '), "Arena file longer than 65535 bytes \xe2\x80\x94 line 1, column 65536"},
      {std::string("x=1;\n\0", 6), "NUL byte in arena file \xe2\x80\x94 line 2, column 1"},
  };
  for (const auto& c : cases) {
    const std::string path = writeTestFile(".tbm", c.bytes);
    const CommandRun run = runSim("--mod " + path + " --ticks 1 --world");
    std::remove(path.c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\"event\""), std::string::npos) << run.out;
  }
  EXPECT_NE(runSimOnArena(std::string(65534, ' ') + "1").find("\"error\":null"), std::string::npos)
      << "65535 bytes are an arena file";
}

}  // namespace
