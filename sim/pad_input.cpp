/*
 * Keeps per-pad state in world.input and, once per tick, turns it into wrestler control and clicks
 * at an aiming cross. The onPad calls only write a PadState and the Space and Esc latches. padTick
 * then hands wrestlers of unplugged pads to the computer and seats pads that pressed Start in a
 * waiting match. On the menu and in the hidden part it clicks at the cross and moves it, then
 * clears the latches. padCommandBits reads held buttons and the left stick into the command bits.
 */
#include "sim/pad_input.h"

#include <cstring>

#include "sim/input_state.h"
#include "sim/simulation.h"


namespace {

// Indexed by PadButton, so padButtonFromName depends on this order matching the enum.
const char* const buttonNames[PadButtonCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
    "paddle3", "paddle4", "touchpad"};
const char* const axisNames[PadAxisCount] = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                             "righttrigger"};

bool validPad(int pad) { return pad >= 0 && pad < maxPads; }

bool held(const PadState& p, int button) { return p.buttonDown[button] != 0; }

// The cross's movement along one stick axis, dead zone taken out, in cross units.
int32_t crossStep(int value, bool minus, bool plus) {
  // A held d-pad direction overrides the stick with full travel; if both directions are held, plus
  // wins because it is applied second.
  if (minus) value = -32768;
  if (plus) value = 32767;
  // Full travel 32767 gives (32767-8192)*4/3 = 32766 cross units, about 8 pixels; -32768 gives
  // -32768, exactly -8 pixels; a value at the dead zone edge gives 0.
  if (value > padDeadZone) return (value - padDeadZone) * 4 / 3;
  if (value < -padDeadZone) return (value + padDeadZone) * 4 / 3;
  return 0;
}

int32_t clampCross(int32_t value, int pixels) {
  // The last pixel in cross units: a 1024-pixel window gives 1023*4096; a width of zero or less
  // pins the cross at 0.
  int32_t high = (pixels > 0 ? pixels - 1 : 0) * crossUnit;
  return value < 0 ? 0 : value > high ? high : value;
}

void moveCross() {
  // The first move after a reset places the cross in the window centre, for example (512, 384)
  // pixels in a 1024x768 window.
  if (world.input.padCrossX < 0 || world.input.padCrossY < 0) {
    world.input.padCrossX = world.input.windowWidth / 2 * crossUnit;
    world.input.padCrossY = world.input.windowHeight / 2 * crossUnit;
  }
  // Each attached pad adds its own step, so two pads pushing the same way move the cross twice as
  // far.
  for (const PadState& p : world.input.pads) {
    if (!p.attached) continue;
    world.input.padCrossX += crossStep(p.axis[PadLeftX], held(p, PadDpadLeft), held(p, PadDpadRight));
    world.input.padCrossY += crossStep(p.axis[PadLeftY], held(p, PadDpadUp), held(p, PadDpadDown));
  }
  world.input.padCrossX = clampCross(world.input.padCrossX, world.input.windowWidth);
  world.input.padCrossY = clampCross(world.input.padCrossY, world.input.windowHeight);
}

// The first computer wrestler, or -1.
int firstComputer() {
  for (int w = 0; w < world.wrestlerCount; ++w)
    if (world.wrestlers[w].controllerKind == 2) return w;
  return -1;
}

}  // namespace

void resetPadInput() {
  std::memset(world.input.pads, 0, sizeof world.input.pads);
  world.input.padCrossX = world.input.padCrossY = -1;
}

void onPadAttached(int pad) {
  if (!validPad(pad)) return;
  // Clears any old state, so a re-plugged pad starts with no held buttons, latches or seat.
  std::memset(&world.input.pads[pad], 0, sizeof world.input.pads[pad]);
  world.input.pads[pad].attached = 1;
}

void onPadDetached(int pad) {
  if (!validPad(pad)) return;
  std::memset(&world.input.pads[pad], 0, sizeof world.input.pads[pad]);
}

void onPadButton(int pad, int button, int down) {
  if (!validPad(pad) || !world.input.pads[pad].attached || button < 0 || button >= PadButtonCount) return;
  PadState& p = world.input.pads[pad];
  p.buttonDown[button] = down ? 1 : 0;
  // A release only clears the held flag; the latches are set only on a press.
  if (!down) return;
  if (button == PadA) p.aPressed = 1;
  if (button == PadStart) {
    p.startPressed = 1;
    world.input.keyPressed[scan::Space] = 1;  // Start is Space after a match
  }
  if (button == PadBack) world.input.escapePressed = 1;  // Back is Esc
}

void onPadAxis(int pad, int axis, int value) {
  if (!validPad(pad) || !world.input.pads[pad].attached || axis < 0 || axis >= PadAxisCount) return;
  // Clamped to the int16_t range before narrowing, so larger values cannot wrap around.
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  world.input.pads[pad].axis[axis] = static_cast<int16_t>(value);
}

int padButtonFromName(const char* name) {
  // A null name skips the loop and gives -1; the match is exact and case-sensitive.
  for (int i = 0; name && i < PadButtonCount; ++i)
    if (std::strcmp(name, buttonNames[i]) == 0) return i;
  return -1;
}

int padAxisFromName(const char* name) {
  for (int i = 0; name && i < PadAxisCount; ++i)
    if (std::strcmp(name, axisNames[i]) == 0) return i;
  return -1;
}

bool anyPadAttached() {
  for (const PadState& p : world.input.pads)
    if (p.attached) return true;
  return false;
}

// A pad's own kind is checked first; only then do pads 0 and 1 fall back to the keyboard player
// with the same number.
int padWrestler(int pad) {
  if (!validPad(pad) || !world.input.pads[pad].attached) return -1;
  for (int w = 0; w < world.wrestlerCount; ++w)
    if (world.wrestlers[w].controllerKind == padControllerKind + pad) return w;
  if (pad <= 1)
    for (int w = 0; w < world.wrestlerCount; ++w)
      if (world.wrestlers[w].controllerKind == pad) return w;
  return -1;
}

void padTick() {
  // An unplugged pad's wrestler goes back to the computer.
  for (int w = 0; w < world.wrestlerCount; ++w) {
    Man& man = world.wrestlers[w];
    // Kinds 0..3 give a negative pad and fail validPad, so only pad-driven wrestlers are handed
    // back.
    int pad = man.controllerKind - padControllerKind;
    if (validPad(pad) && !world.input.pads[pad].attached) man.controllerKind = 2;
  }
  int state = world.gameState;
  for (int k = 0; k < maxPads; ++k) {
    PadState& p = world.input.pads[k];
    if (state == StateMenu) p.seated = 0;  // leaving to the menu ends the session
    // Only pads that drive nobody get a seat, so pads 0 and 1 already driving their keyboard
    // players never take a computer wrestler.
    if (state == StateWaiting && p.startPressed && padWrestler(k) < 0) p.seated = 1;
    // Seated pads take a computer wrestler in every waiting match (also the
    // rematch that Start begins) until one is theirs.
    if (state == StateWaiting && p.seated && padWrestler(k) < 0) {
      // With no computer wrestler left, the pad stays seated and tries again on the next waiting
      // tick.
      int w = firstComputer();
      if (w >= 0) world.wrestlers[w].controllerKind = padControllerKind + k;
    }
    // Cleared in every state, so a Start pressed outside a waiting match is not carried into a
    // later one.
    p.startPressed = 0;
  }
  if (state == StateMenu || state == StateHiddenPart) {
    // A presses where the cross stands now, then the sticks move it.
    for (PadState& p : world.input.pads)
      if (p.aPressed) onLeftClick(world.input.padCrossX / crossUnit, world.input.padCrossY / crossUnit);
    if (anyPadAttached()) moveCross();
  }
  // Cleared after the clicks in every state, so an A pressed elsewhere does not click later on the
  // menu.
  for (PadState& p : world.input.pads) p.aPressed = 0;
}

int32_t padCommands(int pad) {
  if (!validPad(pad)) return 0;
  return padCommandBits(world.input.pads[pad]);
}

int32_t padCommandBits(const PadState& p) {
  if (!p.attached) return 0;
  // Stick y is negative when pushed up, so pushing up sets bit 4 (walk).
  int32_t x = p.axis[PadLeftX], y = p.axis[PadLeftY];
  int32_t q = 0;
  if (x < -padDeadZone || held(p, PadDpadLeft)) q |= 1;
  if (x > padDeadZone || held(p, PadDpadRight)) q |= 2;
  if (y < -padDeadZone || held(p, PadDpadUp)) q |= 4;
  if (held(p, PadA)) q |= 8;
  if (held(p, PadX)) q |= 16;
  if (held(p, PadB)) q |= 32;
  return q;
}
