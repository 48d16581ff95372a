#pragma once
// Inputs as the simulation receives them: a list of events per tick, applied
// at the tick boundary and nowhere else. The window's events wait in a queue
// until the next tick starts; replays store exactly these lists.
#include <cstdint>


enum InputKind : uint8_t {
  InputKeyDown = 1,  // code: set-1 scan code
  InputKeyUp = 2,    // code: set-1 scan code
  InputClick = 3,    // x, y: window pixel of a left click
  InputPause = 4,    // code: the new value of `world.input.paused` (keys 7 of the main loop)
  InputPadAttach = 5,  // code: pad plugged in
  InputPadDetach = 6,  // code: pad unplugged
  InputPadButton = 7,  // code: pad * 256 + button; x: 1 down, 0 up
  InputPadAxis = 8,    // code: pad * 256 + axis; x: -32768..32767
  InputWindow = 9,     // x, y: the window's new size in pixels (clicks aim through it)
  InputSlotDriver = 10,  // code: wrestler slot; x: controllerKind (-1 usual, 0, 1, 2); y: source whose keys drive it
  // Later kinds take the next numbers.
};

// One input. `source` says whose input it is: 0 for this machine's keyboard
// and mouse (online: the host's), 1..3 for the keyboards of the machines that
// joined an online match, in joining order.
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
InputEvent padAttachEvent(int pad, bool attached);
InputEvent padButtonEvent(int pad, int button, int down);
InputEvent padAxisEvent(int pad, int axis, int value);
InputEvent windowEvent(int width, int height);
InputEvent slotDriverEvent(int slot, int kind, int source);

// The platform posts its events here between ticks.
void postInput(const InputEvent& e);
// Moves the waiting events into `input` (emptying the queue).
void takePostedInputs(TickInput& input);
// Applies one tick's inputs to the keyboard, mouse and pause state, in order.
void applyTickInput(const TickInput& input);
