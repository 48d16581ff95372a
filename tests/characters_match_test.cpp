// Whole matches through the headless runner: standing, the opening routine,
// fighting to the end, getting up after a fall.
#include <gtest/gtest.h>

#include "tests/command_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ManTrace {
  float com[3];
  float headY;
  int gait, action;
  bool lost;
};

struct TickTrace {
  int tick, state;
  std::vector<ManTrace> men;
  int placeOf[4];
  int boxes;
};

struct SimRun {
  int status = -1;
  std::vector<TickTrace> ticks;
  nlohmann::ordered_json end;  // the end event
};

TickTrace parseTick(const nlohmann::ordered_json& event) {
  TickTrace t{};
  t.tick = event["tick"];
  t.state = event["state"];
  for (const nlohmann::ordered_json& man : event.value("men", nlohmann::ordered_json::array())) {
    ManTrace m{};
    for (int i = 0; i < 3; i++) m.com[i] = man["com"][i].is_number() ? man["com"][i].get<float>() : NAN;
    m.headY = man["headY"].is_number() ? man["headY"].get<float>() : NAN;
    m.gait = man["gait"];
    m.action = man["action"];
    m.lost = man["lost"];
    t.men.push_back(m);
  }
  for (int p = 0; p < 4; p++) t.placeOf[p] = event["placeOf"][p];
  t.boxes = event.value("boxes", 0);
  return t;
}

SimRun runSim(const std::string& args) {
  SimOutput output = runSimEvents(args);
  SimRun run;
  run.status = output.status;
  for (const nlohmann::ordered_json& event : output.all("tick")) run.ticks.push_back(parseTick(event));
  const auto ends = output.all("end");
  if (!ends.empty()) run.end = ends.back();
  return run;
}

// The routine states a wrestler passes through, without repeats.
std::vector<int> actionsOf(const SimRun& run, size_t man) {
  std::vector<int> actions;
  for (const TickTrace& t : run.ticks)
    if (man < t.men.size() && (actions.empty() || actions.back() != t.men[man].action))
      actions.push_back(t.men[man].action);
  return actions;
}

bool everDown(const SimRun& run, size_t man) {
  for (const TickTrace& t : run.ticks)
    if (man < t.men.size() && t.men[man].gait == 3) return true;
  return false;
}

TEST(CharactersMatch, LoneComputerWrestlerStandsInTheDojo) {
  SimRun run = runSim("--men 1 --humans 0 --ticks 5000 --trace 10");
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.ticks.size(), 500u);
  for (const TickTrace& t : run.ticks) {
    ASSERT_EQ(t.state, 11) << "the hidden part";
    ASSERT_EQ(t.men.size(), 1u);
    EXPECT_NE(t.men[0].gait, 3) << "down at tick " << t.tick;
    // The head stays well above the platform (top at y = 5).
    if (t.tick > 200) {
      EXPECT_GT(t.men[0].headY, 22.0f) << "tick " << t.tick;
    }
  }
}

// Two keyboard wrestlers whose players press nothing: they wait, crouch at
// the line, put their hands down after 700 steps there, start the bout and
// rise, and stand on.
TEST(CharactersMatch, KeyboardWrestlersLeftAloneOpenTheBoutAndStand) {
  SimRun run = runSim("--men 2 --humans 2 --ticks 4000 --trace 10");
  ASSERT_EQ(run.status, 0);
  for (size_t m = 0; m < 2; m++) {
    EXPECT_EQ(actionsOf(run, m), (std::vector<int>{4, 1, 2, 3, 0})) << "wrestler " << m;
    EXPECT_FALSE(everDown(run, m)) << "wrestler " << m;
  }
  EXPECT_EQ(run.ticks.back().state, 1);
  EXPECT_TRUE(run.end.contains("matchStartTick"));
  // Hands down only after 700 steps at the line.
  int firstFight = -1;
  for (const TickTrace& t : run.ticks) {
    if (t.state == 1 && firstFight < 0) firstFight = t.tick;
  }
  EXPECT_GT(firstFight, 800);
}

TEST(CharactersMatch, ComputerWrestlersOpenTheBout) {
  SimRun run = runSim("--men 2 --humans 0 --ticks 1500 --trace 5");
  ASSERT_EQ(run.status, 0);
  bool fighting = false;
  for (const TickTrace& t : run.ticks) fighting = fighting || t.state == 1;
  EXPECT_TRUE(fighting);
  for (size_t m = 0; m < 2; m++) {
    std::vector<int> actions = actionsOf(run, m);
    ASSERT_GE(actions.size(), 4u) << "wrestler " << m;
    EXPECT_EQ(std::vector<int>(actions.begin(), actions.begin() + 4), (std::vector<int>{4, 1, 2, 3}))
        << "wrestler " << m;
  }
}

// The stage of "Up on the stage" breaks under a stamping foot: it must hold
// while the wrestlers wait and crouch on it, and the bout must start there.
TEST(CharactersMatch, StageHoldsWhileTheWrestlersWait) {
  for (int men : {2, 4}) {
    SCOPED_TRACE(testing::Message() << men << " wrestlers");
    SimRun run = runSim("--arena 4 --men " + std::to_string(men) + " --humans 0 --ticks 800 --trace 10");
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.ticks.empty());
    int boxes = -1;
    bool fighting = false;
    for (const TickTrace& t : run.ticks) {
      fighting = fighting || t.state == 1;
      if (t.state != 0) continue;
      if (boxes < 0) boxes = t.boxes;
      EXPECT_EQ(t.boxes, boxes) << "a box broke while waiting, tick " << t.tick;
      for (const ManTrace& m : t.men) EXPECT_GT(m.headY, 15.0f) << "still up on the stage, tick " << t.tick;
    }
    EXPECT_TRUE(fighting);
  }
}

// Matches of three and four computer wrestlers end with complete standings.
TEST(CharactersMatch, ComputerMatchesEndWithFullStandings) {
  struct Case {
    int men;
    int clock;
  } cases[] = {{4, 0}, {4, 1234}, {4, 99999}, {3, 0}, {3, 4321}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.men << " wrestlers, clock " << c.clock);
    SimRun run = runSim("--men " + std::to_string(c.men) + " --humans 0 --clock " + std::to_string(c.clock) +
                     " --ticks 40000 --until-over --trace 20");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.end.value("state", -1), 2) << run.end;
    TickTrace last = parseTick(run.end);
    std::vector<bool> seen(c.men, false);
    for (int p = 0; p < c.men; p++) {
      int w = last.placeOf[p];
      ASSERT_TRUE(w >= 0 && w < c.men) << run.end;
      EXPECT_FALSE(seen[w]) << run.end;
      seen[w] = true;
    }
    for (int p = c.men; p < 4; p++) EXPECT_EQ(last.placeOf[p], -1);
  }
}

// Three on the seesaw: two start on one end, the plank tips at once and all
// three fall off before the bout. Each gets up and goes through its opening
// again (it must not stay free, holding its start signal with limp legs), so
// the bout begins below the plank and is decided; so too with two keyboard
// players holding their start keys from the first tick.
TEST(CharactersMatch, WrestlersFallenBeforeTheBoutOpenItAgain) {
  const char* cases[] = {"--clock 0", "--clock 77", "--humans 2 --key 1:0x50:down --key 1:0x1F:down"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    SimRun run = runSim(std::string("--arena 3 --men 3 --ticks 20000 --until-over --trace 50 ") + c);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.end.value("state", -1), 2) << run.end;
    TickTrace last = parseTick(run.end);
    for (int p = 0; p < 3; p++) EXPECT_NE(last.placeOf[p], -1) << run.end;
    for (size_t m = 0; m < 3; m++) EXPECT_TRUE(everDown(run, m)) << "wrestler " << m << " fell off the plank";
    for (const TickTrace& t : run.ticks)
      for (size_t i = 0; i < t.men.size(); i++) ASSERT_NE(t.men[i].gait, 14) << "wrestler " << i << ", tick " << t.tick;
  }
}

// After the bout the computers wander the dojo in either mode, but never off
// the end of its floor into the void below (where they would swim for ever).
// The first two clocks lost wrestlers that way before the walking and the
// outward push of a decided bout learned where the floor ends; the third one
// (wrestler 3 turning on the spot a few steps from the end, each step carrying
// it further out) before a computer near the end turned back to the middle.
TEST(CharactersMatch, ComputersStayOnTheFloorAfterTheBout) {
  struct Case {
    const char* mode;
    int clock, ticks;
  } cases[] = {{"", 4, 7000}, {"--ai-stand", 5, 10000}, {"", 24, 6600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clock " << c.clock << " " << c.mode);
    SimRun run = runSim(std::string("--men 4 --humans 0 --trace 50 ") + c.mode + " --clock " +
                        std::to_string(c.clock) + " --ticks " + std::to_string(c.ticks));
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.ticks.back().state, 2);
    for (const TickTrace& t : run.ticks)
      for (size_t i = 0; i < t.men.size(); i++) ASSERT_NE(t.men[i].gait, 14) << "wrestler " << i << ", tick " << t.tick;
  }
}

// A keyboard wrestler holding the start key in the bout goes limp and falls;
// it gets up again and stands, and the other wins.
TEST(CharactersMatch, FallenWrestlerGetsUpAndStands) {
  SimRun run = runSim("--men 2 --humans 2 --ticks 8000 --trace 10 --key 1200:0x50:down --key 1260:0x50:up");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(everDown(run, 0));
  EXPECT_FALSE(everDown(run, 1));
  const TickTrace& last = run.ticks.back();
  EXPECT_EQ(last.state, 2);
  EXPECT_EQ(last.placeOf[0], 1);
  EXPECT_EQ(last.placeOf[1], 0);
  EXPECT_TRUE(last.men[0].lost);
  // Standing again for the last 1000 ticks: head far above the mass centre.
  // (It may take a few tries, rolling over from its back first.)
  for (size_t i = run.ticks.size() - 100; i < run.ticks.size(); i++) {
    const ManTrace& m = run.ticks[i].men[0];
    EXPECT_EQ(m.gait == 0 || m.gait == 8 || m.gait == 9, true) << "tick " << run.ticks[i].tick;
    EXPECT_GT(m.headY - m.com[1], 9.0f) << "tick " << run.ticks[i].tick;
  }
}

}  // namespace
