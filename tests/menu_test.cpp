// The physical menu, played headless: clicks throw boxes at the signs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "game/menu.h"
#include "physics/box.h"
#include "render/match_texts.h"
#include "render/render_state.h"
#include "render/text.h"
#include "sim/simulation.h"

namespace {

std::vector<std::string>& recorded() {
  static std::vector<std::string> texts;
  return texts;
}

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
  for (int tag : {1, 2, 3, 4, 17, 18, 19, 20, 33, 34, 35, 36}) EXPECT_EQ(countTag(tag), 1) << tag;
  EXPECT_EQ(countTag(6), 1);  // the hidden fence panel
  world.menuPage = 1;
  buildMenu();
  for (int tag : {1, 2, 3, 4, 17, 18, 19}) EXPECT_EQ(countTag(tag), 1) << tag;  // 19: "Back"
  EXPECT_EQ(countTag(20), 0);
  EXPECT_EQ(countTag(6), 0);
}

// The signs hang below the beam from the first tick, labels the right way up
// (half a turn about the vertical from upside down in their own frame), and
// stay where they are until something hits them (the chains only stretch a
// little under the signs' weight).
TEST_F(Menu, SignsStartHangingStillTheRightWayUp) {
  for (int page : {0, 1}) {
    world.menuPage = page;
    buildMenu();
    std::vector<std::pair<int, Vec3>> start;
    for (int i = 0; i < world.boxCount; ++i) {
      const Box& b = world.boxes[i];
      if (b.tag == 0 || b.tag == 6) continue;
      EXPECT_LT(b.position.y, 40.0f) << "tag " << b.tag;
      EXPECT_FLOAT_EQ(b.orientation.m[0][0], -1.0f) << "tag " << b.tag;
      EXPECT_FLOAT_EQ(b.orientation.m[1][1], -1.0f) << "tag " << b.tag;
      EXPECT_FLOAT_EQ(b.orientation.m[2][2], 1.0f) << "tag " << b.tag;
      start.push_back({i, b.position});
    }
    ASSERT_GE(start.size(), 7u);
    ticks(120);
    for (auto& [i, p] : start) {
      const Box& b = world.boxes[i];
      EXPECT_LT(std::sqrt(lengthSquared(sub(b.position, p))), 2.0f) << "tag " << b.tag;
      EXPECT_GT(-b.orientation.m[0][0], 0.95f) << "tag " << b.tag;
    }
  }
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
  world.selectedMenuItem = 36;  // "Quit"
  ticks(128);
  EXPECT_EQ(quitRequested, 1);
}

// "How to play" opens a page of one "Back" sign beside the explanation; the
// sign and Esc each bring the main signs back.
TEST_F(Menu, HowToPlayOpensItsPageWithAWayBack) {
  matchTextSink = [](float, float, const char* text, uint32_t) { recorded().push_back(text); };
  for (bool byEscape : {false, true}) {
    SetUp();
    ticks(1);
    world.selectedMenuItem = 35;
    ticks(128);
    ASSERT_EQ(world.menuPage, 2);
    EXPECT_EQ(world.gameState, StateMenu);
    EXPECT_EQ(countTag(1), 1);
    EXPECT_EQ(countTag(2) + countTag(33) + countTag(6), 0) << "only the Back sign hangs";
    recorded().clear();
    queueMenuTexts();
    bool explained = false;
    for (const std::string& t : recorded()) explained |= t.find("feet and shins") != std::string::npos;
    EXPECT_TRUE(explained);
    if (byEscape) {
      onKeyDown(scan::Escape);
      onKeyUp(scan::Escape);
      ticks(1);
      EXPECT_EQ(quitRequested, 0);
    } else {
      world.selectedMenuItem = 1;
      ticks(128);
    }
    EXPECT_EQ(world.menuPage, 0);
    EXPECT_EQ(countTag(35), 1);
  }
  matchTextSink = ::drawText;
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
  world.arenaIndex = 3;
  world.menuPage = 1;
  buildMenu();
  world.selectedMenuItem = 19;  // "Back"
  ticks(128);
  EXPECT_EQ(world.menuPage, 0);
  EXPECT_EQ(world.arenaIndex, 3);
  EXPECT_EQ(countTag(33), 1);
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
