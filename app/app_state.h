#pragma once
// Process-wide application state: the settings of this run and the tick
// loop's counters. (What the players do reaches the game as tick input:
// sim/input_state.h.)
#include <cstdint>

#include "platform/debug_log.h"
#include "sim/input_state.h"

// 0: the player's configuration; 1: the arena-editing configuration.
// Defined once in each executable's own source; tests may set it.
extern int editorMode;

extern uint8_t windowed;          // main window is an ordinary window (not full screen)
extern int quitRequested;         // non-zero ends the main loop
extern int64_t nextTick;          // number of the next tick to run (64-bit: never wraps)
extern int tickRate;              // ticks per second
extern int tickDivisor;           // divides the tick clock (and the mixer's rate)

extern uint8_t cursorShown;       // last visibility given to the mouse cursor

extern int modeWidth;             // back buffer size, pixels (0 x 0 until configured)
extern int modeHeight;
extern int lightCount;            // 1, 2, 4 or 12 lights
extern int shadowsOn;             // shadows drawn
extern int soundOn;               // 0 silent, 1 sound (the stored configuration decides)

// Show or hide the system cursor; does nothing if `show` is the current state.
void setCursorShown(uint8_t show);

// Back to the initial values above, and the keyboard, mouse, pause and window
// of the tick input too (tests run many games in one process).
void resetAppState();
