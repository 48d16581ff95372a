// The game states and the latches of a tick.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <vector>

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

TEST_F(GameFlow, UndrawnTicksKeepTheSpaceAndKeySixLatches) {
  newMatch();
  world.gameState = StateOver;
  onKeyDown(scan::Space);
  onKeyDown(scan::Key6);
  lightCount = 2;
  shadowsOn = 0;
  runFrame(false);
  EXPECT_EQ(keyPressed[scan::Space], 1);
  EXPECT_EQ(keyPressed[scan::Key6], 1);
  EXPECT_EQ(world.gameState, StateOver);
  runFrame(true);
  EXPECT_EQ(keyPressed[scan::Space], 0);
  EXPECT_EQ(keyPressed[scan::Key6], 0);
  EXPECT_EQ(world.gameState, StateWaiting);  // Space in the over state starts a new match
  // A screenshot leaves 12 lights with shadows in force.
  EXPECT_EQ(lightCount, 12);
  EXPECT_EQ(shadowsOn, 1);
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

// A world is built in the simulation's arithmetic whatever rounding mode the
// caller left: the dojo of a match started before the first frame is the
// same, bit for bit, as one started during the game.
TEST_F(GameFlow, EveryWorldIsBuiltUnderTheSimulationsRounding) {
  world.menCount = 4;
  std::vector<Box> built[2];
  const int modes[] = {FE_TONEAREST, FE_DOWNWARD};
  for (int k = 0; k < 2; ++k) {
    std::fesetround(modes[k]);
    newMatch();
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    for (int i = 0; i < world.boxCount; ++i) built[k].push_back(world.boxes[i]);
  }
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(built[0].size(), built[1].size());
  for (size_t i = 0; i < built[0].size(); ++i) {
    EXPECT_EQ(std::memcmp(&built[0][i].position, &built[1][i].position, sizeof(Vec3)), 0) << "box " << i;
    EXPECT_EQ(std::memcmp(&built[0][i].orientation, &built[1][i].orientation, sizeof(Mat3)), 0) << "box " << i;
    EXPECT_EQ(std::memcmp(&built[0][i].inertia, &built[1][i].inertia, sizeof(float)), 0) << "box " << i;
  }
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
