#pragma once
// The desktop's display modes, as the settings launcher offers them and the
// renderer takes them for full-screen play.
#include <cstdint>

// One full-screen mode.
struct DisplayMode {
  int32_t width;    // pixels
  int32_t height;   // pixels
  int32_t bits;     // 32 for 8-bit red, green, blue and padding; 0 for 8-bit with alpha
  int32_t refresh;  // Hz; 0 when the display does not say
};

constexpr int maxDisplayModes = 256;  // modes kept, at most

// The modes of the main display in the display's order (largest first),
// of the one 32-bit format it offers; of consecutive modes that differ only in
// refresh rate only the first is kept. Returns the number written (at most
// `capacity`); 0 when there is no display.
int enumerateDisplayModes(DisplayMode* modes, int capacity);

// The desktop's current resolution; false when there is no display.
bool desktopResolution(int* width, int* height);

// Appends `mode` to the `count` modes kept so far unless the table is full or
// the last kept mode has the same width and height (of modes that differ only
// in refresh rate the first is kept). Returns the new count.
inline int keepDisplayMode(DisplayMode* modes, int count, int capacity, const DisplayMode& mode) {
  if (count >= capacity) return count;
  if (count > 0 && modes[count - 1].width == mode.width && modes[count - 1].height == mode.height) return count;
  modes[count] = mode;
  return count + 1;
}
