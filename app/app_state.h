#pragma once
// Process-wide application and input state: the settings of this run, the
// keyboard and mouse as the game reads them, and the tick loop's counters.
#include <cstdint>

// 0: the player's configuration; 1: the arena-editing configuration.
// Defined once in each executable's own source; tests may set it.
extern int editorMode;

extern uint8_t windowed;          // main window is an ordinary window (not full screen)
extern int windowWidth;           // main window size when windowed, pixels
extern int windowHeight;
extern int quitRequested;         // non-zero ends the main loop
extern int paused;                // non-zero: ticks skip the physics step
extern int64_t nextTick;          // number of the next tick to run (64-bit: never wraps)
extern int tickRate;              // ticks per second
extern int tickDivisor;           // divides the tick clock (and the mixer's rate)

// Keyboard state indexed by PC set-1 scan code (extended bit ignored).
extern uint8_t keyDown[256];      // 1 while held
extern uint8_t keyPressed[256];   // latch set on every key-down (auto-repeat too), cleared by its consumer
extern int escapePressed;         // set by a key-down of Esc, cleared by its consumer
extern int clickX;                // window pixel of the last left click; -1 = no click pending
extern int clickY;
extern uint8_t cursorShown;       // last visibility given to the mouse cursor

extern int modeWidth;             // back buffer size, pixels (0 x 0 until configured)
extern int modeHeight;
extern int lightCount;            // 1, 2, 4 or 12 lights
extern int shadowsOn;             // shadows drawn
extern int soundOn;               // 0 silent, 1 sound (the stored configuration decides)

// Scan codes the game reads by name.
namespace scan {
constexpr int Escape = 0x01, Key6 = 0x07, Key7 = 0x08, Key8 = 0x09, Key9 = 0x0A;
constexpr int Backspace = 0x0E, Enter = 0x1C, Ctrl = 0x1D, A = 0x1E, LeftShift = 0x2A;
constexpr int RightShift = 0x36, Space = 0x39, Home = 0x47, Up = 0x48, PageUp = 0x49;
constexpr int KeypadMinus = 0x4A, Left = 0x4B, Right = 0x4D, KeypadPlus = 0x4E, Down = 0x50;
}  // namespace scan

// Input events as the platform reports them, already translated to set-1 codes.
void onKeyDown(int scanCode);
void onKeyUp(int scanCode);
void onLeftClick(int x, int y);

// Show or hide the system cursor; does nothing if `show` is the current state.
void setCursorShown(uint8_t show);

// Appends "text value\n" to "debug.!"; the first call of a process empties the file.
void debugLog(const char* text, int value);

// Back to the initial values above (tests run many games in one process).
void resetAppState();
