#pragma once
// Every benchmark starts from an empty world: the benchmarks share one
// process and one World, and a step over wrestlers, joints or boxes left by
// the benchmark before would time (or crash on) someone else's scene.
#include <cfenv>

#include "app/app_state.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/game_flow.h"
#include "physics/step_scratch.h"
#include "sim/simulation.h"
#include "physics/box_table.h"
#include "physics/joints.h"

// No box, joint or wrestler, the match at rest, the simulation's rounding mode.
inline void emptyBenchWorld() {
  std::fesetround(FE_DOWNWARD);
  world.wrestlerCount = 0;
  clearJointTable();
  clearBoxTable();
  world.lastBox = nullptr;
  world.startSpotCount = 0;
  world.gameState = StateWaiting;
  world.tickCount = 0;
  world.matchStartTick = 0;
  stepScratch.contactCount = 0;
  for (int& p : world.placeOf) p = -1;
}

// `wrestlers` computer wrestlers on their start spots in the dojo, the match
// waiting for its opening.
inline void buildBenchDojoMatch(int wrestlers) {
  emptyBenchWorld();
  world.arenaIndex = 0;
  world.menCount = wrestlers;
  world.humanCount = 0;
  buildDojo();
  placeMen();
  linkJoints();
}
