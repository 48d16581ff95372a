// Arbitrary bytes as an arena file, built into the real world tables and
// then stepped a few ticks with wrestlers, as a match would: the compiler,
// the world commands and the simulation must never crash, hang or write
// outside a table, whatever the text builds (boxes of NaN, infinite or huge
// size included). A leading '#' (never valid arena text) selects the editor
// configuration, where man builds the wrestlers itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "characters/men.h"
#include "game/world_step.h"
#include "physics/joints.h"
#include "physics/step.h"
#include "script/arena.h"
#include "script/arena_build.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"

int editorMode = 0;

namespace {
constexpr int stepTicks = 8;  // enough for contacts, breaking and the wrestlers' routines to run
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool clipBuffersReserved = false;
  if (!clipBuffersReserved) {
    reserveClipBuffers();
    clipBuffersReserved = true;
  }
  editorMode = size > 0 && data[0] == '#';
  const char* bytes = reinterpret_cast<const char*>(data) + editorMode;
  const size_t length = size - editorMode;
  int line = 0, column = 0;
  if (checkArenaFile(bytes, length, line, column)) return 0;  // the game refuses such files
  const std::string text(bytes, length);

  setSimulationFloatMode();
  world.physicsRandom.seed(1434, 6431);
  beginArenaBuild();
  const char* error = compileArenaText(text.c_str());
  endArenaBuild(error != nullptr);
  if (error) return 0;
  if (!editorMode) {
    // A match of four computer wrestlers on the spots the text recorded.
    world.arenaIndex = -1;
    world.menCount = 4;
    world.humanCount = 0;
    placeMen();
    linkJoints();
  }
  for (int tick = 0; tick < stepTicks; ++tick) {
    world.tickCount += 1;
    stepWorld();
  }
  return 0;
}
