// The renderer's frame: the processor's share (per-light geometry, counting
// sort, the copy into the vertex buffer) for a four-wrestler-sized scene, and
// whole frames through OpenGL at 1024 × 768 where a GL context can be made.
#include <benchmark/benchmark.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "app/app_state.h"
#include "bench/bench_world.h"
#include "physics/box_table.h"
#include "platform/gl_backend.h"
#include "render/box_geometry.h"
#include "render/device.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/shadows.h"
#include "render/text.h"
#include "sim/simulation.h"


namespace {

// About a match's worth: a floor, 60 limb-sized boxes in four groups, a ring
// of 31 slats and a few crates — 100 boxes in all, turned every which way.
void buildScene() {
  emptyBenchWorld();
  makeStatic(*createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 1, 0.0625f));
  for (int man = 0; man < 4; ++man)
    for (int part = 0; part < 15; ++part) {
      Box* b = createBox(makeVec3(1.2f, 2.0f + 0.1f * part, 1.0f),
                         makeVec3(-15.0f + 10 * man, 2.0f + 2.5f * part, 0.3f * part), 2 + man, 0.125f);
      rotateRowsByVector(b->orientation, makeVec3(0.1f * part, 0.2f * man, 0.05f * part));
    }
  for (int k = 0; k < 31; ++k) {
    Box* b = createBox(makeVec3(2.6f, 0.2f, 0.45f), makeVec3(27 * std::sin(0.2027f * k), 5, 27 * std::cos(0.2027f * k)), 0, 0.125f);
    rotateRowsByVector(b->orientation, makeVec3(0, 0.2027f * k, 0));
  }
  for (int k = 0; k < 8; ++k) createBox(makeVec3(1.2f, 1.2f, 1.2f), makeVec3(-40.0f + 10 * k, 1, 30), 7, 0.125f);
  world.cameraPosition = makeVec3(0, 25, -70);
  world.cameraOrientation = identity();
  rotateRows12(world.cameraOrientation, -0.3f);
}

// What the frame's light passes do on the processor, without a device.
void BM_FrameFrontEnd12Lights(benchmark::State& state) {
  std::fesetround(FE_DOWNWARD);
  buildScene();
  lightCount = 12;
  shadowsOn = 1;
  std::vector<SceneVertex> upload(maxPassVertices);
  int triangles = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < 12; ++pass) {
      beginPass(lightOfPass(pass, 12));
      for (int b = 0; b < world.boxCount; ++b) buildBoxGeometry(world.boxes[b]);
      sortPassTriangles();
      // The copy into the mapped vertex buffer, in material order.
      for (int t = 0; t < renderState.passTriangleCount; ++t) {
        const SceneVertex* source = renderState.passVertices + 3 * renderState.sortedTriangles[t];
        upload[3 * t] = source[0];
        upload[3 * t + 1] = source[1];
        upload[3 * t + 2] = source[2];
      }
      triangles = renderState.passTriangleCount;
    }
    benchmark::DoNotOptimize(upload.data());
  }
  state.counters["boxes"] = world.boxCount;
  state.counters["trianglesPerPass"] = triangles;
  state.counters["shadowTrianglesPerPass"] = renderState.shadowVertexCount / 3;
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(BM_FrameFrontEnd12Lights)->Unit(benchmark::kMicrosecond);

// Queuing a frame's texts: four wrestlers' lines and a two-line banner, every
// glyph corner moved by the tick's wobble.
void BM_QueueFrameText(benchmark::State& state) {
  emptyBenchWorld();
  std::fesetround(FE_TONEAREST);
  world.cameraPosition = makeVec3(0, 25, -70);
  world.cameraOrientation = identity();
  for (auto _ : state) {
    world.tickCount += 1;
    beginText();
    for (int man = 0; man < 4; ++man) drawText(-0.7f + 0.35f * man, 0.5f, "Wrestler 1  3 wins", 0xFFFFFFFFu);
    drawText(-0.3f, 0.1f, "Round over\nPress space to go on", 0xFFFFC000u);
    benchmark::DoNotOptimize(renderState.textVertices[0]);
  }
}
BENCHMARK(BM_QueueFrameText)->Unit(benchmark::kMicrosecond);

// Whole frames at 1024 × 768 (llvmpipe here); skipped without GL.
void BM_FrameGl1024x768(benchmark::State& state) {
  static bool open = false;
  if (!open) {
    resetAppState();
    windowed = 0;
    modeWidth = 1024;
    modeHeight = 768;
    char reason[256];
    open = gpuOpenOffscreen(1024, 768, reason, sizeof reason) && createDevice();
    if (open) {
      buildTextures();
      createVertexBuffers();
    }
  }
  if (!open) {
    state.SkipWithError("no OpenGL 3.3 context");
    return;
  }
  std::fesetround(FE_DOWNWARD);
  buildScene();
  lightCount = static_cast<int>(state.range(0));
  shadowsOn = lightCount == 1 ? 0 : 1;
  world.sceneBrightness = 0xFFFEFE;
  for (auto _ : state) renderScene(world.boxes, world.boxCount);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  std::fesetround(FE_TONEAREST);
}
BENCHMARK(BM_FrameGl1024x768)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
