/*
 * Defines the process-wide counters of the tick loop, and resets them together with the settings
 * and tick input held elsewhere. setCursorShown mirrors the cursor's visibility, so the platform
 * is called only on a change. debugLog appends lines to a file that the first call of each process
 * truncates.
 */
#include "app/app_state.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "sim/simulation.h"

int quitRequested = 0;
int64_t nextTick = 0;
uint64_t lastFrameMillisecond = 0;
uint64_t lastFrameEndMillisecond = 0;
int tickRate = 120;
uint8_t cursorShown = 1;

void resetAppState() {
  windowed = 0;
  world.input.windowWidth = 1024;
  world.input.windowHeight = 768;
  quitRequested = 0;
  world.input.paused = 0;
  nextTick = 0;
  lastFrameMillisecond = 0;
  lastFrameEndMillisecond = 0;
  tickRate = 120;
  tickDivisor = 1;
  std::memset(world.input.keyDown, 0, sizeof world.input.keyDown);
  std::memset(world.input.keyPressed, 0, sizeof world.input.keyPressed);
  world.input.escapePressed = 0;
  world.input.clickX = -1;
  world.input.clickY = 0;
  cursorShown = 1;
  modeWidth = 0;
  modeHeight = 0;
  lightCount = 12;
  shadowsOn = 1;
  soundOn = 0;
  musicVolume = 100;
  effectsVolume = 100;
}

void setCursorShown(uint8_t show) {
  if (show == cursorShown) return;
  cursorShown = show;
  platformShowCursor(show != 0);
}

void debugLog(const char* text, int value) {
  static bool started = false;
  // The first call opens with "w" and later calls with "a". started is set even when the open
  // fails, so a later call never truncates.
  FILE* f = std::fopen("debug.!", started ? "a" : "w");
  started = true;
  if (!f) return;
  std::fprintf(f, "%s %d\n", text, value);
  std::fclose(f);
}
