// Checking an arena file with the headless runner: the world event shows
// what the text built, or its error.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

SimOutput runSimOnArena(const std::string& text) {
  const std::string path = writeTestFile(".tbm", text);
  SimOutput run = runSimEvents("--mod " + path + " --ticks 1 --world");
  std::remove(path.c_str());
  return run;
}

TEST(ScriptSim, TheWorldEventShowsAnArenaFilesErrorAndItsEmptyWorld) {
  const SimOutput run = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),0,0); vec(1,2)");
  EXPECT_NE(run.otherLines.find("Error in MOD file: Unexpected )"), std::string::npos) << run.otherLines;
  const nlohmann::ordered_json world = run.at("world", 0);
  ASSERT_FALSE(world.is_null());
  EXPECT_EQ(world["error"], "Unexpected )");
  EXPECT_TRUE(world["boxes"].empty());
}

TEST(ScriptSim, TheWorldEventShowsWhatAnArenaFileBuilt) {
  const SimOutput run = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),4,1); man(vec(0,0,-9),vec(0,0,1),0);");
  const nlohmann::ordered_json world = run.at("world", 0);
  ASSERT_FALSE(world.is_null()) << run.otherLines;
  EXPECT_TRUE(world["error"].is_null());
  bool material4 = false;
  for (const auto& box : world["boxes"]) material4 = material4 || box["material"] == 4;
  EXPECT_TRUE(material4) << world["boxes"];
  EXPECT_EQ(world["wrestlers"], 1);
  ASSERT_EQ(world["startSpots"].size(), 1u);
  EXPECT_EQ(world["startSpots"][0][0], 0);
  EXPECT_EQ(run.otherLines.find("Error in MOD file"), std::string::npos) << run.otherLines;
}

}  // namespace
