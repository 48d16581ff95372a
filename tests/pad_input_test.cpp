// Gamepads as the game sees them: the command bits of a pad, who drives
// whom, joining and leaving, the menu's aiming cross and the rumble pulses.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/frame.h"
#include "characters/body_plan.h"
#include "game/game_flow.h"
#include "game/pad_rumble.h"
#include "render/match_texts.h"
#include "sim/pad_input.h"
#include "sim/simulation.h"

#include <string>
#include <vector>

namespace {

struct QueuedText {
  std::string text;
  uint32_t colour;
};
std::vector<QueuedText> queued;
void recordText(float, float, const char* text, uint32_t colour) { queued.push_back({text, colour}); }

class PadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    resetPadInput();
    resetPadRumble();
    world.menuEnteredOnce = 0;
    world.arenaIndex = 0;
    setLoadedArenaText(nullptr);
    gameInit();
  }
  void TearDown() override {
    resetPadInput();
    resetPadRumble();
  }

  void startMatch(int men, int humans) {
    world.menCount = men;
    world.humanCount = humans;
    newMatch();
  }
  void press(int pad, int button) {
    onPadButton(pad, button, 1);
    onPadButton(pad, button, 0);
  }
  int kindOf(int w) { return world.wrestlers[w].controllerKind; }
};

TEST_F(PadInput, SticksDpadAndButtonsGiveTheCommandBits) {
  struct Case {
    int axis, value, button, bits;
  } cases[] = {
      {PadLeftX, -8192, -1, 0},   // inside the dead zone
      {PadLeftX, -8193, -1, 1},   // left turns like the Left arrow
      {PadLeftX, 8193, -1, 2},    // right
      {PadLeftY, -32768, -1, 4},  // up walks
      {PadLeftY, 32767, -1, 0},   // down means nothing
      {PadRightY, -32768, -1, 0}, // the right stick means nothing
      {-1, 0, PadDpadLeft, 1}, {-1, 0, PadDpadRight, 2}, {-1, 0, PadDpadUp, 4},
      {-1, 0, PadA, 8}, {-1, 0, PadX, 16}, {-1, 0, PadB, 32}, {-1, 0, PadY, 0},
  };
  for (const Case& c : cases) {
    resetPadInput();
    resetPadRumble();
    onPadAttached(1);
    if (c.axis >= 0) onPadAxis(1, c.axis, c.value);
    if (c.button >= 0) onPadButton(1, c.button, 1);
    EXPECT_EQ(padCommands(1), c.bits) << "axis " << c.axis << " value " << c.value << " button " << c.button;
    EXPECT_EQ(padCommands(0), 0);
  }
  // Bits combine, and a released button clears its bit.
  onPadButton(1, PadX, 1);
  onPadAxis(1, PadLeftY, -20000);
  EXPECT_EQ(padCommands(1), 4 | 16 | 0);
  onPadButton(1, PadX, 0);
  EXPECT_EQ(padCommands(1), 4);
}

TEST_F(PadInput, InputFromUnpluggedOrUnknownPadsIsIgnored) {
  onPadButton(0, PadA, 1);  // never attached
  onPadAxis(2, PadLeftX, -32768);
  onPadAttached(4);
  onPadButton(-1, PadA, 1);
  for (int k = 0; k < maxPads; ++k) EXPECT_EQ(padCommands(k), 0);
  onPadAttached(0);
  onPadButton(0, PadButtonCount, 1);
  onPadAxis(0, PadAxisCount, 5);
  onPadAxis(0, PadLeftY, -100000);  // clamped, not wrapped
  EXPECT_EQ(padCommands(0), 4);
  onPadDetached(0);
  EXPECT_EQ(padCommands(0), 0);
  onPadAttached(0);  // plugged in again: nothing held
  EXPECT_EQ(padCommands(0), 0);
}

TEST_F(PadInput, PadsZeroAndOneDriveTheKeyboardPlayersAndTheOthersJoinWithStart) {
  startMatch(4, 2);
  for (int k = 0; k < maxPads; ++k) onPadAttached(k);
  EXPECT_EQ(padWrestler(0), 0);
  EXPECT_EQ(padWrestler(1), 1);
  EXPECT_EQ(padWrestler(2), -1);
  press(2, PadStart);
  press(0, PadStart);  // already plays: takes nobody
  runFrame(true);
  EXPECT_EQ(kindOf(0), 0);
  EXPECT_EQ(kindOf(1), 1);
  EXPECT_EQ(kindOf(2), padControllerKind + 2);
  EXPECT_EQ(kindOf(3), 2);
  EXPECT_EQ(padWrestler(2), 2);
  press(3, PadStart);
  runFrame(true);
  EXPECT_EQ(kindOf(3), padControllerKind + 3);
  // A fifth player finds no computer left; unplugging hands a wrestler back.
  onPadDetached(2);
  runFrame(true);
  EXPECT_EQ(kindOf(2), 2);
  onPadDetached(0);  // the keyboard keeps its player
  runFrame(true);
  EXPECT_EQ(kindOf(0), 0);
}

TEST_F(PadInput, StartJoinsOnlyAWaitingMatchAndTheSeatLastsUntilTheMenu) {
  startMatch(3, 0);
  onPadAttached(3);
  world.gameState = StateFighting;
  press(3, PadStart);
  runFrame(true);
  EXPECT_EQ(padWrestler(3), -1) << "no joining a running bout";
  world.gameState = StateWaiting;
  runFrame(true);
  EXPECT_EQ(padWrestler(3), -1) << "the Start latch is gone";
  press(3, PadStart);
  runFrame(true);
  EXPECT_EQ(padWrestler(3), 0);
  EXPECT_EQ(kindOf(0), padControllerKind + 3);
  // The rematch (Start is Space after a match) seats the pad again.
  world.gameState = StateOver;
  press(3, PadStart);
  runFrame(true);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(kindOf(0), 2) << "placed afresh";
  runFrame(true);
  EXPECT_EQ(kindOf(0), padControllerKind + 3);
  // Back is Esc: to the menu, which ends the seat.
  press(3, PadBack);
  runFrame(true);
  EXPECT_EQ(world.gameState, StateMenu);
  runFrame(true);
  startMatch(3, 0);
  runFrame(true);
  EXPECT_EQ(padWrestler(3), -1);
}

TEST_F(PadInput, EveryPadInUseHasAHelpLineInItsWrestlersColourWhileTheMatchWaits) {
  startMatch(3, 1);
  onPadAttached(0);
  onPadAttached(2);
  auto savedSink = matchTextSink;
  matchTextSink = recordText;
  queued.clear();
  queuePadTexts();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].text, "Pad 1: A start  UP walk  X push  B 1 hand");
  EXPECT_EQ(queued[0].colour, wrestlerColour(0));
  EXPECT_EQ(queued[1].text, "Pad 3: START to join");
  press(2, PadStart);
  padTick();
  queued.clear();
  queuePadTexts();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[1].text, "Pad 3: A start  UP walk  X push  B 1 hand");
  EXPECT_EQ(queued[1].colour, wrestlerColour(1));
  world.gameState = StateFighting;
  queued.clear();
  queuePadTexts();
  EXPECT_TRUE(queued.empty());
  matchTextSink = savedSink;
}

TEST_F(PadInput, TheCrossFollowsTheStickWithinTheWindowAndAClicksThere) {
  ASSERT_EQ(world.gameState, StateMenu);
  onPadAttached(2);
  padTick();
  EXPECT_EQ(world.input.padCrossX / 4096, world.input.windowWidth / 2);
  EXPECT_EQ(world.input.padCrossY / 4096, world.input.windowHeight / 2);
  onPadAxis(2, PadLeftX, 32767);
  onPadAxis(2, PadLeftY, -4000);  // dead zone: no vertical move
  padTick();
  EXPECT_EQ(world.input.padCrossX / 4096, world.input.windowWidth / 2 + 7);
  EXPECT_EQ(world.input.padCrossY / 4096, world.input.windowHeight / 2);
  for (int i = 0; i < 200; ++i) padTick();
  EXPECT_EQ(world.input.padCrossX / 4096, world.input.windowWidth - 1);
  press(2, PadA);
  EXPECT_EQ(world.input.clickX, -1) << "the click waits for the tick";
  padTick();
  EXPECT_EQ(world.input.clickX, world.input.windowWidth - 1);
  EXPECT_EQ(world.input.clickY, world.input.windowHeight / 2);
  // In a match A is the start bit, never a click.
  world.input.clickX = -1;
  startMatch(2, 0);
  press(2, PadA);
  padTick();
  EXPECT_EQ(world.input.clickX, -1);
}

TEST_F(PadInput, RumblePulsesForAHardKnockAndAFallOfThePadsWrestler) {
  startMatch(2, 0);
  onPadAttached(1);
  press(1, PadStart);
  runFrame(true);
  ASSERT_EQ(padWrestler(1), 0);
  int pulses[maxPads];
  padRumbleAfterTick(pulses);  // first look after a new world: nothing to compare
  for (int i = 0; i < 3; ++i) {
    runFrame(true);
    padRumbleAfterTick(pulses);
  }
  EXPECT_EQ(pulses[1], 0) << "standing calmly";
  padRumbleAfterTick(pulses);
  EXPECT_EQ(pulses[1], 0) << "no tick, no pulse";
  runFrame(true);
  Box& foot = *world.wrestlers[0].bodies[PartFoot0];
  foot.impactLevel = 10 * foot.mass;
  padRumbleAfterTick(pulses);
  EXPECT_EQ(pulses[1], 0) << "feet land hard with every step";
  runFrame(true);
  Box& head = *world.wrestlers[0].bodies[PartHead];
  head.impactLevel = 10 * head.mass;
  padRumbleAfterTick(pulses);
  EXPECT_GT(pulses[1], 0);
  runFrame(true);
  padRumbleAfterTick(pulses);
  EXPECT_EQ(pulses[1], 0) << "the knock fades without a new pulse";
  runFrame(true);
  world.wrestlers[0].lost = 1;
  world.wrestlers[1].lost = 1;  // a computer's fall shakes no pad
  padRumbleAfterTick(pulses);
  EXPECT_GT(pulses[1], 0);
  EXPECT_EQ(pulses[0] + pulses[2] + pulses[3], 0);
}

}  // namespace
