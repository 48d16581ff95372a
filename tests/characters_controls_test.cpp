// Keyboard wrestlers answering their keys in a running match, and the
// computer's choices.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "characters/body_plan.h"
#include "characters/computer.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "characters/routine.h"
#include "game/world_step.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "physics/step.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

class KeyboardMatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { reserveClipBuffers(); }
  // Two keyboard wrestlers in the dojo, run until the bout is on and both
  // have risen from the line (nobody presses anything: hands go down after
  // 700 steps at the line).
  void SetUp() override {
    resetAppState();
    setSimulationFloatMode();
    world.gameState = StateWaiting;
    world.arenaIndex = 0;
    world.matchStartTick = 0;
    world.menCount = 2;
    world.humanCount = 2;
    buildDojo();
    placeMen();
    linkJoints();
    while (!(world.gameState == StateFighting && man(0).action == ActionFree && man(1).action == ActionFree) &&
           world.tickCount < 3000)
      tick();
    ASSERT_EQ(world.gameState, StateFighting);
    run(60);
  }
  void TearDown() override {
    resetAppState();
    emptyCharacterWorld();
  }
  static Man& man(int i) { return world.wrestlers[i]; }
  static void tick() {
    world.tickCount += 1;
    stepWorld();
  }
  static void run(int ticks) {
    for (int i = 0; i < ticks; i++) tick();
  }
  static Vec3 facing(int i) {
    Vec3 z = row(man(i).bodies[PartPelvis]->orientation, 2);
    z.y = 0;
    return normalized(z);
  }
};

TEST_F(KeyboardMatch, WalkKeyWalksForward) {
  Vec3 start0 = man(0).centreOfMass, start1 = man(1).centreOfMass;
  Vec3 forward = facing(0);
  world.input.keyDown[scan::Up] = 1;
  run(240);
  world.input.keyDown[scan::Up] = 0;
  float walked = dot(sub(man(0).centreOfMass, start0), forward);
  EXPECT_GT(walked, 4.0f);
  EXPECT_LT(std::fabs(man(1).centreOfMass.z - start1.z), 1.0f) << "the other player pressed nothing";
  EXPECT_NE(man(0).gait, 3);
  // The second player's walk key is W.
  start1 = man(1).centreOfMass;
  forward = facing(1);
  world.input.keyDown[0x11] = 1;
  run(240);
  EXPECT_GT(dot(sub(man(1).centreOfMass, start1), forward), 4.0f);
}

TEST_F(KeyboardMatch, TurnKeysTurnOppositeWays) {
  Vec3 before = facing(0);
  world.input.keyDown[scan::Left] = 1;
  run(150);
  world.input.keyDown[scan::Left] = 0;
  run(30);
  float left = cross(before, facing(0)).y;
  before = facing(0);
  world.input.keyDown[scan::Right] = 1;
  run(150);
  world.input.keyDown[scan::Right] = 0;
  run(30);
  float right = cross(before, facing(0)).y;
  EXPECT_GT(std::fabs(left), 0.3f);
  EXPECT_GT(std::fabs(right), 0.3f);
  EXPECT_LT(left * right, 0.0f);
  EXPECT_NE(man(0).gait, 3);
}

TEST_F(KeyboardMatch, PushKeysShoveAndThrust) {
  // Both hands: a shove of 44 steps that reaches forward.
  float reach = dot(sub(man(0).bodies[PartHand0]->position, man(0).bodies[PartChest]->position), facing(0));
  world.input.keyDown[scan::Backspace] = 1;
  tick();
  world.input.keyDown[scan::Backspace] = 0;
  EXPECT_EQ(man(0).push, 1);
  run(38);
  EXPECT_EQ(man(0).push, 1);
  float reached = dot(sub(man(0).bodies[PartHand0]->position, man(0).bodies[PartChest]->position), facing(0));
  EXPECT_GT(reached, reach + 2.0f);
  run(10);
  EXPECT_EQ(man(0).push, 0);

  // Both push keys at once: the one-hand thrust wins.
  world.input.keyDown[scan::Backspace] = 1;
  world.input.keyDown[scan::Enter] = 1;
  tick();
  EXPECT_EQ(man(0).push, 2);
  world.input.keyDown[scan::Backspace] = 0;
  // Held: a single thrust first, then both arms in turn.
  run(20);
  EXPECT_LT(man(0).pushCombo, 200);
  run(3);
  EXPECT_EQ(man(0).push, 2);
  EXPECT_GT(man(0).pushCombo, 200);
  world.input.keyDown[scan::Enter] = 0;
  // The second player's keys: Shift and Ctrl.
  world.input.keyDown[scan::LeftShift] = 1;
  tick();
  EXPECT_EQ(man(1).push, 1);
  EXPECT_NE(man(0).gait, 3);
}

// `count` computer wrestlers on their dojo start spots, the match waiting.
void placeComputerMen(int count) {
  reserveClipBuffers();
  setSimulationFloatMode();
  emptyCharacterWorld();
  world.arenaIndex = 0;
  world.menCount = count;
  world.humanCount = 0;
  buildDojo();
  placeMen();
}

TEST(ComputerChoice, ChooseOpponentScoresDistanceAndSideways) {
  placeComputerMen(1);
  EXPECT_EQ(chooseOpponent(world.wrestlers[0], makeVec3(0, 0, 1), makeVec3(1, 0, 0)), nullptr);

  placeComputerMen(4);  // 0 at z = -15 facing +z; 1 at x = +15; 2 at z = +15; 3 at x = -15
  Man& m = world.wrestlers[0];
  Vec3 forward = makeVec3(0, 0, 1), side = makeVec3(1, 0, 0);
  // Straight ahead at 30 beats the two at the sides (21.2 + 4 * 15 each).
  EXPECT_EQ(chooseOpponent(m, forward, side), &world.wrestlers[2]);
  // Facing away, the one behind pays its distance twice (60), still less than
  // the sides' 21.2 + 4 * 15.
  EXPECT_EQ(chooseOpponent(m, makeVec3(0, 0, -1), side), &world.wrestlers[2]);
  // Without axes the nearest wins; of the two equally near, the lower slot.
  EXPECT_EQ(chooseOpponent(m, makeVec3(0, 0, 0), makeVec3(0, 0, 0)), &world.wrestlers[1]);
  emptyCharacterWorld();
}

TEST(ComputerChoice, OverStateWalkingFollowsTheMenuToggle) {
  placeComputerMen(2);
  Man& m = world.wrestlers[0];
  Man& o = world.wrestlers[1];
  for (Box* part : m.bodies) part->position.y -= 1.3f;  // built above the stage: let it stand on it
  world.gameState = StateOver;
  world.matchStartTick = 0;
  // "Stand": never a walk, although the walk rule fires (the opponent is ahead).
  world.aiStand = 1;
  for (int t : {1000, 1150, 1201, 1399}) {
    world.tickCount = t;
    EXPECT_EQ(computerCommands(m, o) & 4, 0) << "tick " << t;
  }
  // "Walk": the walk bit in the second half of every 400 ticks, whatever the rules say.
  world.aiStand = 0;
  o.bodies[PartPelvis]->position.z = -100;  // behind: the walk rule does not fire
  for (int t : {1000, 1150, 1201, 1399, 1400}) {
    world.tickCount = t;
    EXPECT_EQ((computerCommands(m, o) & 4) != 0, t % 400 > 200) << "tick " << t;
  }
  // Where the stage ends ahead it neither walks nor pushes, in either mode, but turns.
  o.bodies[PartPelvis]->position.z = -11;  // just ahead again, within pushing reach
  world.tickCount = 1399;
  EXPECT_NE(computerCommands(m, o) & 48, 0);
  for (int part : {PartFoot0, PartFoot1}) m.bodies[part]->position.z += 38;  // 7 short of the stage's edge
  for (int stand : {0, 1}) {
    world.aiStand = stand;
    world.tickCount = 1399;
    EXPECT_EQ(computerCommands(m, o), 1) << "stand " << stand;
  }
  world.aiStand = 0;
  // Waiting: the held start bit replaces everything else.
  world.gameState = StateWaiting;
  world.tickCount = m.aiReadyTick + 1;
  EXPECT_EQ(computerCommands(m, o), 8);
  emptyCharacterWorld();
}

}  // namespace
