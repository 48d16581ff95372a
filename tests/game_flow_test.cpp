// The game states and the latches of a tick.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "game/game_flow.h"
#include "game/world.h"

int editorMode = 0;

namespace {

class GameFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    editorMode = 0;
    world.menuEnteredOnce = 0;
    world.menCount = 3;
    world.humanCount = 0;
    world.arenaIndex = 0;
    setLoadedArenaText(nullptr);
    gameInit();
  }
};

TEST_F(GameFlow, StartsInTheMenuAndEscapeThere) {
  EXPECT_EQ(world.gameState, StateMenu);
  EXPECT_EQ(cursorShown, 1);
}

// Which ticks get drawn depends on the clock, so it must not change the
// simulation: Space in the over state starts the next match on an undrawn
// tick too, while the screenshot key waits for a drawn one.
TEST_F(GameFlow, SpaceActsOnUndrawnTicksAndKeySixWaitsForADrawnOne) {
  newMatch();
  world.gameState = StateOver;
  onKeyDown(scan::Space);
  onKeyDown(scan::Key6);
  lightCount = 2;
  shadowsOn = 0;
  runFrame(false);
  EXPECT_EQ(keyPressed[scan::Space], 0);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(keyPressed[scan::Key6], 1);
  EXPECT_EQ(lightCount, 2);
  runFrame(true);
  EXPECT_EQ(keyPressed[scan::Key6], 0);
  // The screenshot's own frame had 12 lights; the chosen setting is back.
  EXPECT_EQ(lightCount, 2);
  EXPECT_EQ(shadowsOn, 0);
}

TEST_F(GameFlow, SpaceOutsideTheOverStateIsClearedOnADrawnTick) {
  newMatch();
  onKeyDown(scan::Space);
  runFrame(true);
  EXPECT_EQ(keyPressed[scan::Space], 0);
  EXPECT_EQ(world.gameState, StateWaiting);
}

TEST_F(GameFlow, OneComputerWrestlerIsTheHiddenPartInEveryArena) {
  world.menCount = 1;
  for (int arena = 0; arena <= 5; ++arena) {
    world.arenaIndex = arena;
    newMatch();
    EXPECT_EQ(world.gameState, StateHiddenPart) << "arena " << arena;
    EXPECT_EQ(cursorShown, 1);
  }
  world.humanCount = 1;
  world.arenaIndex = 0;
  newMatch();
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(cursorShown, 0);
}

TEST_F(GameFlow, EscapeGoesFromAMatchToTheMenuAndFromTheMenuNowhere) {
  world.menCount = 1;
  newMatch();
  onKeyDown(scan::Escape);
  runFrame(true);
  EXPECT_EQ(world.gameState, StateMenu);
  EXPECT_EQ(escapePressed, 0);
  EXPECT_EQ(world.tickCount, 0);
}

TEST_F(GameFlow, HiddenPartDropsClicksAndCountsDownTheCooldown) {
  world.menCount = 1;
  newMatch();
  world.throwCooldown = 5;
  onLeftClick(100, 100);
  runFrame(false);
  EXPECT_EQ(clickX, -1);
  EXPECT_EQ(world.throwCooldown, 4);
}

TEST_F(GameFlow, PauseStillCountsTicks) {
  paused = 1;
  runFrame(true);
  runFrame(true);
  EXPECT_EQ(world.tickCount, 2);
}

TEST(GameFlowEditor, FirstEscapeEndsTheEditorConfiguration) {
  resetAppState();
  editorMode = 1;
  world.menuEnteredOnce = 0;
  world.gameState = StateOver;
  gameInit();
  EXPECT_EQ(quitRequested, 0);
  EXPECT_NE(world.gameState, StateMenu);
  onKeyDown(scan::Escape);
  runFrame(true);
  EXPECT_EQ(quitRequested, 1);
  editorMode = 0;
}

}  // namespace
