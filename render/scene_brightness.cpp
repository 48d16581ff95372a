/*
 * Brightness ramps by 8 per tick and reaches full at tick 32, or is full at once in editor mode.
 * The value a goes into the third byte and a²/256 into each of the two lower bytes; for example, a
 * = 64 gives 0x401010.
 */
#include "render/scene_brightness.h"

#include <algorithm>

#include "app/app_state.h"
#include "render/render_state.h"
#include "sim/simulation.h"

void updateSceneBrightness() {
  uint32_t a = editorMode ? 255u : static_cast<uint32_t>(std::min(8 * world.tickCount, 255));
  renderState.sceneBrightness = ((a * a) >> 8) * 0x101u + (a << 16);
}
