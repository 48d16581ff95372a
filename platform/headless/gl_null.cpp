// The render back end without a device: every call does nothing, so the
// front end's lists are built and tested without OpenGL.
#include "platform/gl_backend.h"
#include "platform/platform.h"
#include "sim/run_settings.h"

bool gpuOpen(int, int) { return false; }
// Copies the message into `error`, cut to errorSize - 1 characters and always zero-terminated;
// with errorSize 10 it writes nine characters and the terminator. Nothing is written when error is
// null or errorSize is not positive.
bool gpuOpenOffscreen(int, int, char* error, int errorSize) {
  if (error && errorSize > 0) {
    const char text[] = "no display: this build has no renderer (built without the windowed parts)";
    int i = 0;
    for (; i < errorSize - 1 && text[i]; ++i) error[i] = text[i];
    error[i] = '\0';
  }
  return false;
}
bool gpuReady() { return false; }
void gpuClose() {}
// Returns 0 as the texture handle, since no texture is ever made.
int gpuCreateTexture(const uint8_t*, int, int, bool) { return 0; }
void gpuSetTransforms(const float*, const float*) {}
void gpuBeginFrame(uint32_t) {}
void gpuBeginFrameOnWindow(uint32_t) {}
void gpuUploadScene(const SceneVertex*, const uint16_t*, int) {}
void gpuUploadShadows(const Vec3*, int) {}
void gpuDrawScene(const GpuDrawState&, int, int) {}
void gpuDrawShadows(const GpuDrawState&, int) {}
void gpuDrawVertices(const GpuDrawState&, const SceneVertex*, int) {}
// A drawn tick still counts as presented.
void gpuPresent() { platformClearAndPresent(0); }
bool gpuReadBackBuffer(uint8_t*, int) { return false; }
bool gpuReadBackStart() { return false; }
bool gpuReadBackFinish(uint8_t*, int) { return false; }
// No read-back is ever started, so none is pending.
int gpuReadBacksPending() { return 0; }
bool platformRenderTextLine(uint8_t*, int, int, const char*, int, uint32_t, uint32_t, const char*) {
  return false;
}
// Both sizes are written as 0; the pointers are dereferenced, so both must be valid.
void gpuDesktopSize(int* width, int* height) { *width = *height = 0; }
void gpuWindowSize(int* width, int* height) { *width = *height = 0; }
bool gpuResize(int, int) { return false; }
bool platformRenderTextLineScaled(uint8_t*, int, int, const char*, double, double, uint32_t, uint32_t,
                                  const char*) {
  return false;
}
void gpuDeleteTexture(int) {}
