// Checking an arena file with the headless runner: the world event shows
// what the text built, or its error.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Each check runs one tick with the world event turned on, and the tests read that event at tick
// 0.
SimOutput runSimOnArena(const std::string& text) { return runSimOnArenaText(text, "--ticks 1 --world"); }

TEST(ScriptSim, TheWorldEventShowsAnArenaFilesErrorAndItsEmptyWorld) {
  // The error column counts characters from 1: the ")" closing vec(1,2) is the 43rd character,
  // where a third parameter was expected.
  const SimOutput run = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),0,0); vec(1,2)");
  EXPECT_NE(run.otherLines.find("Error in MOD file: Unexpected ) \xe2\x80\x94 line 1, column 43"), std::string::npos)
      << run.otherLines;
  const nlohmann::ordered_json world = run.at("world", 0);
  ASSERT_FALSE(world.is_null());
  EXPECT_EQ(world["error"], "Unexpected )");
  EXPECT_EQ(world["errorLine"], 1);
  EXPECT_EQ(world["errorColumn"], 43);
  // The addbox before the error is not kept: an arena with an error yields an empty world.
  EXPECT_TRUE(world["boxes"].empty());
}

TEST(ScriptSim, TheWorldEventShowsWhatAnArenaFileBuilt) {
  const SimOutput run = runSimOnArena("addbox(vec(1,1,1),vec(0,5,0),4,1); man(vec(0,0,-9),vec(0,0,1),0);");
  const nlohmann::ordered_json world = run.at("world", 0);
  ASSERT_FALSE(world.is_null()) << run.otherLines;
  EXPECT_TRUE(world["error"].is_null());
  EXPECT_TRUE(world["errorLine"].is_null());
  EXPECT_TRUE(world["errorColumn"].is_null());
  bool material4 = false;
  // Any box may carry material 4, since the file's box need not be the only one or the first one
  // in the list.
  for (const auto& box : world["boxes"]) material4 = material4 || box["material"] == 4;
  EXPECT_TRUE(material4) << world["boxes"];
  EXPECT_EQ(world["wrestlers"], 1);
  ASSERT_EQ(world["startSpots"].size(), 1u);
  // The first coordinate of the man's start spot vec(0,0,-9).
  EXPECT_EQ(world["startSpots"][0][0], 0);
  EXPECT_EQ(run.otherLines.find("Error in MOD file"), std::string::npos) << run.otherLines;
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
    // The refusal comes before any event line is printed.
    EXPECT_EQ(run.out.find("\"event\""), std::string::npos) << run.out;
  }
  // 65534 spaces plus "1" make exactly 65535 bytes, one fewer than the refused case.
  const SimOutput longest = runSimOnArena(std::string(65534, ' ') + "1");
  ASSERT_FALSE(longest.at("world", 0).is_null()) << longest.otherLines;
  EXPECT_TRUE(longest.at("world", 0)["error"].is_null()) << "65535 bytes are an arena file";
}

}  // namespace
