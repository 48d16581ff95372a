#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <initializer_list>

#include "app/app_state.h"
#include "app/configuration.h"
#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"
#include "platform/platform.h"
#include "platform/sdl/gamepad_sdl.h"
#include "platform/sdl/gl_internal.h"
#include "platform/sdl/gtk_common.h"
#include "platform/sdl/sdl_internal.h"
#include "render/device.h"
#include "sim/key_bindings.h"
#include "sim/tick_input.h"

SDL_Window* mainSdlWindow = nullptr;
SDL_GLContext mainGlContext = nullptr;

uint64_t platformMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void platformSleepUntil(uint64_t milliseconds) {
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(milliseconds / 1000u);
  deadline.tv_nsec = static_cast<long>(milliseconds % 1000u) * 1000000L;
  // A short deadline keeps event pumping responsive; EINTR just ends the sleep early.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

void platformRaisePriority() {
  // Lowering niceness needs privileges; without them the game runs as it is.
  setpriority(PRIO_PROCESS, 0, -5);
}

int platformRefreshRate() {
  SDL_DisplayMode mode;
  if (mainSdlWindow && SDL_GetWindowDisplayMode(mainSdlWindow, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  const int display = mainSdlWindow ? SDL_GetWindowDisplayIndex(mainSdlWindow) : 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
      mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

bool platformHasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// Full screen in the mode closest to width x height at the stored refresh rate.
static void useChosenDisplayMode(int width, int height) {
  SDL_DisplayMode wanted{};
  wanted.w = width;
  wanted.h = height;
  wanted.refresh_rate = configuration.refresh;
  SDL_DisplayMode closest;
  if (SDL_GetClosestDisplayMode(0, &wanted, &closest)) SDL_SetWindowDisplayMode(mainSdlWindow, &closest);
}

bool platformOpenMainWindow(const char* title, int width, int height, bool isWindowed) {
  const NearestRounding nearest;
  if (!startSdlVideo()) {
    SDL_Log("Cannot start the video system: %s", SDL_GetError());
    return false;
  }
  openGamepads();
  requestGlContextAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  flags |= isWindowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN;
  mainSdlWindow = SDL_CreateWindow(title, 0, 0, width, height, flags);
  if (!mainSdlWindow) {
    SDL_Log("Cannot open the game window: %s", SDL_GetError());
    return false;
  }
  if (!isWindowed) useChosenDisplayMode(width, height);
  SDL_ShowWindow(mainSdlWindow);
  mainGlContext = SDL_GL_CreateContext(mainSdlWindow);
  if (!mainGlContext) {
    SDL_Log("Cannot create an OpenGL 3.3 context: %s", SDL_GetError());
    return false;
  }
  // Presenting waits for the vertical retrace where the driver offers it
  // (adaptive first: a late frame is shown at once rather than a whole
  // refresh later); the main loop draws at most once a refresh either way.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!createDevice()) {
    const char* message =
        "Tumblefolk cannot draw on this computer: its graphics driver offers no OpenGL 3.3.";
    SDL_Log("%s", message);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, mainSdlWindow);
    return false;
  }
  return true;
}

void platformCloseMainWindow() {
  const NearestRounding nearest;
  closeGamepads();
  gpuClose();
  if (mainGlContext) SDL_GL_DeleteContext(mainGlContext);
  if (mainSdlWindow) SDL_DestroyWindow(mainSdlWindow);
  mainGlContext = nullptr;
  mainSdlWindow = nullptr;
  SDL_Quit();
}

// F11 and Alt+Enter: the game's window between full screen and a window.
// Started in a window, full screen is the desktop's own mode; started full
// screen, it is the chosen display mode again. The keys stay out of the game.
static bool fullScreenToggle(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (!(code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))))
    return false;
  if (key.type == SDL_KEYDOWN && !key.repeat && mainSdlWindow) {
    const bool full = (SDL_GetWindowFlags(mainSdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(mainSdlWindow, full ? 0 : windowed ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_FULLSCREEN);
  }
  return true;
}

void platformPumpEvents() {
  // The launcher is gone by now; the editor window lives beside the game.
  pumpGtkEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      // Keys and clicks wait for the next tick boundary (sim/tick_input.h).
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (fullScreenToggle(event.key)) break;
        int code = boundKey(setOneScanCode(event.key.keysym.scancode));
        if (code > 0 && code < 256) postInput(keyEvent(event.type == SDL_KEYDOWN, code));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT)
          postInput(clickEvent(event.button.x & 0xFFFF, event.button.y & 0xFFFF));
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          resizeBackBuffer(event.window.data1, event.window.data2);
          if (windowed) postInput(windowEvent(event.window.data1 & 0xFFFF, event.window.data2 & 0xFFFF));
        }
        break;
      case SDL_QUIT:
        // The close box does nothing: Esc is the way out.
        break;
      default:
        handleGamepadEvent(event);
        break;
    }
  }
  rumbleGamepads();
}

void platformShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void platformClearAndPresent(uint32_t colour) {
  const NearestRounding nearest;
  if (!mainSdlWindow) return;
  glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
               (colour & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(mainSdlWindow);
}
