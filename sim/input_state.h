#pragma once
// What the tick reads from the players: the keyboard, the mouse, pause, the
// window clicks aim through, the pads and, online, the other machines' keys
// and who drives each slot. Every field changes only when a tick's input
// events are applied (app/tick_input), so it is as much a part of the
// simulation as the boxes.
#include <cstdint>

#include "sim/character_state.h"

constexpr int maxPads = 4;
constexpr int maxInputSources = 4;

// Buttons and axes in the order and under the names of SDL's game
// controller: the numbers are part of recorded input and never change.
enum PadButton {
  PadA, PadB, PadX, PadY, PadBack, PadGuide, PadStart, PadLeftStick, PadRightStick,
  PadLeftShoulder, PadRightShoulder, PadDpadUp, PadDpadDown, PadDpadLeft, PadDpadRight,
  PadMisc1, PadPaddle1, PadPaddle2, PadPaddle3, PadPaddle4, PadTouchpad, PadButtonCount
};
enum PadAxis { PadLeftX, PadLeftY, PadRightX, PadRightY, PadLeftTrigger, PadRightTrigger, PadAxisCount };

struct PadState {
  uint8_t attached;
  uint8_t buttonDown[PadButtonCount];
  int16_t axis[PadAxisCount];
  uint8_t startPressed;  // latch: Start went down since the last tick
  uint8_t aPressed;      // latch: A went down since the last tick
  uint8_t seated;        // this pad's player plays in the matches (joined with Start)
};

// A slot's controller as the match set-up chose it: `kind` is the wrestler's
// controllerKind (0 and 1 the keyboard rows, 2 the computer), `source` whose
// keyboard the rows are read from. kind -1: the slot goes the usual way.
struct SlotDriver {
  int8_t kind;
  uint8_t source;
};

struct InputState {
  // Keyboard state indexed by PC set-1 scan code (extended bit ignored).
  uint8_t keyDown[256] = {};     // 1 while held
  uint8_t keyPressed[256] = {};  // latch set on every key-down (auto-repeat too), cleared by its consumer
  int escapePressed = 0;         // set by a key-down of Esc, cleared by its consumer
  int clickX = -1;               // window pixel of the last left click; -1 = no click pending
  int clickY = 0;
  int paused = 0;                // non-zero: ticks skip the physics step
  int windowWidth = 1024;        // the window clicks aim through, pixels
  int windowHeight = 768;
  // Window pixel (px, py) maps to the view-space direction
  // ((px + pickOriginX)·pickScaleX, (py + pickOriginY)·pickScaleY, 1), up to the caller's signs.
  float pickOriginX = 0, pickOriginY = 0, pickScaleX = 0, pickScaleY = 0;

  PadState pads[maxPads] = {};
  int32_t padCrossX = -1, padCrossY = -1;  // the aiming cross in window pixels, in 1/4096 pixel; -1 = not placed yet

  SlotDriver slotDrivers[maxWrestlers] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
  // Key states of the joining machines, by source (index 0 unused).
  uint8_t peerKeyDown[maxInputSources][256] = {};
};

// Scan codes the game reads by name.
namespace scan {
constexpr int Escape = 0x01, Key6 = 0x07, Key7 = 0x08, Key8 = 0x09, Key9 = 0x0A;
constexpr int Backspace = 0x0E, Enter = 0x1C, Ctrl = 0x1D, A = 0x1E, LeftShift = 0x2A;
constexpr int RightShift = 0x36, Space = 0x39, Home = 0x47, Up = 0x48, PageUp = 0x49;
constexpr int KeypadMinus = 0x4A, Left = 0x4B, Right = 0x4D, KeypadPlus = 0x4E, Down = 0x50;
}  // namespace scan

// Tick input applied to world.input (app/tick_input.cpp calls them at the
// tick boundary), already translated to set-1 codes.
void onKeyDown(int scanCode);
void onKeyUp(int scanCode);
void onLeftClick(int x, int y);

