#include "app/app_state.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

uint8_t windowed;
int windowWidth;
int windowHeight;
int quitRequested;
int paused;
int64_t nextTick;
int tickRate;
int tickDivisor;
uint8_t keyDown[256];
uint8_t keyPressed[256];
int escapePressed;
int clickX;
int clickY;
uint8_t cursorShown;
int modeWidth;
int modeHeight;
int lightCount;
int shadowsOn;
int soundOn;

void resetAppState() {
  windowed = 0;
  windowWidth = 1024;
  windowHeight = 768;
  quitRequested = 0;
  paused = 0;
  nextTick = 0;
  tickRate = 120;
  tickDivisor = 1;
  std::memset(keyDown, 0, sizeof keyDown);
  std::memset(keyPressed, 0, sizeof keyPressed);
  escapePressed = 0;
  clickX = -1;
  clickY = 0;
  cursorShown = 1;
  modeWidth = 0;
  modeHeight = 0;
  lightCount = 12;
  shadowsOn = 1;
  soundOn = 0;
}

namespace {
// Static initialisation of the values above, before main runs.
struct InitialValues {
  InitialValues() { resetAppState(); }
} initialValues;
}  // namespace

void onKeyDown(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return;
  if (scanCode == scan::Escape) escapePressed = 1;
  keyDown[scanCode] = 1;
  keyPressed[scanCode] = 1;
}

void onKeyUp(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return;
  keyDown[scanCode] = 0;
}

void onLeftClick(int x, int y) {
  // The window reports 16-bit unsigned client coordinates.
  clickX = x & 0xFFFF;
  clickY = y & 0xFFFF;
}

void setCursorShown(uint8_t show) {
  if (show == cursorShown) return;
  cursorShown = show;
  platformShowCursor(show != 0);
}

void debugLog(const char* text, int value) {
  static bool started = false;
  FILE* f = std::fopen("debug.!", started ? "a" : "w");
  started = true;
  if (!f) return;
  std::fprintf(f, "%s %d\n", text, value);
  std::fclose(f);
}
