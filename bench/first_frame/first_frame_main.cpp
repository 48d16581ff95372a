// Start-up to the first drawn frame: the game's own start (window, sound,
// music, textures, the menu scene) up to one tick drawn and finished on the
// GPU, timed from the moment the process was started.
//
//   grappler_first_frame START_NS [SHOT.bmp]
//
// START_NS is CLOCK_REALTIME in nanoseconds taken just before the program
// was started (`date +%s%N`, as bench/first_frame.sh does). Prints the
// milliseconds. Texture cache files are read from and written to the user's
// cache folder (XDG_CACHE_HOME), as in the game. With SHOT.bmp, the first
// picture is saved there too, after the time is taken, to look at.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <vector>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/main_loop.h"
#include "app/screenshot.h"
#include "platform/gl_backend.h"
#include "sim/simulation.h"

int editorMode = 0;

int main(int argc, char** argv) {
  double startNs = argc == 2 || argc == 3 ? std::strtod(argv[1], nullptr) : 0;
  if (!(startNs > 0)) {
    std::fprintf(stderr, "usage: grappler_first_frame START_NS [SHOT.bmp]\n");
    return 2;
  }
  // The default settings (sound on, the default lights and shadows), in a
  // 1024 x 768 window.
  applyConfiguration(Configuration{});
  windowed = 1;
  world.input.windowWidth = 1024;
  world.input.windowHeight = 768;
  if (!startGame()) {
    std::fprintf(stderr, "grappler_first_frame: no window\n");
    return 1;
  }
  runFrame(true);
  glFinish();
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  std::printf("%.1f\n", (now.tv_sec * 1e9 + now.tv_nsec - startNs) / 1e6);
  if (argc == 3) {
    const int w = world.input.windowWidth, h = world.input.windowHeight;
    std::vector<uint8_t> rows(static_cast<size_t>(4) * w * h);
    if (!gpuReadBackBuffer(rows.data(), 4 * w) || !writeBmp(argv[2], rows.data(), w, h, 4 * w))
      std::fprintf(stderr, "grappler_first_frame: cannot write %s\n", argv[2]);
  }
  endGame();
  return 0;
}
