#pragma once
// The one graphics device of the program's life.

// After the main window and its GL context exist: settles the back-buffer
// size (the desktop's when modeWidth × modeHeight is 0), the aspect ratio
// (4:3 when windowed), and opens the device. False when it cannot be made.
bool createDevice();
