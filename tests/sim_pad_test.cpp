// Gamepads through the headless runner's --pad and --pad-axis, as a replay
// or a test feeds them: joining, driving, unplugging, aiming on the menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulation.h"
#include "tests/command_runner.h"

namespace {

struct TracedMan {
  float x, y, z;
  int controllerKind;
};

// The wrestlers of the tick event of `tick` in the runner's output.
std::vector<TracedMan> menAt(const std::string& out, int tick) {
  std::vector<TracedMan> men;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const nlohmann::ordered_json event = nlohmann::ordered_json::parse(line, nullptr, false);
    if (!event.is_object() || event.value("event", "") != "tick" || event.value("tick", -1) != tick) continue;
    for (const auto& man : event["men"]) {
      TracedMan m{};
      m.x = man["com"][0].is_number() ? man["com"][0].get<float>() : NAN;
      m.y = man["com"][1].is_number() ? man["com"][1].get<float>() : NAN;
      m.z = man["com"][2].is_number() ? man["com"][2].get<float>() : NAN;
      m.controllerKind = man["controllerKind"];
      men.push_back(m);
    }
    break;
  }
  return men;
}

std::vector<int> kindsAt(const std::string& out, int tick) {
  std::vector<int> kinds;
  for (const TracedMan& m : menAt(out, tick)) kinds.push_back(m.controllerKind);
  return kinds;
}

// Four computers wait; pad 0 presses Start at tick 10 and takes the first of
// them, puts its hands down with A, and (in the second run) walks with the stick.
TEST(SimPad, APadJoinsAWaitingFourComputerMatchWithStartAndItsStickWalksIt) {
  const std::string match =
      "--men 4 --ticks 800 --trace 10 --pad 10:0:start:down --pad 12:0:start:up "
      "--pad 100:0:a:down --pad 590:0:a:up";
  CommandRun still = runSim(match);
  CommandRun walking = runSim(match + " --pad-axis 620:0:lefty:-32768");
  ASSERT_EQ(still.status, 0) << still.out;
  ASSERT_EQ(walking.status, 0) << walking.out;
  EXPECT_EQ(kindsAt(still.out, 10), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(kindsAt(still.out, 20), (std::vector<int>{4, 2, 2, 2}));
  EXPECT_NE(still.out.find("\"tick\":600,\"state\":1,"), std::string::npos) << "A put its hands down";
  // Wrestler 0 starts at z = -15 facing +z: the stick walks it towards the middle.
  float before = menAt(walking.out, 620)[0].z;
  EXPECT_NEAR(menAt(still.out, 800)[0].z, before, 1.0f);
  EXPECT_GT(menAt(walking.out, 800)[0].z, before + 4.0f);
}

TEST(SimPad, PadsZeroAndOneDriveTheTwoKeyboardPlayers) {
  // Without input the players' hands come down on their own, late.
  CommandRun idle = runSim("--men 2 --humans 2 --ticks 640 --trace 10");
  CommandRun run = runSim(
      "--men 2 --humans 2 --ticks 640 --trace 10 --pad 100:0:a:down --pad 100:1:a:down "
      "--pad 470:0:a:up --pad 470:1:a:up --pad-axis 500:1:lefty:-32768");
  ASSERT_EQ(idle.status, 0) << idle.out;
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(idle.out.find("\"tick\":640,\"state\":0,"), std::string::npos);
  EXPECT_NE(run.out.find("\"tick\":500,\"state\":1,"), std::string::npos) << "both world.input.pads gave the start";
  EXPECT_EQ(kindsAt(run.out, 640), (std::vector<int>{0, 1})) << "the players keep their keyboard kinds";
  // After the start both players step back; only pad 1's stick brings player 2 in again.
  CommandRun still = runSim(
      "--men 2 --humans 2 --ticks 640 --trace 10 --pad 100:0:a:down --pad 100:1:a:down "
      "--pad 470:0:a:up --pad 470:1:a:up");
  ASSERT_EQ(still.status, 0) << still.out;
  std::vector<TracedMan> end = menAt(run.out, 640), stillEnd = menAt(still.out, 640);
  EXPECT_NEAR(end[0].z, stillEnd[0].z, 0.5f) << "player 1 had no stick";
  EXPECT_LT(end[1].z, stillEnd[1].z - 4.0f) << "player 2 walks with pad 1's stick";
}

TEST(SimPad, AnUnpluggedPadsWrestlerGoesBackToTheComputer) {
  CommandRun run = runSim(
      "--men 4 --ticks 400 --trace 100 --pad 10:2:attach --pad 50:2:start:down "
      "--pad 150:2:detach --pad 250:2:attach");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(kindsAt(run.out, 100), (std::vector<int>{6, 2, 2, 2}));
  EXPECT_EQ(kindsAt(run.out, 200), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_EQ(kindsAt(run.out, 300), (std::vector<int>{2, 2, 2, 2})) << "plugged in again, it must press Start";
}

// The stick takes the cross from the window's middle (512, 384) to (535, 328),
// where A throws a box into the "You & 2 comp." sign, as a click there does.
TEST(SimPad, OnTheMenuAPadsStickAndABreakASign) {
  CommandRun run = runSim(
      "--menu --ticks 400 --trace 100 --pad-axis 190:0:leftx:31744 --pad-axis 193:0:leftx:0 "
      "--pad-axis 190:0:lefty:-32768 --pad-axis 197:0:lefty:0 --pad 200:0:a:down");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("\"selectedMenuItem\":18"), std::string::npos) << run.out;
  EXPECT_EQ(kindsAt(run.out, 400).size(), 3u) << "its match has begun";
}

TEST(SimPad, BadPadArgumentsGiveOneLineAndStatusTwo) {
  for (const char* args :
       {"--pad 5:4:a:down", "--pad 5:0:jump:down", "--pad 5:0:a:sideways", "--pad 5:0:a",
        "--pad 5:0:leftx:100", "--pad-axis 5:0:leftx:40000", "--pad-axis 5:0:leftz:0",
        "--pad-axis 5:0:attach", "--pad-axis 5:-1:leftx:0", "--pad"}) {
    CommandRun run = runSim(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << args << ": " << run.out;
  }
}

}  // namespace
