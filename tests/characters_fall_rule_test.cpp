// The match rule: who has fallen, the standings and the decided bouts.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/body_plan.h"
#include "characters/fall_rule.h"
#include "characters/men.h"
#include "characters/routine.h"
#include "characters/water.h"
#include "game/game_flow.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

class FallRule : public ::testing::Test {
 protected:
  // n wrestlers placed in an empty world, the fight running for 100 ticks.
  void place(int n) {
    clearJointTable();
    clearBoxTable();
    world.arenaIndex = 0;
    world.gameState = StateWaiting;
    world.menCount = n;
    world.humanCount = 0;
    placeMen();
    world.gameState = StateFighting;
    world.matchStartTick = 1000;
    world.tickCount = 1100;
    for (int i = 0; i < n; i++) world.wrestlers[i].action = ActionFree;
  }
  void touch(int wrestler, int part) { world.wrestlers[wrestler].bodies[part]->lastGroundTick = world.tickCount; }
  void evaluate(int wrestler) {
    Man& man = world.wrestlers[wrestler];
    evaluateFall(man, man.opponent ? *man.opponent : man);
  }
  void TearDown() override { emptyCharacterWorld(); }
};

TEST_F(FallRule, OnlyFeetAndShinsMayTouchTheGround) {
  for (int part = 0; part < manBodyCount; part++) {
    place(3);
    touch(1, part);
    evaluate(1);
    bool legs = part == PartFoot0 || part == PartShin0 || part == PartFoot1 || part == PartShin1;
    EXPECT_EQ(world.wrestlers[1].lost, legs ? 0 : 1) << "part " << part;
    EXPECT_EQ(world.menRemaining, legs ? 3 : 2) << "part " << part;
    EXPECT_EQ(world.placeOf[2], legs ? -1 : 1) << "part " << part;
  }
}

TEST_F(FallRule, ContactOfThePreviousTickStillCounts) {
  place(3);
  world.wrestlers[2].bodies[PartHead]->lastGroundTick = world.tickCount - 1;
  evaluate(2);
  EXPECT_EQ(world.wrestlers[2].lost, 1);
  place(3);
  world.wrestlers[2].bodies[PartHead]->lastGroundTick = world.tickCount - 2;
  evaluate(2);
  EXPECT_EQ(world.wrestlers[2].lost, 0);
}

TEST_F(FallRule, NoFallWhileWaitingOrEarlyInTheFight) {
  place(3);
  world.gameState = StateWaiting;
  touch(0, PartChest);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 0);
  EXPECT_EQ(world.wrestlers[0].action, ActionFree);

  place(3);
  world.tickCount = world.matchStartTick + 50;
  touch(0, PartChest);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 0);
  EXPECT_EQ(world.placeOf[2], -1);
  world.tickCount += 1;
  touch(0, PartChest);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 1);
}

// A fall decides the bout of the pair; standings fill from the last place up;
// the match is over when one wrestler is left, and the survivor is first.
TEST_F(FallRule, StandingsFillFromTheBottom) {
  place(3);  // opponents 0, 0, 0
  world.overTicks = 500;
  touch(2, PartHand0);
  evaluate(2);
  EXPECT_EQ(world.placeOf[2], 2);
  EXPECT_EQ(world.wrestlers[2].action, ActionDecided);
  EXPECT_EQ(world.wrestlers[0].action, ActionDecided);
  EXPECT_EQ(world.wrestlers[1].action, ActionFree);
  EXPECT_EQ(world.gameState, StateFighting);
  EXPECT_EQ(world.overTicks, 501);

  world.tickCount += 1;
  evaluate(0);
  touch(1, PartPelvis);
  evaluate(1);
  EXPECT_EQ(world.placeOf[1], 1);
  EXPECT_EQ(world.gameState, StateOver);
  EXPECT_EQ(world.overTicks, 1);
  // The survivor was evaluated before the decisive fall of this tick: it is first already.
  EXPECT_EQ(world.placeOf[0], 0);
  evaluate(2);
  evaluate(0);
  EXPECT_EQ(world.placeOf[0], 0);
  EXPECT_EQ(world.overTicks, 3);

  // A wrestler already lost keeps its place when it touches again.
  world.tickCount += 1;
  touch(2, PartHead);
  evaluate(2);
  EXPECT_EQ(world.menRemaining, 1);
  EXPECT_EQ(world.placeOf[2], 2);
}

TEST_F(FallRule, TwoFallsOnOneTickWithTwoStanding) {
  place(2);
  touch(0, PartChest);
  touch(1, PartChest);
  evaluate(0);
  EXPECT_EQ(world.gameState, StateOver);
  EXPECT_EQ(world.placeOf[1], 0);
  evaluate(1);
  EXPECT_EQ(world.placeOf[0], 1);
  EXPECT_EQ(world.menRemaining, 0);
}

TEST_F(FallRule, SingleWrestlerLosesButTheMatchGoesOn) {
  place(1);
  world.gameState = StateHiddenPart;
  touch(0, PartHead);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 1);
  EXPECT_EQ(world.gameState, StateHiddenPart);
}

// A world whose wrestler count was never set (menRemaining 0) records the
// fall without writing outside the standings (the sanitizer build sees the index).
TEST_F(FallRule, UncountedWorldWritesNoStandingOutsideTheTable) {
  place(2);
  world.menRemaining = 0;
  touch(0, PartHead);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 1);
  for (int p = 0; p < 4; p++) EXPECT_EQ(world.placeOf[p], -1);
}

// A wrestler whose body is no longer a number has fallen once the fall rule
// is armed, and is never placed first: not as the last one up, not as the
// winner of the bout it broke in afterwards.
// A wrestler off the arena and down in the water touches no ground there and
// still loses; while waiting nobody does.
TEST_F(FallRule, SinkingIntoTheWaterIsAFall) {
  place(2);
  world.wrestlers[1].bodies[PartPelvis]->position.y = waterLevel + 1.6f;
  evaluate(1);
  EXPECT_EQ(world.wrestlers[1].lost, 0) << "just above the water";
  world.wrestlers[1].bodies[PartPelvis]->position.y = waterLevel + 1.5f;
  evaluate(1);
  EXPECT_EQ(world.wrestlers[1].lost, 1);
  EXPECT_EQ(world.gameState, StateOver);
  evaluate(0);
  EXPECT_EQ(world.placeOf[0], 0);

  place(2);
  world.gameState = StateWaiting;
  world.wrestlers[0].bodies[PartPelvis]->position.y = waterLevel - 500;
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 0);
}

TEST_F(FallRule, BrokenBodyFallsAndNeverWins) {
  auto breakBody = [](int w) { world.wrestlers[w].bodies[PartChest]->velocity.y = std::nanf(""); };

  place(3);
  breakBody(1);
  evaluate(1);
  EXPECT_EQ(world.wrestlers[1].lost, 1);
  EXPECT_EQ(world.placeOf[2], 1);
  EXPECT_EQ(world.wrestlers[0].action, ActionDecided) << "its opponent's bout is decided";

  // The other one falls first, leaving only the broken one up: no winner.
  place(2);
  breakBody(1);
  touch(0, PartHead);
  evaluate(0);
  EXPECT_EQ(world.gameState, StateOver);
  EXPECT_EQ(world.placeOf[0], -1);
  evaluate(1);
  EXPECT_EQ(world.wrestlers[1].lost, 1);
  EXPECT_EQ(world.placeOf[0], -1);
  EXPECT_EQ(world.placeOf[1], 0);

  // The winner breaks after the bout: it loses first place.
  place(2);
  touch(0, PartHead);
  evaluate(0);
  evaluate(1);
  ASSERT_EQ(world.placeOf[0], 1);
  world.tickCount += 1;
  breakBody(1);
  evaluate(1);
  EXPECT_EQ(world.placeOf[0], -1);

  // While waiting nobody loses, broken or not.
  place(2);
  world.gameState = StateWaiting;
  breakBody(0);
  evaluate(0);
  EXPECT_EQ(world.wrestlers[0].lost, 0);
}

}  // namespace
