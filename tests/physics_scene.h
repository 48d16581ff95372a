#pragma once
// Small scenes for the physics tests.
#include <cfenv>

#include "game/world.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "physics/step.h"

// An empty world with the simulation's rounding mode and default constants.
inline void resetPhysicsWorld() {
  std::fesetround(FE_DOWNWARD);
  clearBoxTable();
  clearJointTable();
  reserveClipBuffers();
  world.tickCount = 0;
  world.gravity = -0.0098f;
  world.fragmentsHarden = 0;
  world.selectedMenuItem = 0;
  world.physicsRandom.seed(1434, 6431);
}

// A static ground whose top surface lies at y = -10.
inline Box* addGround() {
  Box* ground = createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f);
  makeStatic(*ground);
  return ground;
}

// Runs n physics steps, counting ticks as the game does.
inline void runSteps(int n) {
  for (int i = 0; i < n; i++) {
    world.tickCount += 1;
    physicsStep();
  }
}

inline void restoreRounding() { std::fesetround(FE_TONEAREST); }
