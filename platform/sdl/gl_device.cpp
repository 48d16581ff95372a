// The graphics device on OpenGL 3.3 core: an offscreen back buffer of the
// game's chosen size with depth and stencil, the one shader program, the
// scene, shadow and text vertex buffers, and presenting into the window.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "platform/sdl/gl_internal.h"

// The one device state shared with the draw file; gpuClose resets it to its defaults, so every GL
// name, size and read-back counter returns to zero together.
GlDevice gl;

namespace {

// Both are non-null only after gpuOpenOffscreen; shownWindow and gpuWindowSize compare the current
// window with this one to tell offscreen drawing from drawing for a real window.
SDL_Window* hiddenWindow = nullptr;
SDL_GLContext hiddenContext = nullptr;

// The next smaller mipmap level of a BGRA image of width x height, which
// become the new level's size: each pixel the rounded mean of a 2 x 2 block
// (edges repeat where a side is odd or already 1).
void halveImage(const uint8_t* source, int& width, int& height, std::vector<uint8_t>& out) {
  // Each side halves by integer division but never drops below 1: a 5 x 1 image becomes 2 x 1, and
  // a 1 x 4 image becomes 1 x 2.
  const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Row indices are clamped to the last row, so with a height of 1 both pointers name the same
    // source row and each column pair is counted twice.
    const uint8_t* row0 = source + static_cast<size_t>(std::min(2 * y, height - 1)) * width * 4;
    const uint8_t* row1 = source + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * width * 4;
    for (int x = 0; x < w; ++x) {
      const int x0 = 4 * std::min(2 * x, width - 1), x1 = 4 * std::min(2 * x + 1, width - 1);
      uint8_t* d = &out[(static_cast<size_t>(y) * w + x) * 4];
      // Adding 2 before the shift by 2 rounds the four-sample mean to nearest: samples 1, 2, 2, 2
      // give (7 + 2) >> 2 = 2, where 7 >> 2 alone would give 1.
      for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((row0[x0 + c] + row0[x1 + c] + row1[x0 + c] + row1[x1 + c] + 2) >> 2);
    }
  }
  // Written back through the references so the loop in gpuCreateTexture sees each new level's size
  // and stops when both sides reach 1.
  width = w;
  height = h;
}

// Leaves the buffer untouched when there is none or its size is not positive; snprintf cuts longer
// texts to fit and always ends them with a terminator.
void setError(char* error, int size, const char* text) {
  if (error && size > 0) std::snprintf(error, static_cast<size_t>(size), "%s", text);
}

// One vertex array for each layout: SceneVertex on `buffer`, or positions only.
GLuint makeVertexArray(GLuint buffer, bool positionsOnly) {
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  // The buffer must be bound while the pointers are set, because each attribute pointer records
  // the buffer bound to GL_ARRAY_BUFFER at that moment.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (positionsOnly) {
    // A stride of 12 is three packed floats, the same per-vertex size gpuOpen gives the shadow
    // buffer and gpuUploadShadows writes.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glEnableVertexAttribArray(0);
  } else {
    const GLsizei stride = sizeof(SceneVertex);
    // Offsets 0, 12 and 16 require SceneVertex to hold three floats of position, a four-byte
    // colour, then two floats of texture coordinate; locations 0 to 2 match the vertex shader's
    // layout qualifiers.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    // 0xAARRGGBB in memory is blue, green, red, alpha.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
  }
  // Unbinding the array keeps later buffer binds elsewhere from changing it.
  glBindVertexArray(0);
  return vao;
}

GLuint makeBuffer(GLsizeiptr bytes) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Storage is only reserved here with no data; the upload calls fill it each frame, hence the
  // stream hint.
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  return buffer;
}

bool makeBackBuffer(int width, int height) {
  // The new names go straight into gl, so gpuResize must delete the old ones first; depth and
  // stencil share one 24+8 renderbuffer, which the stencil passes of gl_draw need.
  glGenFramebuffers(1, &gl.frameBuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
  glGenRenderbuffers(1, &gl.colourBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl.colourBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, gl.colourBuffer);
  glGenRenderbuffers(1, &gl.depthStencilBuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, gl.depthStencilBuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            gl.depthStencilBuffer);
  // The status is the only result; objects made above stay in gl either way.
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The textures an empty material slot samples: a flat normal for the bump
// pass, white for the colour pass, so an unmapped material still shows lit.
void makeDefaultTextures() {
  const uint8_t flatNormal[4] = {127, 127, 255, 0};
  const uint8_t white[4] = {255, 255, 255, 255};
  // Made through the public texture call, which needs a current context; gpuOpen has already
  // checked for one before this runs.
  gl.flatNormalTexture = static_cast<GLuint>(gpuCreateTexture(flatNormal, 1, 1, false));
  gl.whiteTexture = static_cast<GLuint>(gpuCreateTexture(white, 1, 1, false));
}

}  // namespace

bool gpuOpen(int backWidth, int backHeight) {
  const NearestRounding nearest;
  // A second open on a ready device only changes the back buffer size, keeping the program,
  // buffers and textures.
  if (gl.ready) return gpuResize(backWidth, backHeight);
  if (backWidth <= 0 || backHeight <= 0) return false;
  // Needs a context already current on this thread with at least OpenGL 3.3; epoxy reports the
  // version as major times ten plus minor, so 3.3 reads 33.
  if (!SDL_GL_GetCurrentContext() || epoxy_gl_version() < 33) return false;
  gl.width = backWidth;
  gl.height = backHeight;
  if (!makeBackBuffer(backWidth, backHeight)) return false;
  if (!makeShaderProgram()) return false;
  // The scene and shadow buffers are sized once for gpuVertexCapacity vertices; the upload calls
  // clamp their counts to that, so these buffers never grow.
  gl.sceneBuffer = makeBuffer(static_cast<GLsizeiptr>(gpuVertexCapacity * sizeof(SceneVertex)));
  gl.shadowBuffer = makeBuffer(static_cast<GLsizeiptr>(gpuVertexCapacity * 12));
  // Zero bytes at first because gpuDrawVertices reallocates this buffer with each draw's vertices.
  gl.textBuffer = makeBuffer(0);
  gl.sceneArray = makeVertexArray(gl.sceneBuffer, false);
  gl.shadowArray = makeVertexArray(gl.shadowBuffer, true);
  gl.textArray = makeVertexArray(gl.textBuffer, false);
  makeDefaultTextures();
  // Rows of reads and uploads are packed with no padding between them.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Any GL error raised during setup leaves the device not ready, and then every other gpu call
  // returns early.
  gl.ready = glGetError() == GL_NO_ERROR;
  return gl.ready;
}

void requestGlContextAttributes() {
  // Depth 24 and stencil 8 match the back buffer's attachments, so a frame drawn straight on the
  // window has the same depth and stencil as one drawn offscreen.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

bool gpuOpenOffscreen(int backWidth, int backHeight, char* error, int errorSize) {
  const NearestRounding nearest;
  // Same reopen rule as gpuOpen.
  if (gl.ready) return gpuResize(backWidth, backHeight);
  // SDL counts subsystem starts, so this also succeeds when video is already running.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    setError(error, errorSize, "no display to draw on (set DISPLAY, run under xvfb-run, "
                               "or set SDL_VIDEODRIVER=offscreen)");
    return false;
  }
  requestGlContextAttributes();
  // The 64 x 64 hidden window only hosts the context; all drawing goes to the back buffer of the
  // requested size.
  hiddenWindow = SDL_CreateWindow("Tumblefolk", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  // SDL_GL_CreateContext also makes the new context current, which gpuOpen's current-context check
  // then finds.
  if (hiddenWindow) hiddenContext = SDL_GL_CreateContext(hiddenWindow);
  if (!hiddenContext) {
    setError(error, errorSize, "cannot create an OpenGL 3.3 context on this display");
    // gpuClose also destroys the window made above and resets both hidden handles, so a later
    // attempt starts from nothing.
    gpuClose();
    return false;
  }
  if (!gpuOpen(backWidth, backHeight)) {
    setError(error, errorSize, "this display's OpenGL cannot hold the renderer (needs 3.3 core)");
    gpuClose();
    return false;
  }
  return true;
}

bool gpuReady() { return gl.ready; }

bool gpuResize(int backWidth, int backHeight) {
  const NearestRounding nearest;
  if (!gl.ready || backWidth <= 0 || backHeight <= 0) return false;
  // An unchanged size returns at once, so calling this every frame does no GL work while the size
  // holds.
  if (backWidth == gl.width && backHeight == gl.height) return true;
  // Deleted before makeBackBuffer writes the new names into the same fields.
  glDeleteFramebuffers(1, &gl.frameBuffer);
  glDeleteRenderbuffers(1, &gl.colourBuffer);
  glDeleteRenderbuffers(1, &gl.depthStencilBuffer);
  gl.width = backWidth;
  gl.height = backHeight;
  return makeBackBuffer(backWidth, backHeight);
}

void gpuWindowSize(int* width, int* height) {
  *width = *height = 0;
  // Reports 0 x 0 offscreen or without a current window; otherwise the drawable size in pixels,
  // which on high-density displays can exceed the window's size in points.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (window && window != hiddenWindow) SDL_GL_GetDrawableSize(window, width, height);
}

void gpuClose() {
  const NearestRounding nearest;
  // GL objects are deleted only when the device is ready, and before the hidden context goes,
  // since deleting names needs a live context.
  if (gl.ready) {
    glDeleteFramebuffers(1, &gl.frameBuffer);
    glDeleteRenderbuffers(1, &gl.colourBuffer);
    glDeleteRenderbuffers(1, &gl.depthStencilBuffer);
    glDeleteBuffers(1, &gl.sceneBuffer);
    glDeleteBuffers(1, &gl.shadowBuffer);
    glDeleteBuffers(1, &gl.textBuffer);
    glDeleteVertexArrays(1, &gl.sceneArray);
    glDeleteVertexArrays(1, &gl.shadowArray);
    glDeleteVertexArrays(1, &gl.textArray);
    glDeleteProgram(gl.program);
    // The read-back buffers exist only after the first gpuReadBackStart, hence the test.
    if (gl.readBuffers[0] != 0) glDeleteBuffers(2, gl.readBuffers);
  }
  // Resets every field, including ready and both read-back counters, so gpuReadBacksPending gives
  // 0 afterward.
  gl = GlDevice{};
  if (hiddenContext) SDL_GL_DeleteContext(hiddenContext);
  if (hiddenWindow) SDL_DestroyWindow(hiddenWindow);
  hiddenContext = nullptr;
  hiddenWindow = nullptr;
}

int gpuCreateTexture(const uint8_t* pixels, int width, int height, bool mipmaps) {
  const NearestRounding nearest;
  // Returns 0 on failure; the draw code takes 0 as an empty slot and samples a default texture
  // instead.
  if (!SDL_GL_GetCurrentContext() || !pixels || width <= 0 || height <= 0) return 0;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The source bytes are read in BGRA order and stored as RGBA8.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    // Made here rather than by glGenerateMipmap, which on a software
    // rasteriser compiles a blit shader first and costs a tenth of a second
    // of start-up.
    std::vector<uint8_t> level[2];
    const uint8_t* source = pixels;
    int w = width, h = height, i = 0;
    // Loops until both sides reach 1: a 4 x 2 image gives level 1 at 2 x 1 and level 2 at 1 x 1,
    // and MAX_LEVEL becomes 2, closing the chain.
    while (w > 1 || h > 1) {
      // ++i & 1 alternates the two vectors, so the level being written is never the one being read
      // as its source.
      std::vector<uint8_t>& next = level[++i & 1];
      halveImage(source, w, h, next);
      glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, next.data());
      source = next.data();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, i);
    // Picks the nearest mipmap level and filters linearly within it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // A MAX_LEVEL of 0 makes the single level complete without any chain.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  return static_cast<int>(texture);
}

void gpuDeleteTexture(int texture) {
  const NearestRounding nearest;
  // Non-positive names and calls without a current context are ignored, so the 0 from a failed
  // create passes through harmlessly.
  if (texture <= 0 || !SDL_GL_GetCurrentContext()) return;
  const GLuint name = static_cast<GLuint>(texture);
  glDeleteTextures(1, &name);
}

namespace {

void clearFrame(uint32_t clearColour) {
  // Masks are reopened first because glClear honours the colour, depth and stencil write masks,
  // and the last draw state may have closed them.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  // clearColour is 0xAARRGGBB: 0x80FF0000 clears to red 1, green 0, blue 0 and alpha about 0.5.
  glClearColor(((clearColour >> 16) & 0xFF) / 255.0f, ((clearColour >> 8) & 0xFF) / 255.0f,
               (clearColour & 0xFF) / 255.0f, ((clearColour >> 24) & 0xFF) / 255.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The shown window the device draws for; null when it draws offscreen.
SDL_Window* shownWindow() {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  return window == hiddenWindow ? nullptr : window;
}

}  // namespace

void gpuBeginFrame(uint32_t clearColour) {
  const NearestRounding nearest;
  if (!gl.ready) return;
  // gpuPresent reads this flag to choose between blitting the back buffer and a plain swap.
  gl.onWindow = false;
  glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
  glViewport(0, 0, gl.width, gl.height);
  clearFrame(clearColour);
}

void gpuBeginFrameOnWindow(uint32_t clearColour) {
  const NearestRounding nearest;
  if (!gl.ready) return;
  SDL_Window* window = shownWindow();
  // With no shown window the frame goes to the back buffer instead.
  if (!window) {
    gpuBeginFrame(clearColour);
    return;
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  gl.onWindow = true;
  // Framebuffer 0 is the window's own, so the viewport takes the drawable size rather than the
  // back buffer's.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  clearFrame(clearColour);
}

void gpuPresent() {
  const NearestRounding nearest;
  if (!gl.ready) return;
  SDL_Window* window = shownWindow();
  if (!window) {
    glFinish();  // offscreen: the picture is complete when this returns
    return;
  }
  if (gl.onWindow) {
    // A frame drawn on the window is already in place: only swap, then rebind the back buffer so
    // later draws and reads target it.
    gl.onWindow = false;
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
    return;
  }
  // The back buffer is stretched over the whole drawable with linear filtering, without keeping
  // its aspect, after the window is cleared to black.
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.frameBuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  // The colour mask is reopened because the clear below honours it.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBlitFramebuffer(0, 0, gl.width, gl.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  SDL_GL_SwapWindow(window);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
}

namespace {

// The back buffer's rows as OpenGL reads them (bottom row first) into
// `pixels` from the top, `pitch` bytes apart.
void copyRowsFromTop(const uint8_t* bottomUp, uint8_t* pixels, int pitch) {
  // Uses the current gl.width and gl.height, so the source must have been read at the back
  // buffer's present size.
  const size_t rowBytes = static_cast<size_t>(gl.width) * 4;
  // Output row r comes from source row height − 1 − r: with a height of 3, output row 0 is source
  // row 2.
  for (int row = 0; row < gl.height; ++row)
    std::memcpy(pixels + static_cast<size_t>(row) * static_cast<size_t>(pitch),
                bottomUp + static_cast<size_t>(gl.height - 1 - row) * rowBytes, rowBytes);
}

}  // namespace

bool gpuReadBackBuffer(uint8_t* pixels, int pitch) {
  const NearestRounding nearest;
  // pitch is bytes per destination row and must hold a whole row of 4-byte pixels; pixels must
  // hold gl.height such rows.
  if (!gl.ready || !pixels || pitch < 4 * gl.width) return false;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(gl.width) * static_cast<size_t>(gl.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.frameBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reading into client memory makes the call wait until the frame has been drawn.
  glReadPixels(0, 0, gl.width, gl.height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // The picture on the screen is opaque. The passes leave blending leftovers
  // in the alpha channel, which picture viewers would show as transparency
  // (all the scene but the texts, whose alpha is set).
  for (size_t i = 3; i < bottomUp.size(); i += 4) bottomUp[i] = 0xFF;
  copyRowsFromTop(bottomUp.data(), pixels, pitch);
  return true;
}

bool gpuReadBackStart() {
  const NearestRounding nearest;
  // At most two copies are in flight, one in each pixel buffer.
  if (!gl.ready || gpuReadBacksPending() >= 2) return false;
  const int bytes = gl.width * gl.height * 4;
  // Both buffers are made on first use and live until gpuClose.
  if (gl.readBuffers[0] == 0) glGenBuffers(2, gl.readBuffers);
  if (gl.readBufferBytes != bytes) {
    if (gpuReadBacksPending() > 0) return false;  // the size changed under a pending copy
    for (GLuint buffer : gl.readBuffers) {
      glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
      glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    }
    gl.readBufferBytes = bytes;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.frameBuffer);
  // readsStarted % 2 alternates buffers and gpuReadBackFinish takes them by readsFinished % 2, so
  // results return in start order: two starts fill buffers 0 and 1, and the next two finishes read
  // 0, then 1.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.readBuffers[gl.readsStarted % 2]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With a pixel pack buffer bound, the null pointer is offset zero into it, and the call queues
  // the copy rather than waiting for it.
  glReadPixels(0, 0, gl.width, gl.height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // Unbound again so the glReadPixels of gpuReadBackBuffer writes into client memory.
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // On an error the counter stays, so the copy is not counted as pending.
  if (glGetError() != GL_NO_ERROR) return false;
  gl.readsStarted += 1;
  return true;
}

bool gpuReadBackFinish(uint8_t* pixels, int pitch) {
  const NearestRounding nearest;
  if (!gl.ready || !pixels || pitch < 4 * gl.width || gpuReadBacksPending() == 0) return false;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, gl.readBuffers[gl.readsFinished % 2]);
  // Counted before mapping, so a failed map still uses up this copy and returns false.
  gl.readsFinished += 1;
  const auto* bottomUp =
      static_cast<const uint8_t*>(glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, gl.readBufferBytes, GL_MAP_READ_BIT));
  if (bottomUp != nullptr) {
    copyRowsFromTop(bottomUp, pixels, pitch);
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return bottomUp != nullptr;
}

// The number of copies started and not yet finished, from 0 to 2.
int gpuReadBacksPending() { return gl.readsStarted - gl.readsFinished; }

void gpuDesktopSize(int* width, int* height) {
  SDL_DisplayMode mode;
  *width = *height = 0;
  // Stays 0 x 0 when video is not started or display 0's mode cannot be read; the mode is the
  // desktop's, not the window's.
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  }
}
