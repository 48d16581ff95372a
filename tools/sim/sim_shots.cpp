/*
 * Draws chosen ticks of the run through the real renderer and saves each one as a BMP file.
 * openShotRenderer runs first: it checks every shot's tick against --ticks, opens the offscreen
 * context through openOffscreenRenderer, and turns routine scene drawing off. After each tick,
 * takeShots renders the scene once if any shot names that tick, then reads the back buffer into
 * each of those shots' files. Any failure is returned as a one-line reason in `error`.
 */
#include "tools/sim/sim_shots.h"

#include <vector>

#include "app/app_state.h"
#include "app/screenshot.h"
#include "sim/simulation.h"
#include "platform/gl_backend.h"
#include "render/device.h"
#include "render/projection.h"
#include "render/scene.h"

bool openOffscreenRenderer(const SimOptions& o, const char* option, std::string& error) {
  char reason[256] = "";
  if (!gpuOpenOffscreen(o.width, o.height, reason, sizeof reason)) {
    error = std::string(option) + " cannot draw: " + reason;
    return false;
  }
  modeWidth = o.width;
  modeHeight = o.height;
  createDevice();
  aspectRatio = static_cast<float>(o.width) / static_cast<float>(o.height);
  return true;
}

bool openShotRenderer(const SimOptions& o, std::string& error) {
  if (o.shots.empty()) return true;
  for (const SimShot& shot : o.shots)
    if (shot.tick > o.ticks) {
      error = "--shot tick " + std::to_string(shot.tick) + " is beyond --ticks " + std::to_string(o.ticks);
      return false;
    }
  if (!openOffscreenRenderer(o, "--shot", error)) return false;
  lightCount = o.lights;
  // One light means shadows off; any other count turns them on.
  shadowsOn = o.lights == 1 ? 0 : 1;
  sceneDrawingOff = 1;  // drawn ticks are drawn only when a shot asks for them
  return true;
}

bool takeShots(const SimOptions& o, int tick, std::string& error) {
  bool drawn = false;
  for (const SimShot& shot : o.shots) {
    if (shot.tick != tick) continue;
    // Shots sharing a tick reuse a single render.
    if (!drawn) {
      renderScene(world.boxes, world.boxCount);
      drawn = true;
    }
    // Four bytes per pixel: a width of 640 gives a pitch of 2560 bytes per row.
    const int pitch = 4 * o.width;
    std::vector<uint8_t> rows(static_cast<size_t>(pitch) * static_cast<size_t>(o.height));
    if (!gpuReadBackBuffer(rows.data(), pitch) ||
        !writeBmp(shot.file.c_str(), rows.data(), o.width, o.height, pitch)) {
      error = "cannot write '" + shot.file + "'";
      return false;
    }
  }
  return true;
}
