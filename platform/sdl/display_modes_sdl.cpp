#include <SDL.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/display_modes.h"
#include "platform/sdl/sdl_internal.h"

namespace {

// Bits as the launcher stores them for an SDL pixel format; -1 for formats the
// game does not offer.
int bitsOfFormat(Uint32 format) {
  if (format == SDL_PIXELFORMAT_RGB888) return 32;
  if (format == SDL_PIXELFORMAT_ARGB8888) return 0;
  return -1;
}

}  // namespace

// Where an X display is named and no driver is asked for, the video must be
// X's: left to itself, SDL takes the next driver when X turns it away for a
// moment, down to one that draws nowhere, and the launcher would list no
// display modes and the game run on without a window. A few tries ride over
// such a moment; after them the failure is said by the caller. The video
// brings SDL's events with it.
bool startSdlVideo() {
  // SIGINT and SIGTERM keep their usual meaning; the close box stays ignored.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  const bool onX = std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
  if (onX) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  for (int attempt = 1;; attempt++) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    if (!onX || attempt == 5) return false;
    SDL_Delay(200);
  }
}

int enumerateDisplayModes(DisplayMode* modes, int capacity) {
  if (!startSdlVideo()) return 0;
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
  if (!startSdlVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  *width = mode.w;
  *height = mode.h;
  return true;
}
