#pragma once
// The seam between the game and the machine. The game calls only these
// functions; platform/sdl implements them on SDL2, OpenGL, GTK and OpenAL,
// platform/headless implements them with no window, no GL, no sound device
// and a clock that the caller sets.
#include <cstdint>

// Monotonic milliseconds since an arbitrary start; 64-bit, never wraps.
uint64_t platformMilliseconds();

// Give up the processor until the monotonic clock reaches `milliseconds`
// (returns at once if that time has passed).
void platformSleepUntil(uint64_t milliseconds);

// The refresh rate of the display showing the main window, in Hz; 60 where
// it is not known (and headless).
int platformRefreshRate();

// Best effort: raise the process's scheduling priority.
void platformRaisePriority();

// Whether there is a display to open windows on: X (DISPLAY), Wayland
// (WAYLAND_DISPLAY), or a video driver the user names for SDL
// (SDL_VIDEODRIVER). Always true headless.
bool platformHasDisplay();

// Open the main window titled `title`: windowed at width x height, or full
// screen when `windowed` is 0. Returns false when no window can be made.
bool platformOpenMainWindow(const char* title, int width, int height, bool windowed);
void platformCloseMainWindow();

// Take every pending window event without waiting, feeding keys and clicks to
// onKeyDown, onKeyUp and onLeftClick (app/app_state.h).
void platformPumpEvents();

void platformShowCursor(bool show);

// Until the renderer lands: fill the window with an 0xAARRGGBB colour and present it.
void platformClearAndPresent(uint32_t colour);
