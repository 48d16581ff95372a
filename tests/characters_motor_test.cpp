// The joint motor and the controller's small formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "characters/body_plan.h"
#include "characters/build_man.h"
#include "characters/dojo.h"
#include "characters/gait.h"
#include "characters/keyboard.h"
#include "characters/measure.h"
#include "characters/men.h"
#include "characters/update_man.h"
#include "game/world_step.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "physics/step.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

class Motors : public ::testing::Test {
 protected:
  void SetUp() override {
    setSimulationFloatMode();
    clearJointTable();
    clearBoxTable();
    buildMan(world.wrestlers[0], makeVec3(0, 0, 0), 0.3f, 2, nullptr);
    world.wrestlerCount = 1;
  }
  void TearDown() override { emptyCharacterWorld(); }
  Man& man() { return world.wrestlers[0]; }
  void spinAll(Vec3 w) {
    for (Box* b : man().bodies) b->angularVelocity = w;
  }
};

// In the build pose the targets match the joints and equal spins give no error.
TEST_F(Motors, TargetAtRestAppliesNoImpulse) {
  for (JointTarget& t : man().targets) t.strength = 0.1f;
  spinAll(makeVec3(0.01f, -0.02f, 0.005f));
  driveMotors();
  for (const Box* b : man().bodies) {
    EXPECT_NEAR(b->angularVelocity.x, 0.01f, 1e-6f);
    EXPECT_NEAR(b->angularVelocity.y, -0.02f, 1e-6f);
    EXPECT_NEAR(b->angularVelocity.z, 0.005f, 1e-6f);
  }
}

// Limp joints neither turn nor damp the bodies.
TEST_F(Motors, ZeroStrengthLeavesTheJointFree) {
  man().targets[JointNeck].primary = makeVec3(0, -1, 1);
  man().bodies[PartHead]->angularVelocity = makeVec3(0.3f, 0, 0);
  driveMotors();
  for (int i = 0; i < manBodyCount; i++) {
    Vec3 w = man().bodies[i]->angularVelocity;
    EXPECT_EQ(w.x, i == PartHead ? 0.3f : 0.0f);
    EXPECT_EQ(w.y, 0.0f);
    EXPECT_EQ(w.z, 0.0f);
  }
}

// The correction is limited to `strength` and shared by inverse inertia: a
// relative spin far above the strength loses exactly 0.7 * strength.
TEST_F(Motors, CorrectionIsLimitedToTheStrength) {
  man().targets[JointNeck].strength = 0.003f;
  Box& chest = *man().bodies[PartChest];
  Box& head = *man().bodies[PartHead];
  head.angularVelocity = makeVec3(0, 0.5f, 0);
  driveMotors();
  Vec3 relative = sub(chest.angularVelocity, head.angularVelocity);
  EXPECT_NEAR(relative.y, -0.5f + 0.7f * 0.003f, 1e-6f);
  // Momentum is exchanged, not made: I_A dw_A + I_B dw_B = 0.
  EXPECT_NEAR(chest.inertia * chest.angularVelocity.y + head.inertia * (head.angularVelocity.y - 0.5f), 0.0f,
              1e-3f);
}

// A relative spin that is not a number gives no impulse: the motor must not
// carry a broken body's state into the bodies it is joined to.
TEST_F(Motors, NonFiniteErrorGivesNoImpulse) {
  for (JointTarget& t : man().targets) t.strength = 0.1f;
  man().targets[JointNeck].primary = makeVec3(std::nanf(""), 0, 0);
  man().bodies[PartHand0]->angularVelocity = makeVec3(INFINITY, 0, 0);
  driveMotors();
  for (int i = 0; i < manBodyCount; i++) {
    if (i == PartHand0) continue;
    Vec3 w = man().bodies[i]->angularVelocity;
    EXPECT_NEAR(w.x, 0.0f, 1e-6f) << "part " << i;
    EXPECT_NEAR(w.y, 0.0f, 1e-6f) << "part " << i;
    EXPECT_NEAR(w.z, 0.0f, 1e-6f) << "part " << i;
  }
}

TEST(CharacterFormulas, LawOfCosines) {
  EXPECT_EQ(lawOfCosines(4.7f, 4.1f, 8.8f), 1.0f);   // stretched
  EXPECT_EQ(lawOfCosines(4.7f, 4.1f, 9.0f), 1.0f);   // out of reach
  EXPECT_EQ(lawOfCosines(1.0f, 5.0f, 2.0f), -1.0f);  // b longer than a + c
  EXPECT_NEAR(lawOfCosines(3, 4, 5), 0.0f, 1e-6f);   // right angle
  EXPECT_NEAR(lawOfCosines(1, 1, 1), -0.5f, 1e-6f);  // folded to 60 degrees inside
  // a longer than b + c: a foot pulled up closer to the hip than the knee can fold.
  EXPECT_EQ(lawOfCosines(4.7f, 4.1f, 0.3f), -1.0f);
  EXPECT_EQ(lawOfCosines(4.7f, 0.0f, 4.1f), -1.0f);  // a zero link
  // Whatever the lengths, a cosine: the knee's sine sqrt(1 - c^2) is a number.
  for (float c = 0; c < 10; c += 0.0625f) {
    for (float b : {4.1f, c}) {
      float cosine = lawOfCosines(4.7f, b, c);
      EXPECT_TRUE(cosine >= -1.0f && cosine <= 1.0f) << b << " " << c;
      EXPECT_FALSE(std::isnan(std::sqrt(1.0f - cosine * cosine))) << b << " " << c;
    }
  }
}

// Controller states that once turned a whole wrestler into NaN in one tick:
// after one step every motor target is a finite direction, the controller
// holds numbers again, and the bodies stay finite while the world runs on.
TEST(CharacterFormulas, ControllerFaultsNeverReachTheBodies) {
  struct Case {
    const char* name;
    void (*fault)(Man&);
  } cases[] = {
      {"a long step lifts the foot above the knee's reach",
       [](Man& m) {
         m.gait = GaitSwinging;
         m.stepLeg = 1;
         m.gaitTimer = 10;
         m.stepHeight = 7.8f;
         m.stepVector = makeVec3(0, 0, 0);
       }},
      {"pitch not a number", [](Man& m) { m.pitch = std::nanf(""); }},
      {"turn input infinite", [](Man& m) { m.turnInput = INFINITY; }},
      {"drift not a number", [](Man& m) { m.drift = makeVec3(std::nanf(""), 0, 0); }},
      {"foot offset not a number", [](Man& m) { m.footOffset[0].z = std::nanf(""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reserveClipBuffers();
    setSimulationFloatMode();
    emptyCharacterWorld();
    world.arenaIndex = 0;
    world.menCount = 2;
    world.humanCount = 0;
    buildDojo();
    placeMen();
    linkJoints();
    world.tickCount = 400;
    Man& m = world.wrestlers[0];
    c.fault(m);
    updateMan(m, m.opponent);
    for (int j = 0; j < manJointCount; j++) {
      const JointTarget& t = m.targets[j];
      EXPECT_TRUE(std::isfinite(t.primary.x) && std::isfinite(t.primary.y) && std::isfinite(t.primary.z) &&
                  std::isfinite(t.secondary.x) && std::isfinite(t.secondary.y) && std::isfinite(t.secondary.z))
          << "joint " << j;
    }
    EXPECT_TRUE(std::isfinite(m.pitch) && std::isfinite(m.turnInput) && std::isfinite(m.drift.x) &&
                std::isfinite(m.footOffset[0].z));
    for (int i = 0; i < 60; i++) {
      world.tickCount += 1;
      stepWorld();
    }
    EXPECT_FALSE(hasNonFinitePart(m));
  }
  emptyCharacterWorld();
}

TEST(CharacterFormulas, KeyboardRowsShareNoKey) {
  struct Case {
    int scanCode;
    int bit0, bit1;  // command bit for player 0 and 1
  } cases[] = {
      {0x4B, 1, 0}, {0x4D, 2, 0}, {0x48, 4, 0}, {0x50, 8, 0}, {0x0E, 16, 0}, {0x1C, 32, 0},
      {0x1E, 0, 1}, {0x20, 0, 2}, {0x11, 0, 4}, {0x1F, 0, 8}, {0x2A, 0, 16}, {0x1D, 0, 32},
      {0x36, 0, 0},  // right Shift does nothing
  };
  resetAppState();
  for (const Case& c : cases) {
    world.input.keyDown[c.scanCode] = 1;
    EXPECT_EQ(keyboardCommands(0), c.bit0) << std::hex << c.scanCode;
    EXPECT_EQ(keyboardCommands(1), c.bit1) << std::hex << c.scanCode;
    world.input.keyDown[c.scanCode] = 0;
  }
  for (int code : {0x4B, 0x4D, 0x48, 0x1F, 0x1D}) world.input.keyDown[code] = 1;
  EXPECT_EQ(keyboardCommands(0), 7);
  EXPECT_EQ(keyboardCommands(1), 40);
  resetAppState();
}

}  // namespace
