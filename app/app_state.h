#pragma once
// Process-wide application state: the settings of this run and the tick
// loop's counters. (What the players do reaches the game as tick input:
// sim/input_state.h.)
#include <cstdint>

#include "audio/audio_settings.h"
#include "platform/debug_log.h"
#include "render/render_settings.h"
#include "sim/input_state.h"
#include "sim/run_settings.h"

extern int quitRequested;         // non-zero ends the main loop
extern int64_t nextTick;          // number of the next tick to run (64-bit: never wraps)
extern uint64_t lastFrameMillisecond;  // platformMilliseconds() when the last picture began, 0 before any
extern uint64_t lastFrameEndMillisecond;  // and when it was done
extern int tickRate;              // ticks per second

extern uint8_t cursorShown;       // last visibility given to the mouse cursor

// Show or hide the system cursor; does nothing if `show` is the current state.
void setCursorShown(uint8_t show);

// Back to the initial values above, and the keyboard, mouse, pause and window
// of the tick input too (tests run many games in one process).
void resetAppState();
