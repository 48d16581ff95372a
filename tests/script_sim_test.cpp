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
  EXPECT_NE(out.find("Error in MOD file: Unexpected )"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"event\":\"world\",\"tick\":0,\"error\":\"Unexpected )\",\"boxes\":[],"),
            std::string::npos)
      << out;
}

TEST(ScriptSim, TheWorldEventShowsWhatAnArenaFileBuilt) {
  const std::string out = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),4,1); man(vec(0,0,-9),vec(0,0,1),0);");
  EXPECT_NE(out.find("{\"event\":\"world\",\"tick\":0,\"error\":null,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"material\":4"), std::string::npos) << out;
  EXPECT_NE(out.find("\"wrestlers\":1,\"startSpots\":[[0"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error in MOD file"), std::string::npos) << out;
}

}  // namespace
