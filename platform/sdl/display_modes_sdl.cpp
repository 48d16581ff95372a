#include <SDL.h>

#include <initializer_list>

#include "platform/display_modes.h"

namespace {

// Bits as the launcher stores them for an SDL pixel format; -1 for formats the
// game does not offer.
int bitsOfFormat(Uint32 format) {
  if (format == SDL_PIXELFORMAT_RGB888) return 32;
  if (format == SDL_PIXELFORMAT_ARGB8888) return 0;
  return -1;
}

// The video subsystem is kept for the rest of the run: the main window needs it.
bool startVideo() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

int enumerateDisplayModes(DisplayMode* modes, int capacity) {
  if (!startVideo()) return 0;
  int available = SDL_GetNumDisplayModes(0);
  // The first format (padded 32-bit, then 32-bit with alpha) the display has
  // any mode in is the one offered.
  for (int wanted : {32, 0}) {
    int count = 0;
    for (int i = 0; i < available; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(0, i, &mode) != 0 || bitsOfFormat(mode.format) != wanted) continue;
      count = keepDisplayMode(modes, count, capacity, DisplayMode{mode.w, mode.h, wanted, mode.refresh_rate});
    }
    if (count > 0) return count;
  }
  return 0;
}

bool desktopResolution(int* width, int* height) {
  SDL_DisplayMode mode;
  if (!startVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}
