// The headless runner as its users call it.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cmath>
#include <string>
#include <utility>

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
                                            "selectedMenuItem", "boxes", "lights", "shadows"}))
      << "fields keep their order";
  ASSERT_EQ(first["men"].size(), 3u);
  EXPECT_TRUE(first["men"][0]["com"][1].is_number());
  EXPECT_TRUE(first["men"][0]["lost"].is_boolean());
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back()["event"], "end") << "end is the last line";
  EXPECT_EQ(run.events.back()["tick"], 100);
}

// Key 6 (a screenshot) draws its one frame at the best lighting and leaves
// the run's own choice in force: every tick reports the chosen setting.
TEST(SimCli, TickEventsReportTheLightSettingWhichTheScreenshotKeyLeaves) {
  const struct {
    const char* lights;
    int reportedLights;
    bool reportedShadows;
  } cases[] = {{"1", 1, false}, {"2", 2, true}};
  for (const auto& c : cases) {
    SimOutput run = runSimEvents(std::string("--ticks 6 --trace 1 --key 2:7:down --key 3:7:up --lights ") + c.lights);
    ASSERT_EQ(run.status, 0) << run.otherLines;
    const auto ticks = run.all("tick");
    ASSERT_EQ(ticks.size(), 6u);
    for (const auto& t : ticks) {
      EXPECT_EQ(t["lights"], c.reportedLights) << t;
      EXPECT_EQ(t["shadows"], c.reportedShadows) << t;
    }
  }
}

TEST(SimCli, EscapeInTheMenuQuits) {
  SimOutput run = runSimEvents("--menu --key 5:1:down --ticks 100");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto end = run.at("end", 6);
  ASSERT_FALSE(end.is_null()) << run.events.back();
  EXPECT_EQ(end["state"], 10);
  EXPECT_EQ(end["quit"], true);
}

// Values JSON cannot hold are null, and the line stays strict JSON. (A start
// spot that is not finite is refused, so the box is where one shows.)
TEST(SimCli, NonFiniteValuesAreWrittenAsNull) {
  SimOutput run = runSimOnArenaText("addbox(vec(1,1,1),vec(0,5,1/0),0,0);\n"
                                    "man(vec(0,0,-9),vec(0,0,1),0);\n",
                                    "--men 1 --world --ticks 2 --trace 1");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto world = run.at("world", 0);
  ASSERT_FALSE(world.is_null());
  ASSERT_GE(world["boxes"].size(), 2u) << world;
  EXPECT_TRUE(world["boxes"][1]["pos"][2].is_null()) << world["boxes"][1];
  ASSERT_EQ(world["startSpots"].size(), 1u);
  EXPECT_EQ(world["startSpots"][0][2], -9);
  SimOutput refused = runSimOnArenaText("man(vec(0,0,1/0),vec(0,0,1),0);\n", "--world --ticks 1");
  EXPECT_TRUE(refused.at("world", 0)["error"].is_string()) << refused.at("world", 0);
}

// A wrestler far from the origin is reported where it is, not at the origin
// where the controller's clamped centre would put it.
TEST(SimCli, FarWrestlersAreReportedWhereTheyAre) {
  SimOutput run = runSimOnArenaText("man(vec(1500,0,0),vec(0,0,1),0);\n"
                                    "man(vec(0,0,-2500),vec(0,0,1),0);\n",
                                    "--men 2 --ticks 2 --trace 1");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto men = run.at("tick", 2)["men"];
  ASSERT_EQ(men.size(), 2u) << run.at("tick", 2);
  EXPECT_NEAR(men[0]["com"][0].get<float>(), 1500.0f, 1.0f) << men[0];
  EXPECT_NEAR(men[0]["com"][1].get<float>(), 13.0f, 2.0f) << men[0];
  EXPECT_NEAR(men[1]["com"][2].get<float>(), -2500.0f, 1.0f) << men[1];
}

// A start spot inside a fixed block and seven slabs built in one spot: the
// wrestler squeezed in the block breaks, slabs break, fragments are made
// inside one another and inside the block. None may be hurled: in five
// seconds every box stays within reach of a free fall, near where it began.
TEST(SimCli, BoxesBuiltIntoOneAnotherAreNotHurled) {
  SimOutput run = runSimOnArenaText("addbox(vec(30,30,30),vec(0,20,0),0,1);\n"
                                    "repeat(7){ addbox(vec(8,0.3,8),vec(0,60,0),0,0); breakability(50); };\n"
                                    "man(vec(0,0,0),vec(0,0,1),0);\n"
                                    "man(vec(0,60,-40),vec(0,0,1),0);\n",
                                    "--men 2 --ticks 600 --world");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto end = run.at("world", 600);
  ASSERT_FALSE(end.is_null());
  ASSERT_GT(end["boxes"].size(), run.at("world", 0)["boxes"].size()) << "something broke";
  for (const auto& box : end["boxes"]) {
    const auto& p = box["pos"];
    ASSERT_TRUE(p[0].is_number() && p[1].is_number() && p[2].is_number()) << box;
    float x = p[0], y = p[1], z = p[2];
    EXPECT_LT(std::sqrt(x * x + z * z), 150.0f) << box;
    EXPECT_GT(y, -10.0f - 0.0049f * 600 * 600) << box;  // a free fall of 600 steps from the floor
  }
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

// --help and --version answer and run nothing, whatever else is given; the
// usage names every option.
TEST(SimCli, HelpNamesEveryOptionAndRunsNothing) {
  CommandRun help = runSim("--ticks 100 --help --trace 1");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.find('{'), std::string::npos) << "no event";
  for (const char* option :
       {"--arena N", "--mod FILE", "--editor FILE", "--menu", "--replay FILE", "--men M", "--humans H", "--ai-stand",
        "--clock MS", "--ticks T", "--until-over", "--key TICK", "--click TICK", "--pad TICK", "--pad-axis TICK",
        "--trace EVERY", "--world", "--sounds", "--bench", "--shot TICK", "--size WxH", "--lights N", "--record FILE", "--record-dir DIR", "--rewind T:K", "--seek TICK",
        "--video FILE", "--net-host PORT", "--net-join HOST:PORT", "--net-peers N", "--net-start-alone", "--net-lag MS",
        "--net-loss PERCENT", "--help", "--version"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  CommandRun version = runSim("--version --bogus");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("grappler-sim (Tumblefolk) ", 0), 0u) << version.out;
  // Shortened options keep their meaning: "--h" is still --humans.
  EXPECT_EQ(runSim("--ticks 1 --h 1").status, 0);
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

// A click that sends the thrown box into the "You & 2 comp." sign: it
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

// --bench times each step twice: by the wall clock and by the thread's own CPU
// time. Both appear, as positive numbers, with the median no larger than the 99th percentile.
TEST(SimCli, BenchReportsWallClockAndCpuTimePerStep) {
  SimOutput run = runSimEvents("--men 4 --ticks 60 --bench");
  ASSERT_EQ(run.status, 0) << run.otherLines;
  const auto bench = run.all("bench");
  ASSERT_EQ(bench.size(), 1u);
  const auto& b = bench.front();
  EXPECT_EQ(b["ticks"], 60);
  for (const auto& [median, p99] : {std::pair{"stepMedianUs", "stepP99Us"}, {"stepMedianCpuUs", "stepP99CpuUs"}}) {
    ASSERT_TRUE(b[median].is_number()) << median << " in " << b;
    ASSERT_TRUE(b[p99].is_number()) << p99 << " in " << b;
    EXPECT_GT(b[median].get<double>(), 0) << b;
    EXPECT_GE(b[p99].get<double>(), b[median].get<double>()) << b;
  }
}

}  // namespace
