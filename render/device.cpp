#include "render/device.h"

#include "app/app_state.h"
#include "platform/gl_backend.h"
#include "render/projection.h"

bool createDevice() {
  if (modeWidth <= 0 || modeHeight <= 0) gpuDesktopSize(&modeWidth, &modeHeight);
  if (modeWidth <= 0 || modeHeight <= 0) {
    modeWidth = windowWidth;
    modeHeight = windowHeight;
  }
  aspectRatio = static_cast<float>(modeWidth) / static_cast<float>(modeHeight);
  if (windowed) aspectRatio = 1.3333f;
  return gpuOpen(modeWidth, modeHeight);
}
