// Where a video export's time goes: a replay played once, every second
// tick's picture made three ways in turn (the order rotating from frame to
// frame, so that the machine's load and the caches weigh on all alike):
//   draw       drawn and finished on the GPU
//   read-back  drawn, then read back at once (as a screenshot reads it)
//   export     the runner's --video frame: drawn, read back and handed to
//              ffmpeg (libx264), which encodes on its own threads
// Wall times are summed per way (drawing runs on llvmpipe's threads, and a
// user waits for the wall clock); the export's sum includes closing the
// video, when ffmpeg finishes. ffmpeg's own processor time is printed too:
// on a machine with no core to spare it adds to the export's time.
//
//   grappler_video_export_bench REPLAY.tbr WIDTHxHEIGHT OUT.mp4
//
// bench/video_export.sh records a replay and runs this at 640x360 and
// 1280x720. Needs a display (xvfb-run).
#include <epoxy/gl.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/replay.h"
#include "audio/music.h"
#include "platform/gl_backend.h"
#include "platform/headless/headless.h"
#include "render/scene.h"
#include "sim/simulation.h"
#include "tools/sim/sim_options.h"
#include "tools/sim/sim_shots.h"
#include "tools/sim/sim_video.h"

int editorMode = 0;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions o;
  if (argc != 4 || std::sscanf(argv[2], "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
    std::fprintf(stderr, "usage: grappler_video_export_bench REPLAY.tbr WIDTHxHEIGHT OUT.mp4\n");
    return 2;
  }
  o.videoFile = argv[3];
  o.lights = 4;
  static Replay replay;
  std::string error;
  if (!readReplayFile(argv[1], replay, error) || !openOffscreenRenderer(o, "bench", error)) {
    std::fprintf(stderr, "grappler_video_export_bench: %s\n", error.c_str());
    return 1;
  }
  sceneDrawingOff = 1;  // only the three ways draw
  windowed = 1;
  setHeadlessMilliseconds(0);
  startMusic();
  gameInit();
  beginReplay(replay);
  std::vector<uint8_t> pixels(size_t(4) * size_t(o.width) * size_t(o.height));
  if (!startVideoEncoder(o, error)) {
    std::fprintf(stderr, "grappler_video_export_bench: %s\n", error.c_str());
    return 1;
  }
  const int ticks = static_cast<int>(replay.tickCount);
  double drawing = 0, readingBack = 0, exporting = 0;
  for (int tick = 1; tick <= ticks; tick++) {
    playReplayTick(true);
    if (tick % 2 != 0) continue;
    lightCount = o.lights;
    shadowsOn = o.lights == 1 ? 0 : 1;
    for (int k = 0; k < 3; k++) {
      const int way = (tick / 2 + k) % 3;
      const auto start = std::chrono::steady_clock::now();
      if (way == 0) {
        renderScene(world.boxes, world.boxCount);
        glFinish();
        drawing += seconds(start);
      } else if (way == 1) {
        renderScene(world.boxes, world.boxCount);
        if (!gpuReadBackBuffer(pixels.data(), 4 * o.width)) return 1;
        readingBack += seconds(start);
      } else {
        if (!addVideoFrame(o, tick, ticks, error)) {
          std::fprintf(stderr, "grappler_video_export_bench: %s\n", error.c_str());
          return 1;
        }
        exporting += seconds(start);
      }
    }
  }
  const auto start = std::chrono::steady_clock::now();
  if (!closeVideo(error)) {
    std::fprintf(stderr, "grappler_video_export_bench: %s\n", error.c_str());
    return 1;
  }
  exporting += seconds(start);
  rusage encoder{};
  getrusage(RUSAGE_CHILDREN, &encoder);
  const double encoding = static_cast<double>(encoder.ru_utime.tv_sec + encoder.ru_stime.tv_sec) +
                          static_cast<double>(encoder.ru_utime.tv_usec + encoder.ru_stime.tv_usec) * 1e-6;
  const double frames = static_cast<double>(ticks / 2);
  std::printf("%dx%d, %d lights, %.0f frames, each way in turn; wall time\n", o.width, o.height, o.lights, frames);
  std::printf("draw       %7.2f s  %6.1f frames/s\n", drawing, frames / drawing);
  std::printf("read-back  %7.2f s  %6.1f frames/s  +%.0f %% over drawing\n", readingBack, frames / readingBack,
              100 * (readingBack - drawing) / drawing);
  std::printf("export     %7.2f s  %6.1f frames/s  +%.0f %% over drawing\n", exporting, frames / exporting,
              100 * (exporting - drawing) / drawing);
  std::printf("ffmpeg     %7.2f s of processor time (%.0f %% of drawing's wall time)\n", encoding,
              100 * encoding / drawing);
  return 0;
}
