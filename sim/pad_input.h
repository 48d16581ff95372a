#pragma once
// Gamepads: up to four pads beside the keyboard and mouse.
//
// Pads reach the game only through the four on-calls below, made between
// ticks exactly like onKeyDown and onKeyUp, with plain integer arguments;
// the platform translates its controller events into them and nothing else.
// Replays and network peers can therefore carry pad input as they carry keys.
//
// Who drives whom: pads 0 and 1 drive the keyboard players 0 and 1 together
// with their key rows (those wrestlers keep controllerKind 0 and 1). A pad
// that drives nobody joins a waiting match with Start: it takes the first
// computer wrestler, which gets controllerKind 4 + pad. It keeps a seat in
// the rematches that follow (Start after the match) until the game goes back
// to the menu or the pad is unplugged; an unplugged pad's wrestler becomes a
// computer again.
#include <cstdint>

#include "sim/input_state.h"

// controllerKind of a wrestler that pad k drives alone.
constexpr int padControllerKind = 4;
// The aiming cross's fixed point: units per pixel. A full stick moves the
// cross about 8 pixels a tick, so it crosses a 1024-pixel window in about a second.
constexpr int32_t crossUnit = 4096;

// Stick values are SDL's integers, -32768..32767, up and left negative. A
// stick counts as pushed beyond a quarter of its travel.
constexpr int padDeadZone = 8192;

// The input calls. Out-of-range pads, buttons and axes are ignored, and so is
// anything from a pad that is not attached.
void onPadAttached(int pad);
void onPadDetached(int pad);
void onPadButton(int pad, int button, int down);
void onPadAxis(int pad, int axis, int value);

// SDL's names ("a", "start", "dpleft", "leftx", ...) to the numbers above; -1 if unknown.
int padButtonFromName(const char* name);
int padAxisFromName(const char* name);

// Once per tick before the physics step: hands unplugged pads' wrestlers back
// to the computer, seats joining pads, and on the menu and in the hidden part
// moves the aiming cross and turns A into a click at it.
void padTick();
// The command word pad `pad` gives its wrestler: the six bits of the keyboard
// rows from the left stick and d-pad (turn, walk), A (start), X (push with
// both hands) and B (push with one hand). 0 for a pad that is not attached.
int32_t padCommands(int pad);
// The slot of the wrestler pad `pad` drives, or -1.
int padWrestler(int pad);

// True while any pad is plugged in.
bool anyPadAttached();

// padCommands for a pad in state `p` (0 when it is not attached).
int32_t padCommandBits(const PadState& p);

// Everything back to no pads attached (tests run many games in one process).
void resetPadInput();
