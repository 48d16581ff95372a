// Start-up to the first drawn frame: the game's own start (window, sound,
// music, textures, the menu) up to one tick drawn and finished on the GPU,
// timed from the moment the process was started; then to the next tick's
// picture, the first with the scene.
//
//   grappler_first_frame START_NS
//
// START_NS is CLOCK_REALTIME in nanoseconds taken just before the program
// was started (`date +%s%N`, as bench/first_frame.sh does). Prints the
// milliseconds to each of the two pictures. Texture cache files are read from and written to the user's
// cache folder (XDG_CACHE_HOME), as in the game. The first picture is the
// menu's texts on the dark its fade starts from, drawn straight on the
// window; the scene follows in the next.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/app_state.h"
#include "app/configuration.h"
#include "app/frame.h"
#include "app/main_loop.h"
#include "platform/gl_backend.h"
#include "sim/simulation.h"

int editorMode = 0;

static double millisecondsSince(double startNs) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (now.tv_sec * 1e9 + now.tv_nsec - startNs) / 1e6;
}

int main(int argc, char** argv) {
  double startNs = argc == 2 ? std::strtod(argv[1], nullptr) : 0;
  if (!(startNs > 0)) {
    std::fprintf(stderr, "usage: grappler_first_frame START_NS\n");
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
  const double firstPicture = millisecondsSince(startNs);
  runFrame(true);
  glFinish();
  std::printf("%.1f %.1f\n", firstPicture, millisecondsSince(startNs));
  endGame();
  return 0;
}
