// The bout routine's state changes and the pushes, on a built wrestler.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "characters/body_plan.h"
#include "characters/build_man.h"
#include "characters/man_step.h"
#include "characters/routine.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

// Builds wrestler 0 at the origin and wrestler 1 twenty units along z, then sets a finished bout
// (StateOver) at tick 5000; the cases below change gameState and editorMode from this start.
class Routine : public ::testing::Test {
 protected:
  void SetUp() override {
    setSimulationFloatMode();
    // The joint and box tables are emptied before either build, so the two wrestlers are the only
    // bodies and joints the routine can see.
    clearJointTable();
    clearBoxTable();
    buildMan(world.wrestlers[0], makeVec3(0, 0, 0), 0, 2, nullptr);
    buildMan(world.wrestlers[1], makeVec3(0, 0, 20), 3.14159265f, 3, nullptr);
    world.wrestlerCount = 2;
    world.gameState = StateOver;
    world.tickCount = 5000;
    step.forward = makeVec3(0, 0, 1);
  }
  void TearDown() override {
    // editorMode is reset here because GestureAndCheerReturnToTheirStates sets it to 1 and it
    // would otherwise carry into later tests.
    emptyCharacterWorld();
    editorMode = 0;
  }
  // Both references bind to the global world's slots, so the fixture changes the same wrestlers
  // that runAction reads through world.
  Man& man = world.wrestlers[0];
  Man& other = world.wrestlers[1];
  // A template copied before each runAction call, so one call's changes to its ManStep never reach
  // the next.
  ManStep step;
};

TEST_F(Routine, GestureAndCheerReturnToTheirStates) {
  struct Case {
    int action, gameState, editor;
    int endAction, endTimer;
    // Each case makes `ticks` calls: the action must hold before every call, and the last call
    // leaves endAction and endTimer; a cheer ends in ActionDecided only in StateOver with the
    // editor off, and ActionFree otherwise.
    int ticks;
  } cases[] = {
      {ActionGesturing, StateOver, 0, ActionDecided, -499, 142},
      {ActionCheering, StateOver, 0, ActionDecided, -199, 77},
      {ActionCheering, StateHiddenPart, 0, ActionFree, -199, 77},
      {ActionCheering, StateOver, 1, ActionFree, -199, 77},
      {ActionBowing, StateOver, 0, ActionFree, 142, 142},
  };
  for (const Case& c : cases) {
    world.gameState = c.gameState;
    editorMode = c.editor;
    man.action = c.action;
    man.actionTimer = 0;
    // The opponent is kept free so its state never pulls `man` into a bow.
    other.action = ActionFree;
    for (int t = 0; t < c.ticks; t++) {
      EXPECT_EQ(man.action, c.action) << "action " << c.action << " tick " << t;
      ManStep s = step;
      runAction(man, s, other);
    }
    EXPECT_EQ(man.action, c.endAction) << "action " << c.action;
    EXPECT_EQ(man.actionTimer, c.endTimer) << "action " << c.action;
    // bowPitch must be back at zero however the routine ended.
    EXPECT_EQ(man.bowPitch, 0.0f);
  }
}

// A decided bout: both bow once calm for 100 steps; after 700 steps without
// a bow, a gesture.
TEST_F(Routine, DecidedWrestlersBowOrGesture) {
  man.action = other.action = ActionDecided;
  // 101 calm steps is past the hundred, yet the opponent's timer of 50 still blocks the bow; a
  // timer of -100 does not.
  man.actionTimer = 101;
  other.actionTimer = 50;
  ManStep s = step;
  runAction(man, s, other);
  EXPECT_EQ(man.action, ActionDecided) << "the opponent is not ready yet";
  other.actionTimer = -100;  // just finished a cheer
  runAction(man, s, other);
  EXPECT_EQ(man.action, ActionBowing);
  // A bowing opponent makes the other bow at once.
  other.action = ActionDecided;
  other.actionTimer = 0;
  // Roles swapped: the opponent's own timer is 0, but `man` is already bowing, so it bows at once.
  runAction(other, s, man);
  EXPECT_EQ(other.action, ActionBowing);
  // Unsteady: the timer starts again.
  other.action = ActionDecided;
  other.actionTimer = 50;
  man.action = ActionDecided;
  man.actionTimer = 500;
  // A balance offset of 0.7 counts as unsteady, so the timer restarts from 500 and this call
  // leaves it at 1.
  man.balanceOffset = makeVec3(0.7f, 0, 0);
  runAction(man, s, other);
  EXPECT_EQ(man.action, ActionDecided);
  EXPECT_EQ(man.actionTimer, 1);
  man.balanceOffset = makeVec3(0, 0, 0);
  // 701 steps is past the 700 without a bow, and the opponent is gesturing, not decided, so the
  // wrestler starts a gesture.
  man.actionTimer = 701;
  other.action = ActionGesturing;
  runAction(man, s, other);
  EXPECT_EQ(man.action, ActionGesturing);
}

TEST_F(Routine, CheerPlaysAndStartsTheCheering) {
  man.action = ActionDecided;
  man.actionTimer = 33;
  // Starting a cheer clears the timer left by the decided state (33 here).
  cheer(man, 2);
  EXPECT_EQ(man.action, ActionCheering);
  EXPECT_EQ(man.actionTimer, 0);
}

TEST_F(Routine, WaitingStartsGettingReadyAfterACalmHundredSteps) {
  man.action = ActionWaiting;
  man.actionTimer = 0;
  // 101 calls stay in ActionWaiting, and each clears the Walk and Start commands from its step;
  // the 102nd call moves to ActionGettingReady with the timer at 1.
  for (int t = 0; t < 101; t++) {
    ManStep s = step;
    s.input = CommandWalk | CommandStart;
    runAction(man, s, other);
    EXPECT_EQ(s.input, 0) << "waiting ignores the commands";
  }
  EXPECT_EQ(man.action, ActionWaiting);
  ManStep s = step;
  runAction(man, s, other);
  EXPECT_EQ(man.action, ActionGettingReady);
  EXPECT_EQ(man.actionTimer, 1);
}

}  // namespace
