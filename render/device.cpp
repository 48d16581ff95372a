#include "render/device.h"

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "render/projection.h"
#include "render/render_settings.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

bool createDevice() {
  // In a window the back buffer is the window's own size.
  int w = 0, h = 0;
  if (windowed) gpuWindowSize(&w, &h);
  if (w > 0 && h > 0) {
    modeWidth = w;
    modeHeight = h;
  }
  if (modeWidth <= 0 || modeHeight <= 0) gpuDesktopSize(&modeWidth, &modeHeight);
  if (modeWidth <= 0 || modeHeight <= 0) {
    modeWidth = world.input.windowWidth;
    modeHeight = world.input.windowHeight;
  }
  aspectRatio = static_cast<float>(modeWidth) / static_cast<float>(modeHeight);
  return gpuOpen(modeWidth, modeHeight);
}

void resizeBackBuffer(int width, int height) {
  // The picking factors come out as at start-up, whatever the tick left set.
  const NearestRounding nearest;
  if (!windowed || width <= 0 || height <= 0) return;
  // The window's size itself (windowWidth, windowHeight) reaches the game as
  // an input at the next tick, since clicks aim through it.
  int w = 0, h = 0;
  gpuWindowSize(&w, &h);
  if (w <= 0 || h <= 0) {
    w = width;
    h = height;
  }
  if (w == modeWidth && h == modeHeight) return;
  if (!gpuResize(w, h)) return;
  modeWidth = w;
  modeHeight = h;
  aspectRatio = static_cast<float>(w) / static_cast<float>(h);
  setProjection();
}
