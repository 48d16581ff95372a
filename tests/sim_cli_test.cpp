// The headless runner as its users call it.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <string>

namespace {

int countLines(const std::string& text) {
  int count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

TEST(SimCli, TracesEveryNTicksAndEndsWithAnEndEvent) {
  SimOutput run = runSimEvents("--ticks 100 --trace 10");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto ticks = run.all("tick");
  ASSERT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks.back()["tick"], 100);
  const auto& first = ticks.front();
  std::vector<std::string> keys;
  for (auto& item : first.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"event", "tick", "state", "men", "placeOf", "menuPage",
                                            "selectedMenuItem", "boxes"}))
      << "fields keep their order";
  ASSERT_EQ(first["men"].size(), 3u);
  EXPECT_TRUE(first["men"][0]["com"][1].is_number());
  EXPECT_TRUE(first["men"][0]["lost"].is_boolean());
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["event"], "end") << "end is the last line";
  EXPECT_EQ(run.events.back()["tick"], 100);
}

TEST(SimCli, EscapeInTheMenuQuits) {
  SimOutput run = runSimEvents("--menu --key 5:1:down --ticks 100");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto end = run.at("end", 6);
  ASSERT_FALSE(end.is_null()) << run.events.back();
  EXPECT_EQ(end["state"], 10);
  EXPECT_EQ(end["quit"], true);
}

// Values JSON cannot hold are null, and the line stays strict JSON.
TEST(SimCli, NonFiniteValuesAreWrittenAsNull) {
  const std::string path = writeTestFile(".tbm",
                                         "man(vec(0,0,1/0),vec(0,0,1),0);\n"
                                         "man(vec(0,0,-9),vec(0,0,1),0);\n");
  SimOutput run = runSimEvents("--mod " + path + " --men 2 --world --ticks 2 --trace 1");
  std::remove(path.c_str());
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto world = run.at("world", 0);
  ASSERT_FALSE(world.is_null());
  ASSERT_EQ(world["startSpots"].size(), 2u);
  EXPECT_TRUE(world["startSpots"][0][2].is_null()) << world["startSpots"];
  EXPECT_EQ(world["startSpots"][1][2], -9);
  const auto tick = run.at("tick", 1);
  ASSERT_FALSE(tick.is_null());
  EXPECT_TRUE(tick["men"][0]["com"][2].is_null()) << tick["men"][0];
}

TEST(SimCli, BadArgumentsGiveOneLineAndStatusTwo) {
  for (const char* args : {"--bogus", "--ticks", "--ticks -1", "--ticks 12x", "--ticks=", "--arena 6",
                           "--men 0", "--humans 3", "--key 5:1:sideways", "--key 5:300:down",
                           "--click 3:10", "--lights 3", "--size 10", "--menu --arena 2", "--menu=1",
                           "-x", "--ticks 5 stray", "--m 2", "--mod /nonexistent/file.tbm"}) {
    SimOutput run = runSimEvents(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_TRUE(run.events.empty()) << args;
    EXPECT_EQ(countLines(run.otherLines), 1) << args << ": " << run.otherLines;
    EXPECT_EQ(run.otherLines.rfind("grappler-sim: ", 0), 0u) << args << ": " << run.otherLines;
  }
  // The forms a user may also write: a value after "=", hex scan codes.
  SimOutput run = runSimEvents("--ticks=3 --key 1:0x1E:down --arena=2");
  EXPECT_EQ(run.status, 0) << run.otherLines;
  EXPECT_EQ(run.events.back()["tick"], 3);
}

}  // namespace

namespace {

// A script error is the arena's, not the runner's: it shows in the world event.
TEST(SimCli, ArenaErrorsShowInTheWorldEvent) {
  std::string path = writeTestFile(".tbm", "box(1,2\n");
  for (const char* option : {"--mod ", "--editor "}) {
    SimOutput run = runSimEvents(std::string(option) + path + " --world --ticks 2");
    EXPECT_EQ(run.status, 0) << option << run.otherLines;
    const auto world = run.at("world", 0);
    ASSERT_FALSE(world.is_null()) << option;
    EXPECT_EQ(world["error"], "Undefined Function") << option;
  }
}

}  // namespace

namespace {

// A click that sends the thrown box into the "You and 2 comp." sign: it
// breaks, the picture fades, and a match with three wrestlers, one of them
// the player's, begins.
TEST(SimCli, MenuClickBreaksASignAndStartsItsMatch) {
  SimOutput run = runSimEvents("--menu --ticks 400 --click 200:535,328 --trace 100");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto fading = run.at("tick", 300);
  ASSERT_FALSE(fading.is_null());
  EXPECT_EQ(fading["state"], 10);
  EXPECT_EQ(fading["selectedMenuItem"], 18);
  const auto match = run.at("tick", 400);
  ASSERT_FALSE(match.is_null());
  EXPECT_EQ(match["state"], 0);
  ASSERT_EQ(match["men"].size(), 3u) << match;
  int players = 0;
  for (const auto& man : match["men"]) players += man["controllerKind"] == 0;
  EXPECT_EQ(players, 1) << match;
}

}  // namespace
