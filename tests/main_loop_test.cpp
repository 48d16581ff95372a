// The tick loop against the headless seam's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "sim/simulation.h"

namespace {

std::vector<bool> frames;  // draw flag of every frame run
void recordFrame(bool draw) { frames.push_back(draw); }

// Sets the clock to exactly tick `tick` at 120 ticks per second.
void setClockToTick(int64_t tick) { setHeadlessMilliseconds(static_cast<uint64_t>(tick) * 1000 / 120 + 1); }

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

// After a stall of the whole program (no picture done for a second) a
// picture at once, and a backlog of more than a second is dropped; what a
// slow picture leaves, however long, is worked off undrawn.
TEST_F(MainLoop, ABacklogAfterAStallIsDroppedOneAfterASlowPictureWorkedOff) {
  struct Case {
    const char* what;
    uint64_t pictureBegan, pictureDone;  // milliseconds before the clock
    int behind;
    std::vector<bool> expected;
  };
  std::vector<bool> stallSecond(121, false), slowPicture(500, false);
  stallSecond.front() = true;
  slowPicture.back() = true;
  const Case cases[] = {
      {"a stall of two seconds, 121 behind", 2000, 2000, 121, stallSecond},
      {"a stall of two seconds, 122 behind", 2000, 2000, 122, {true}},
      {"a picture of four seconds, 500 behind", 4100, 20, 500, slowPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frames.clear();
    nextTick = 1000;
    setClockToTick(1000 + c.behind);
    lastFrameMillisecond = platformMilliseconds() - c.pictureBegan;
    lastFrameEndMillisecond = platformMilliseconds() - c.pictureDone;
    for (int i = 0; i < 1000 && nextTick < tickClock(); ++i) mainLoopPass(recordFrame);
    EXPECT_EQ(frames, c.expected);
    EXPECT_EQ(nextTick, 1000 + c.behind);
  }
}

// The clock of the fake machine: one millisecond per pass, and `drawCost`
// more for every picture drawn.
uint64_t fakeNow = 0;
uint64_t drawCost = 0;
void timedFrame(bool draw) {
  frames.push_back(draw);
  if (draw) fakeNow += drawCost;
  setHeadlessMilliseconds(fakeNow);
}

// Runs the loop over `seconds` of the fake clock.
void runFor(double seconds) {
  const uint64_t end = fakeNow + uint64_t(seconds * 1000);
  while (fakeNow < end) {
    fakeNow += 1;
    setHeadlessMilliseconds(fakeNow);
    mainLoopPass(timedFrame);
  }
}

// 120 ticks a second of wall time whatever a picture costs, as long as a
// tick fits its budget; pictures at most once a refresh (60 Hz headless).
TEST_F(MainLoop, TicksKeepTheClockAndPicturesAreDrawnAtMostOnceARefresh) {
  for (uint64_t cost : {0, 30, 90, 1400}) {
    SCOPED_TRACE(testing::Message() << "a picture takes " << cost << " ms");
    resetAppState();
    frames.clear();
    drawCost = cost;
    fakeNow = 100000;
    setHeadlessMilliseconds(fakeNow);
    mainLoopPass(timedFrame);  // jumps to the clock
    frames.clear();
    const int64_t start = nextTick;
    runFor(10);
    const long drawn = std::count(frames.begin(), frames.end(), true);
    // Every tick of the clock ran, but for the backlog of the last picture.
    EXPECT_EQ(int64_t(frames.size()), nextTick - start);
    EXPECT_GE(tickClock() - start, 1200);
    EXPECT_LE(tickClock() - nextTick, 2 + int64_t(cost) * 120 / 1000);
    EXPECT_LE(drawn, 10 * 62);
    EXPECT_GE(drawn, cost == 0 ? 10 * 55 : long(10 * 1000 / (cost + 30)));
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
