/*
 * Fades a new scene in as the tick count grows.
 */
#include "game/scene_brightness.h"

#include <algorithm>

#include "sim/run_settings.h"
#include "sim/simulation.h"

void updateSceneBrightness() {
  uint32_t a = editorMode ? 255u : static_cast<uint32_t>(std::min(8 * world.tickCount, 255));
  // At tick 2, a is 16: red 16, green and blue 1.
  world.sceneBrightness = ((a * a) >> 8) * 0x101u + (a << 16);
}
