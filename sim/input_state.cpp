/*
 * Records key and click events into world.input, where the tick reads them.
 */
#include "sim/input_state.h"

#include "sim/simulation.h"

void onKeyDown(int scanCode) {
  // Codes outside 1..255 are dropped, keeping every index inside the 256-entry tables.
  if (scanCode <= 0 || scanCode > 255) return;
  if (scanCode == scan::Escape) world.input.escapePressed = 1;
  world.input.keyDown[scanCode] = 1;
  world.input.keyPressed[scanCode] = 1;
}

void onKeyUp(int scanCode) {
  if (scanCode <= 0 || scanCode > 255) return;
  world.input.keyDown[scanCode] = 0;
}

void onLeftClick(int x, int y) {
  // The window reports 16-bit unsigned client coordinates.
  world.input.clickX = x & 0xFFFF;
  world.input.clickY = y & 0xFFFF;
}
