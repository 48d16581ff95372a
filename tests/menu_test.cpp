// The physical menu, played headless: clicks throw boxes at the signs.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "game/menu.h"
#include "physics/box.h"
#include "render/render_state.h"
#include "sim/simulation.h"

namespace {

// Pixels of a 1024x768 window where signs hang once the chains have settled
// (200 ticks after the menu is built).
struct SignPixel {
  int tag, x, y;
};
constexpr SignPixel youAndTwoComputers = {18, 535, 328};
constexpr SignPixel twoPlayersAndOne = {2, 244, 325};

class Menu : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    editorMode = 0;
    world.menuPage = 0;
    world.aiStand = 0;
    world.arenaIndex = 0;
    gameInit();
  }
  void ticks(int n) {
    for (int i = 0; i < n && !quitRequested; ++i) runFrame(true);
  }
  void clickAt(const SignPixel& sign) { onLeftClick(sign.x, sign.y); }
  int countTag(int tag) {
    int n = 0;
    for (int i = 0; i < world.boxCount; ++i) n += world.boxes[i].tag == tag && !world.boxes[i].disabled;
    return n;
  }
};

TEST_F(Menu, BuildsTheRackOfSignsWithTheirTags) {
  for (int tag : {1, 2, 3, 4, 17, 18, 19, 20, 33, 34, 35}) EXPECT_EQ(countTag(tag), 1) << tag;
  EXPECT_EQ(countTag(6), 1);  // the hidden fence panel
  world.menuPage = 1;
  buildMenu();
  for (int tag : {1, 2, 3, 4, 17, 18}) EXPECT_EQ(countTag(tag), 1) << tag;
  EXPECT_EQ(countTag(19), 0);
  EXPECT_EQ(countTag(6), 0);
}

TEST_F(Menu, BreakingASignFadesOutThenStartsItsMode) {
  ticks(200);
  clickAt(youAndTwoComputers);
  ticks(40);
  ASSERT_EQ(world.selectedMenuItem, youAndTwoComputers.tag);
  EXPECT_EQ(world.gameState, StateMenu);
  EXPECT_LT(world.sceneBrightness & 0xFF, 0xFFu);  // fading
  ticks(130);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(world.menCount, 3);
  EXPECT_EQ(world.humanCount, 1);
}

TEST_F(Menu, OnlyTheFirstBrokenSignCounts) {
  ticks(200);
  clickAt(twoPlayersAndOne);
  ticks(61);
  clickAt(youAndTwoComputers);
  ticks(40);
  EXPECT_EQ(world.selectedMenuItem, twoPlayersAndOne.tag);
}

TEST_F(Menu, AClickDuringTheCooldownThrowsNothingAndIsForgotten) {
  ticks(200);
  clickAt(twoPlayersAndOne);
  ticks(1);
  int boxes = world.boxCount;
  clickAt(twoPlayersAndOne);
  ticks(1);
  EXPECT_EQ(world.input.clickX, -1);
  EXPECT_EQ(world.boxCount, boxes);
}

// Every sign of the main page, as if its box had just broken.
TEST_F(Menu, EachMainPageSignCarriesOutItsAction) {
  struct Case {
    int tag;
    int state;  // after the fade
    int men, humans;
  };
  const Case cases[] = {
      {1, StateWaiting, 2, 2},  {2, StateWaiting, 3, 2},  {3, StateWaiting, 4, 2},
      {4, StateWaiting, 4, 0},  {17, StateWaiting, 2, 1}, {18, StateWaiting, 3, 1},
      {19, StateWaiting, 4, 1}, {20, StateWaiting, 2, 0}, {6, StateHiddenPart, 1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    ticks(1);  // the menu at rest: full brightness
    world.selectedMenuItem = c.tag;
    ticks(127);
    EXPECT_EQ(world.gameState, StateMenu) << "tag " << c.tag << ": the fade takes 128 ticks";
    ticks(1);
    EXPECT_EQ(world.gameState, c.state) << "tag " << c.tag;
    EXPECT_EQ(world.menCount, c.men) << "tag " << c.tag;
    EXPECT_EQ(world.humanCount, c.humans) << "tag " << c.tag;
    EXPECT_EQ(world.wrestlerCount, c.men) << "tag " << c.tag;
  }
  SetUp();
  world.selectedMenuItem = 33;  // "Arena selection"
  ticks(128);
  EXPECT_EQ(world.menuPage, 1);
  EXPECT_EQ(world.gameState, StateMenu);
  SetUp();
  world.selectedMenuItem = 35;  // "Quit"
  ticks(128);
  EXPECT_EQ(quitRequested, 1);
}

TEST_F(Menu, ArenaPageChoosesAnArenaAndReturnsToTheMainPage) {
  const int tags[6] = {1, 2, 3, 4, 17, 18};  // "Default dojo" ... "I go downstairs"
  for (int arena = 0; arena < 6; ++arena) {
    world.menuPage = 1;
    buildMenu();
    world.selectedMenuItem = tags[arena];
    ticks(128);
    EXPECT_EQ(world.arenaIndex, arena);
    EXPECT_EQ(world.menuPage, 0);
    EXPECT_EQ(world.gameState, StateMenu);
    EXPECT_EQ(world.selectedMenuItem, 0);
  }
}

TEST_F(Menu, AiModeSignFlipsTheModeAndItsLabel) {
  Box* sign = nullptr;
  for (int i = 0; i < world.boxCount; ++i)
    if (world.boxes[i].tag == 34) sign = &world.boxes[i];
  ASSERT_NE(sign, nullptr);
  float walkLine = sign->textureOrigin.y;
  world.selectedMenuItem = 34;
  ticks(128);
  EXPECT_EQ(world.aiStand, 1);
  for (int i = 0; i < world.boxCount; ++i)
    if (world.boxes[i].tag == 34) sign = &world.boxes[i];
  EXPECT_FLOAT_EQ(sign->textureOrigin.y - walkLine, 2.953125f);  // one label line further
}

TEST_F(Menu, EscapeOnTheArenaPageGoesBackToTheMainSigns) {
  world.menuPage = 1;
  enterMenu();
  ticks(10);
  onKeyDown(scan::Escape);
  onKeyUp(scan::Escape);
  ticks(1);
  EXPECT_EQ(quitRequested, 0);
  EXPECT_EQ(world.menuPage, 0);
  EXPECT_EQ(countTag(33), 1);  // the main page's "Arena selection" hangs again
  onKeyDown(scan::Escape);
  ticks(1);
  EXPECT_EQ(quitRequested, 1);
}

TEST_F(Menu, EscapeQuitsEvenDuringTheFade) {
  world.selectedMenuItem = 1;
  ticks(10);
  onKeyDown(scan::Escape);
  ticks(1);
  EXPECT_EQ(quitRequested, 1);
  EXPECT_EQ(world.gameState, StateMenu);
}

}  // namespace
