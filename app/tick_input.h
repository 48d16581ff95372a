#pragma once
// Inputs as the simulation receives them: a list of events per tick, applied
// at the tick boundary and nowhere else. The window's events wait in a queue
// until the next tick starts; replays store exactly these lists.
#include <cstdint>

enum InputKind : uint8_t {
  InputKeyDown = 1,  // code: set-1 scan code
  InputKeyUp = 2,    // code: set-1 scan code
  InputClick = 3,    // x, y: window pixel of a left click
  InputPause = 4,    // code: the new value of `paused` (keys 7 of the main loop)
  // Later kinds (gamepad buttons and axes) take the next numbers.
};

// One input. `source` says whose input it is: 0 for this machine's keyboard
// and mouse; later, pads and network peers get their own numbers.
struct InputEvent {
  uint8_t kind;
  uint8_t source;
  uint16_t code;
  int32_t x, y;
};

constexpr int maxTickInputs = 512;

// The inputs of one tick, in the order they arrived.
struct TickInput {
  InputEvent events[maxTickInputs];
  int count = 0;
  int dropped = 0;  // events that did not fit
  void add(const InputEvent& e);
};

InputEvent keyEvent(bool down, int scanCode);
InputEvent clickEvent(int x, int y);
InputEvent pauseEvent(int on);

// The platform posts its events here between ticks.
void postInput(const InputEvent& e);
// Moves the waiting events into `input` (emptying the queue).
void takePostedInputs(TickInput& input);
// Applies one tick's inputs to the keyboard, mouse and pause state, in order.
void applyTickInput(const TickInput& input);
