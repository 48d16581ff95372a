#pragma once
// The one graphics device of the program's life.

// After the main window and its GL context exist: settles the back-buffer
// size (in a window the window's, else the chosen mode's, or the desktop's
// when that is 0 × 0), the aspect ratio (the back buffer's shape), and opens
// the device. False when it cannot be made.
bool createDevice();

// The window became width × height (window coordinates, as clicks come):
// the back buffer, projection and click picking follow it. Windowed only.
void resizeBackBuffer(int width, int height);
