// Where a video export's time goes: a replay played through several times,
// each pass doing one thing more with every second tick's picture than the
// one before:
//   replay     the replay's ticks alone, nothing drawn
//   draw       the picture drawn (and finished on the GPU)
//   read-back  drawn, then read back at once (as a screenshot reads it)
//   export     the runner's --video: drawn, read back and encoded by ffmpeg
// The passes take turns, round after round, so that the machine's load
// weighs on all alike; the medians of their wall times are compared
// (drawing and encoding run on threads and in ffmpeg, so the wall clock is
// what a user waits for). Prints per pass the median time and frames per
// second, and what each step adds over drawing.
//
//   grappler_video_export_bench REPLAY.tbr WIDTHxHEIGHT OUT.mp4 [ROUNDS]
//
// bench/video_export.sh records a replay and runs this at 640x360 and
// 1280x720. Needs a display (xvfb-run).
#include <epoxy/gl.h>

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

enum class Pass { Replay, Draw, ReadBack, Export };
const char* passNames[] = {"replay", "draw", "read-back", "export"};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One pass over the whole replay; its wall time in seconds, or -1 on failure.
double runPass(Pass pass, const Replay& replay, const SimOptions& o, std::vector<uint8_t>& pixels) {
  std::string error;
  beginReplay(replay);
  const int ticks = static_cast<int>(replay.tickCount);
  const auto start = std::chrono::steady_clock::now();
  if (pass == Pass::Export && !startVideoEncoder(o, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return -1;
  }
  for (int tick = 1; tick <= ticks; tick++) {
    playReplayTick(true);
    if (pass == Pass::Export) {
      if (!addVideoFrame(o, tick, ticks, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return -1;
      }
      continue;
    }
    if (pass == Pass::Replay || tick % 2 != 0) continue;
    lightCount = o.lights;
    shadowsOn = o.lights == 1 ? 0 : 1;
    renderScene(world.boxes, world.boxCount);
    if (pass == Pass::Draw) glFinish();
    if (pass == Pass::ReadBack && !gpuReadBackBuffer(pixels.data(), 4 * o.width)) return -1;
  }
  if (pass == Pass::Export && !closeVideo(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return -1;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions o;
  if (argc < 4 || std::sscanf(argv[2], "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) {
    std::fprintf(stderr, "usage: grappler_video_export_bench REPLAY.tbr WIDTHxHEIGHT OUT.mp4 [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  o.videoFile = argv[3];
  o.lights = 4;
  static Replay replay;
  std::string error;
  if (!readReplayFile(argv[1], replay, error) || !openOffscreenRenderer(o, "bench", error)) {
    std::fprintf(stderr, "grappler_video_export_bench: %s\n", error.c_str());
    return 1;
  }
  sceneDrawingOff = 1;  // only the passes draw
  windowed = 1;
  setHeadlessMilliseconds(0);
  startMusic();
  gameInit();
  std::vector<uint8_t> pixels(size_t(4) * size_t(o.width) * size_t(o.height));
  std::vector<double> times[4];
  for (int r = 0; r < rounds; r++)
    for (int p = 0; p < 4; p++) {
      const double t = runPass(static_cast<Pass>(p), replay, o, pixels);
      if (t < 0) return 1;
      times[p].push_back(t);
    }
  const double frames = static_cast<double>(replay.tickCount / 2);
  const double replayOnly = median(times[0]);
  const double drawing = median(times[1]) - replayOnly;
  std::printf("%dx%d, %d lights, %.0f frames, %d rounds; median wall time of each pass\n", o.width, o.height,
              o.lights, frames, rounds);
  for (int p = 0; p < 4; p++) {
    const double t = median(times[p]);
    std::printf("%-10s %8.2f s", passNames[p], t);
    if (p > 0) std::printf("  %6.1f frames/s (replay's ticks left out)", frames / (t - replayOnly));
    if (p > 1) std::printf("  +%.0f %% over drawing", 100 * (t - median(times[1])) / drawing);
    std::printf("\n");
  }
  std::printf("export overhead over drawing: %.0f %% (read-back %.0f %%, encoding %.0f %%)\n",
              100 * (median(times[3]) - median(times[1])) / drawing,
              100 * (median(times[2]) - median(times[1])) / drawing,
              100 * (median(times[3]) - median(times[2])) / drawing);
  return 0;
}
