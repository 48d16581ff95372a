#pragma once
// Small scenes for the physics, character and render tests.
#include <cfenv>

#include "physics/step.h"
#include "sim/simulation.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "game/world_step.h"

// An empty world with the simulation's rounding mode and default constants.
// No wrestler either: one left by an earlier test would have its motors
// driven on boxes that no longer exist.
inline void resetPhysicsWorld() {
  std::fesetround(FE_DOWNWARD);
  world.wrestlerCount = 0;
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
    stepWorld();
  }
}

inline void restoreRounding() { std::fesetround(FE_TONEAREST); }

// What a test that built wrestlers leaves behind: no box, joint or wrestler,
// and the match at rest.
inline void emptyCharacterWorld() {
  clearJointTable();
  clearBoxTable();
  world.wrestlerCount = 0;
  world.gameState = StateWaiting;
  world.tickCount = 0;
  world.matchStartTick = 0;
}

// Camera rows looking from `eye` at `target`: right, up, forward
// (left-handed: x right, y up, z ahead).
inline Mat3 lookAt(Vec3 eye, Vec3 target) {
  Vec3 forward = normalized(sub(target, eye));
  Vec3 right = normalized(cross(makeVec3(0, 1, 0), forward));
  Mat3 m;
  setRow(m, 0, right);
  setRow(m, 1, cross(forward, right));
  setRow(m, 2, forward);
  return m;
}
