// The leg state machine on a built wrestler: how long its stages last and
// where they put the feet.
#include <gtest/gtest.h>

#include "characters/build_man.h"
#include "characters/gait.h"
#include "characters/man_step.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

// Whatever starts a re-placing of the feet, the lift lasts its six steps and
// pushes the standing foot down by at most 5 * 0.05 before the swing.
TEST(Gait, ReplacingTheFeetLiftsForSixSteps) {
  struct Case {
    const char* name;
    int timer;      // gaitTimer before the standing step
    float footX;    // footOffset[0].x
    bool fixFeet;
  } cases[] = {
      {"calm for 90 steps", 89, 0.5f, false},
      {"feet too close", 20, 0.2f, false},
      {"asked by the routine", 40, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSimulationFloatMode();
    clearJointTable();
    clearBoxTable();
    Man& man = world.wrestlers[0];
    buildMan(man, makeVec3(0, 0, 0), 0, 2, nullptr);
    world.wrestlerCount = 1;
    world.tickCount = 100;  // too early for a balance step
    man.gaitTimer = c.timer;
    man.footOffset[0].x = c.footX;
    man.footOffset[1].x = -c.footX;
    ManStep step;
    step.fixFeet = c.fixFeet;
    runGait(man, step);
    ASSERT_EQ(man.gait, GaitLifting);
    EXPECT_EQ(man.gaitTimer, 0);
    int lifting = 0;
    float lowest = man.standHeight;
    while (man.gait == GaitLifting && lifting < 100) {
      ManStep next;
      runGait(man, next);
      lowest = std::min(lowest, man.footOffset[man.stepLeg].y);
      lifting += 1;
    }
    EXPECT_EQ(lifting, 6);
    EXPECT_EQ(man.gait, GaitSwinging);
    EXPECT_GE(lowest, man.standHeight - 0.25f - 1e-5f);
  }
  emptyCharacterWorld();
}

}  // namespace
