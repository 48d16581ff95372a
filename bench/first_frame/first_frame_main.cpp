// Start-up to the first drawn frame: the game's own start (window, sound,
// music, textures, the menu scene) up to one tick drawn and finished on the
// GPU, timed from the moment the process was started.
//
//   grappler_first_frame [START_NS]
//
// START_NS is CLOCK_REALTIME in nanoseconds taken just before the program
// was started (`date +%s%N`); without it the kernel's record of the process
// start is used (10 ms resolution). Prints the milliseconds. Texture cache
// files are read from and written to the current directory, as in the game.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/app_state.h"
#include "app/configuration.h"
#include "audio/music.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "platform/platform.h"

int editorMode = 0;

namespace {

double nowNs(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Nanoseconds since the process started, by the kernel's start time.
double sinceProcessStartNs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // Fields after the command's closing parenthesis start with field 3.
  const char* p = text.c_str() + close + 2;
  unsigned long long start = 0;
  for (int field = 3; field <= 22 && *p; ++field) {
    if (field == 22) start = std::strtoull(p, nullptr, 10);
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  return nowNs(CLOCK_BOOTTIME) - static_cast<double>(start) * 1e9 / sysconf(_SC_CLK_TCK);
}

}  // namespace

int main(int argc, char** argv) {
  double startNs = argc > 1 ? std::strtod(argv[1], nullptr) : 0;
  double boot = startNs > 0 ? 0 : sinceProcessStartNs();
  double zero = startNs > 0 ? startNs : nowNs(CLOCK_REALTIME) - boot;

  // The default settings (sound on, the default lights and shadows), windowed.
  applyConfiguration(Configuration{});
  windowed = 1;
  if (!platformOpenMainWindow("Tumblefolk", 1024, 768, true)) {
    std::fprintf(stderr, "grappler_first_frame: no window\n");
    return 1;
  }
  platformPumpEvents();
  initSoundEffects();
  startMusic();
  gameInit();
  runFrame(true);
  glFinish();
  double ms = (nowNs(CLOCK_REALTIME) - zero) / 1e6;
  std::printf("%.1f\n", ms);
  platformCloseMainWindow();
  stopMusic();
  shutdownSoundEffects();
  return 0;
}
