// The tick loop against the headless seam's clock.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "platform/headless/headless.h"
#include "sim/simulation.h"

namespace {

std::vector<bool> frames;  // draw flag of every frame run
void recordFrame(bool draw) { frames.push_back(draw); }

// Sets the clock to exactly tick `tick` at 120 ticks per second.
void setClockToTick(int64_t tick) { setHeadlessMilliseconds(static_cast<uint64_t>(tick) * 1000 / 120 + 1); }

// Runs passes until the loop has caught up with the clock.
void passUntilCaughtUp() {
  for (int i = 0; i < 100 && nextTick < tickClock(); ++i) mainLoopPass(recordFrame);
}

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    frames.clear();
  }
};

TEST_F(MainLoop, TickClockIsMillisecondsTimesRateWithoutOverflow) {
  setHeadlessMilliseconds(1000);
  EXPECT_EQ(tickClock(), 120);
  // Weeks of uptime: milliseconds x 120 needs more than 32 bits.
  setHeadlessMilliseconds(60ull * 24 * 3600 * 1000);
  EXPECT_EQ(tickClock(), 60ll * 24 * 3600 * 120);
  tickDivisor = 4;
  EXPECT_EQ(tickClock(), 60ll * 24 * 3600 * 30);
}

TEST_F(MainLoop, FirstPassJumpsToTheClockAndDraws) {
  setClockToTick(5000);
  mainLoopPass(recordFrame);
  ASSERT_EQ(frames, std::vector<bool>{true});
  EXPECT_EQ(nextTick, 5000);
}

TEST_F(MainLoop, NoTickRunsUntilTheClockPassesNextTick) {
  nextTick = 100;
  setClockToTick(100);
  mainLoopPass(recordFrame);
  EXPECT_TRUE(frames.empty());
}

TEST_F(MainLoop, BacklogOf21IsWorkedOffAnd22IsDropped) {
  struct Case {
    int behind;
    std::vector<bool> expected;
  };
  std::vector<bool> twentyOne(21, false);
  twentyOne.back() = true;
  for (const Case& c : {Case{21, twentyOne}, Case{22, {true}}, Case{100, {true}}}) {
    frames.clear();
    nextTick = 1000;
    setClockToTick(1000 + c.behind);
    passUntilCaughtUp();
    EXPECT_EQ(frames, c.expected) << "behind by " << c.behind;
    EXPECT_EQ(nextTick, 1000 + c.behind);
  }
}

TEST_F(MainLoop, KeysNineAndEightTogetherRunFourFramesEveryFourthTick) {
  world.input.keyDown[scan::Key9] = 1;
  world.input.keyDown[scan::Key8] = 1;
  nextTick = 1000;
  setClockToTick(1001);
  mainLoopPass(recordFrame);
  EXPECT_EQ(frames, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(nextTick, 1004);
  // The next three clock ticks run nothing.
  for (int t = 1002; t <= 1004; ++t) {
    setClockToTick(t);
    mainLoopPass(recordFrame);
  }
  EXPECT_EQ(frames.size(), 4u);
  setClockToTick(1005);
  mainLoopPass(recordFrame);
  EXPECT_EQ(frames.size(), 8u);
}

TEST_F(MainLoop, KeySevenTwiceBeforeATickTogglesPauseOnce) {
  onKeyDown(scan::Key7);
  onKeyUp(scan::Key7);
  onKeyDown(scan::Key7);
  nextTick = 10;
  setClockToTick(11);
  mainLoopPass(recordFrame);
  EXPECT_EQ(world.input.paused, 1);
  EXPECT_EQ(world.input.keyPressed[scan::Key7], 0);
  onKeyDown(scan::Key7);
  setClockToTick(12);
  mainLoopPass(recordFrame);
  EXPECT_EQ(world.input.paused, 0);
}

TEST_F(MainLoop, CommandLineUnderscoreSelectsTwoLightsWithoutShadows) {
  struct Case {
    const char* line;
    int lights;
    int shadows;
  };
  for (const Case& c : {Case{"_", 2, 0}, Case{"_anything", 2, 0}, Case{"x_", 12, 1},
                        Case{"", 12, 1}, Case{" _", 12, 1}}) {
    resetAppState();
    applyCommandLine(c.line);
    EXPECT_EQ(lightCount, c.lights) << '"' << c.line << '"';
    EXPECT_EQ(shadowsOn, c.shadows) << '"' << c.line << '"';
  }
}

TEST_F(MainLoop, EscapeSetsItsLatchAndKeysShareScanCodes) {
  onKeyDown(scan::Escape);
  EXPECT_EQ(world.input.escapePressed, 1);
  onKeyDown(scan::Up);
  EXPECT_EQ(world.input.keyDown[0x48], 1);
  onKeyUp(scan::Up);
  EXPECT_EQ(world.input.keyDown[0x48], 0);
  EXPECT_EQ(world.input.keyPressed[0x48], 1);  // the latch stays until consumed
  onKeyDown(0);                    // keys with no set-1 code are ignored
  onKeyDown(300);
  EXPECT_EQ(world.input.keyDown[0], 0);
}

}  // namespace
