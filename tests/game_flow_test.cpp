// The game states and the latches of a tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "render/match_texts.h"
#include "sim/character_state.h"
#include "sim/simulation.h"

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
  EXPECT_EQ(world.input.keyPressed[scan::Space], 0);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(world.input.keyPressed[scan::Key6], 1);
  EXPECT_EQ(lightCount, 2);
  runFrame(true);
  EXPECT_EQ(world.input.keyPressed[scan::Key6], 0);
  // The screenshot's own frame had 12 lights; the chosen setting is back.
  EXPECT_EQ(lightCount, 2);
  EXPECT_EQ(shadowsOn, 0);
}

TEST_F(GameFlow, SpaceOutsideTheOverStateIsClearedOnADrawnTick) {
  newMatch();
  onKeyDown(scan::Space);
  runFrame(true);
  EXPECT_EQ(world.input.keyPressed[scan::Space], 0);
  EXPECT_EQ(world.gameState, StateWaiting);
}

// A match whose wrestlers cannot reach the line would wait for ever: after
// half a minute of waiting Space restarts it, and the prompt says so.
TEST_F(GameFlow, AMatchWaitingTooLongRestartsWithSpace) {
  std::vector<std::string> texts;
  static std::vector<std::string>* sink;
  sink = &texts;
  void (*savedSink)(float, float, const char*, uint32_t) = matchTextSink;
  matchTextSink = [](float, float, const char* text, uint32_t) { sink->push_back(text); };
  auto prompted = [&] {
    texts.clear();
    queueMatchTexts();
    return std::find(texts.begin(), texts.end(), "Space to restart game") != texts.end();
  };
  newMatch();
  world.tickCount = 3599;  // the tick about to run is 3600: not yet
  EXPECT_FALSE(prompted());
  onKeyDown(scan::Space);
  runFrame(true);
  EXPECT_EQ(world.tickCount, 3600);
  EXPECT_FALSE(prompted());
  EXPECT_EQ(world.input.keyPressed[scan::Space], 0) << "a press too early is not kept";
  runFrame(true);
  EXPECT_TRUE(prompted());
  onKeyDown(scan::Space);
  runFrame(true);
  EXPECT_EQ(world.gameState, StateWaiting);
  EXPECT_EQ(world.tickCount, 0) << "a new match was placed";
  EXPECT_EQ(world.wrestlerCount, 3);

  // The editor's arena is restarted by editing it, never by Space.
  editorMode = 1;
  world.tickCount = 5000;
  EXPECT_FALSE(matchMayRestart());
  editorMode = 0;
  matchTextSink = savedSink;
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
  EXPECT_EQ(world.input.escapePressed, 0);
  EXPECT_EQ(world.tickCount, 0);
}

TEST_F(GameFlow, HiddenPartDropsClicksAndCountsDownTheCooldown) {
  world.menCount = 1;
  newMatch();
  world.throwCooldown = 5;
  onLeftClick(100, 100);
  runFrame(false);
  EXPECT_EQ(world.input.clickX, -1);
  EXPECT_EQ(world.throwCooldown, 4);
}

// A rematch starts from the same clocks and draws the same wrestlers as the
// first match of the same seed: nothing of the last match carries over, and
// two computers fight each other from the first tick.
TEST_F(GameFlow, RematchStartsAfreshWithTheComputersPaired) {
  struct AiDraws {
    int ready, tap, walkDelay, turnTicks, oneHanded;
    bool operator==(const AiDraws& o) const {
      return ready == o.ready && tap == o.tap && walkDelay == o.walkDelay && turnTicks == o.turnTicks &&
             oneHanded == o.oneHanded;
    }
  };
  auto draws = [](int i) {
    const Man& m = world.wrestlers[i];
    return AiDraws{m.aiReadyTick, m.aiTapTick, m.aiWalkDelay, m.aiTurnTicks, m.aiOneHanded};
  };
  for (int seed = 1; seed <= 8; seed++) {
    for (int men : {2, 4}) {
      SCOPED_TRACE(testing::Message() << men << " computers, seed " << seed);
      world.menCount = men;
      // The first match after the menu, whose slots were never used.
      enterMenu();
      world.variationRandom.seed(seed, 4000);
      newMatch();
      AiDraws first[4];
      for (int i = 0; i < men; i++) first[i] = draws(i);
      if (men == 2) {
        EXPECT_EQ(world.wrestlers[0].opponent, &world.wrestlers[1]);
        EXPECT_EQ(world.wrestlers[1].opponent, &world.wrestlers[0]);
      }
      // Decided some time into a fight: Space starts the rematch.
      world.gameState = StateOver;
      world.tickCount = 2500;
      world.matchStartTick = 900;
      world.overTicks = 700;
      world.variationRandom.seed(seed, 4000);
      onKeyDown(scan::Space);
      runFrame(true);
      ASSERT_EQ(world.gameState, StateWaiting);
      EXPECT_EQ(world.matchStartTick, 0);
      EXPECT_EQ(world.overTicks, 0);
      for (int i = 0; i < men; i++) EXPECT_TRUE(draws(i) == first[i]) << "wrestler " << i;
      if (men == 2) {
        EXPECT_EQ(world.wrestlers[0].opponent, &world.wrestlers[1]);
        EXPECT_EQ(world.wrestlers[1].opponent, &world.wrestlers[0]);
      }
    }
  }
}

TEST_F(GameFlow, PauseStillCountsTicks) {
  world.input.paused = 1;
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
