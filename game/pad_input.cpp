#include "game/pad_input.h"

#include <cstring>

#include "app/app_state.h"
#include "characters/body_plan.h"
#include "game/match_texts.h"
#include "sim/simulation.h"
#include "render/projection.h"


namespace {

const char* const buttonNames[PadButtonCount] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder",
    "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1", "paddle1", "paddle2",
    "paddle3", "paddle4", "touchpad"};
const char* const axisNames[PadAxisCount] = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                             "righttrigger"};

// One cross step: a full stick moves the cross about 8 pixels a tick, so it
// crosses a 1024-pixel window in about a second.
constexpr int32_t crossUnit = 4096;  // fixed-point units per pixel

// Rumble pulses, and what counts as a hard knock: a new contact whose impulse
// sum on one of the wrestler's boxes is at least half the box's mass. Feet
// land that hard with every step and hands with every push, so they never
// count; in a four-wrestler dojo match this gives a standing wrestler a few
// knocks a bout. Once fallen, the fall's pulse says it all.
constexpr int knockPulseMs = 120;
constexpr int fallPulseMs = 400;
constexpr float hardKnockPerMass = 0.5f;

bool feelsKnocks(int part) {
  return part != PartFoot0 && part != PartFoot1 && part != PartHand0 && part != PartHand1;
}

bool validPad(int pad) { return pad >= 0 && pad < maxPads; }

bool held(const PadState& p, int button) { return p.buttonDown[button] != 0; }

// The cross's movement along one stick axis, dead zone taken out, in cross units.
int32_t crossStep(int value, bool minus, bool plus) {
  if (minus) value = -32768;
  if (plus) value = 32767;
  if (value > padDeadZone) return (value - padDeadZone) * 4 / 3;
  if (value < -padDeadZone) return (value + padDeadZone) * 4 / 3;
  return 0;
}

int32_t clampCross(int32_t value, int pixels) {
  int32_t high = (pixels > 0 ? pixels - 1 : 0) * crossUnit;
  return value < 0 ? 0 : value > high ? high : value;
}

void moveCross() {
  if (world.input.padCrossX < 0 || world.input.padCrossY < 0) {
    world.input.padCrossX = world.input.windowWidth / 2 * crossUnit;
    world.input.padCrossY = world.input.windowHeight / 2 * crossUnit;
  }
  for (const PadState& p : world.input.pads) {
    if (!p.attached) continue;
    world.input.padCrossX += crossStep(p.axis[PadLeftX], held(p, PadDpadLeft), held(p, PadDpadRight));
    world.input.padCrossY += crossStep(p.axis[PadLeftY], held(p, PadDpadUp), held(p, PadDpadDown));
  }
  world.input.padCrossX = clampCross(world.input.padCrossX, world.input.windowWidth);
  world.input.padCrossY = clampCross(world.input.padCrossY, world.input.windowHeight);
}

bool anyPadAttached() {
  for (const PadState& p : world.input.pads)
    if (p.attached) return true;
  return false;
}

// The first computer wrestler, or -1.
int firstComputer() {
  for (int w = 0; w < world.wrestlerCount; ++w)
    if (world.wrestlers[w].controllerKind == 2) return w;
  return -1;
}

// What the rumble last saw of each wrestler.
struct RumbleWatch {
  int32_t tickCount;
  int32_t lost[maxWrestlers];
  float level[maxWrestlers][manBodyCount];
};
RumbleWatch watch;

}  // namespace

void resetPadInput() {
  std::memset(world.input.pads, 0, sizeof world.input.pads);
  world.input.padCrossX = world.input.padCrossY = -1;
  std::memset(&watch, 0, sizeof watch);
}

namespace {
struct InitialPadValues {
  InitialPadValues() { resetPadInput(); }
} initialPadValues;
}  // namespace

void onPadAttached(int pad) {
  if (!validPad(pad)) return;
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
  if (value < -32768) value = -32768;
  if (value > 32767) value = 32767;
  world.input.pads[pad].axis[axis] = static_cast<int16_t>(value);
}

int padButtonFromName(const char* name) {
  for (int i = 0; name && i < PadButtonCount; ++i)
    if (std::strcmp(name, buttonNames[i]) == 0) return i;
  return -1;
}

int padAxisFromName(const char* name) {
  for (int i = 0; name && i < PadAxisCount; ++i)
    if (std::strcmp(name, axisNames[i]) == 0) return i;
  return -1;
}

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
    int pad = man.controllerKind - padControllerKind;
    if (validPad(pad) && !world.input.pads[pad].attached) man.controllerKind = 2;
  }
  int state = world.gameState;
  for (int k = 0; k < maxPads; ++k) {
    PadState& p = world.input.pads[k];
    if (state == StateMenu) p.seated = 0;  // leaving to the menu ends the session
    if (state == StateWaiting && p.startPressed && padWrestler(k) < 0) p.seated = 1;
    // Seated pads take a computer wrestler in every waiting match (also the
    // rematch that Start begins) until one is theirs.
    if (state == StateWaiting && p.seated && padWrestler(k) < 0) {
      int w = firstComputer();
      if (w >= 0) world.wrestlers[w].controllerKind = padControllerKind + k;
    }
    p.startPressed = 0;
  }
  if (state == StateMenu || state == StateHiddenPart) {
    // A presses where the cross stands now, then the sticks move it.
    for (PadState& p : world.input.pads)
      if (p.aPressed) onLeftClick(world.input.padCrossX / crossUnit, world.input.padCrossY / crossUnit);
    if (anyPadAttached()) moveCross();
  }
  for (PadState& p : world.input.pads) p.aPressed = 0;
}

int32_t padCommands(int pad) {
  if (!validPad(pad)) return 0;
  return padCommandBits(world.input.pads[pad]);
}

int32_t padCommandBits(const PadState& p) {
  if (!p.attached) return 0;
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

void queuePadTexts() {
  int state = world.gameState;
  if (state == StateWaiting) {
    // One line per pad in use: the controls in its wrestler's colour, or how to join.
    static const char* const playingLines[maxPads] = {
        "Pad 1: A start  UP walk  X push  B 1 hand", "Pad 2: A start  UP walk  X push  B 1 hand",
        "Pad 3: A start  UP walk  X push  B 1 hand", "Pad 4: A start  UP walk  X push  B 1 hand"};
    static const char* const waitingLines[maxPads] = {
        "Pad 1: START to join", "Pad 2: START to join", "Pad 3: START to join", "Pad 4: START to join"};
    float y = -0.3f;
    for (int k = 0; k < maxPads; ++k) {
      if (!world.input.pads[k].attached) continue;
      int w = padWrestler(k);
      if (w >= 0) matchTextSink(-0.8f, y, playingLines[k], wrestlerColour(w));
      else matchTextSink(-0.8f, y, waitingLines[k], 0xb0ffffffu);
      y -= 0.05f;
    }
  }
  if ((state == StateMenu || state == StateHiddenPart) && anyPadAttached() && world.input.padCrossX >= 0) {
    // A cross of glyphs centred on the camera-plane point of the cross's pixel.
    const float glyphWidth = 0.025f, lineHeight = 0.038f;
    float px = float(world.input.padCrossX / crossUnit), py = float(world.input.padCrossY / crossUnit);
    float x = (px + world.input.pickOriginX) * world.input.pickScaleX, y = -(py + world.input.pickOriginY) * world.input.pickScaleY;
    const uint32_t colour = 0xe0ffff40u;
    matchTextSink(x - 1.5f * glyphWidth, y + 0.5f * lineHeight, "-+-", colour);
    matchTextSink(x - 0.5f * glyphWidth, y + 1.5f * lineHeight, "|", colour);
    matchTextSink(x - 0.5f * glyphWidth, y - 0.5f * lineHeight, "|", colour);
  }
}

void padRumbleAfterTick(int pulseMilliseconds[maxPads]) {
  for (int k = 0; k < maxPads; ++k) pulseMilliseconds[k] = 0;
  // A new world (tick counter back at the start) has nothing to compare with.
  bool fresh = world.tickCount <= watch.tickCount;
  watch.tickCount = world.tickCount;
  for (int w = 0; w < world.wrestlerCount; ++w) {
    const Man& man = world.wrestlers[w];
    int pulse = 0;
    if (!fresh && man.lost && !watch.lost[w]) pulse = fallPulseMs;
    watch.lost[w] = man.lost;
    for (int b = 0; b < manBodyCount; ++b) {
      const Box& box = *man.bodies[b];
      // The level only rises on a new impact; otherwise it decays.
      if (!fresh && !man.lost && feelsKnocks(b) && box.impactLevel > watch.level[w][b] &&
          box.impactLevel >= hardKnockPerMass * box.mass && pulse < knockPulseMs)
        pulse = knockPulseMs;
      watch.level[w][b] = box.impactLevel;
    }
    for (int k = 0; k < maxPads; ++k)
      if (padWrestler(k) == w && pulse > pulseMilliseconds[k]) pulseMilliseconds[k] = pulse;
  }
}
