// Small pictures drawn through OpenGL (llvmpipe under xvfb-run, or the
// offscreen driver), checked pixel by pixel. Skipped where no GL 3.3 exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "app/screenshot.h"
#include "physics/box_table.h"
#include "platform/gl_backend.h"
#include "render/device.h"
#include "render/notes.h"
#include "render/projection.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "render/shadows.h"
#include "render/text.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"
#include "tests/scoped_environment.h"

namespace {

constexpr int W = 320, H = 240;

struct Picture {
  std::vector<uint8_t> bgra = std::vector<uint8_t>(W * H * 4);
  // Sum of red, green and blue at pixel (x, y), y from the top.
  int brightness(int x, int y) const {
    const uint8_t* p = &bgra[4 * (y * W + x)];
    return p[0] + p[1] + p[2];
  }
};

class RenderGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    resetAppState();
    windowed = 1;
    world.input.windowWidth = W;
    world.input.windowHeight = H;
    modeWidth = W;
    modeHeight = H;
    char reason[256];
    gpuClose();  // a device left open by other tests keeps its own back-buffer size
    available = gpuOpenOffscreen(W, H, reason, sizeof reason) && createDevice();
    if (!available) return;
    buildTextures();
    createVertexBuffers();
  }
  static void TearDownTestSuite() { gpuClose(); }
  void SetUp() override {
    if (!available) GTEST_SKIP() << "no OpenGL 3.3 here";
    std::fesetround(FE_DOWNWARD);
    clearBoxTable();
    beginText();
    world.tickCount = 0;
    world.sceneBrightness = 0xFFFEFE;
    lightCount = 1;
    shadowsOn = 1;
    world.shadowLength = 150;
    // Ground (top at y = 0) and a cube on it.
    Box* ground = createBox(makeVec3(30, 1, 30), makeVec3(0, -1, 0), 1, 0.0625f);
    makeStatic(*ground);
    createBox(makeVec3(2, 2, 2), makeVec3(0, 2, 0), 2, 0.125f);
    eye = makeVec3(-10, 20, -30);
    orientation = lookAt(eye, makeVec3(0, 0, 0));
    world.cameraOrientation = orientation;
    world.cameraPosition = eye;
  }
  void TearDown() override { std::fesetround(FE_TONEAREST); }

  Picture draw() {
    world.cameraOrientation = orientation;
    world.cameraPosition = eye;
    renderScene(world.boxes, world.boxCount);
    Picture p;
    EXPECT_TRUE(gpuReadBackBuffer(p.bgra.data(), 4 * W));
    return p;
  }

  // Pixel of a world point in the last drawn picture (x right, y down).
  static void pixelOf(Vec3 v, int& x, int& y) {
    float in[4] = {v.x, v.y, v.z, 1}, mid[4] = {}, clip[4] = {};
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) mid[c] += in[k] * viewMatrix[4 * k + c];
    for (int c = 0; c < 4; ++c)
      for (int k = 0; k < 4; ++k) clip[c] += mid[k] * projectionMatrix[4 * k + c];
    x = static_cast<int>((clip[0] / clip[3] + 1) / 2 * W);
    y = static_cast<int>((1 - clip[1] / clip[3]) / 2 * H);
  }
  int brightnessAt(const Picture& p, Vec3 v) {
    int x, y;
    pixelOf(v, x, y);
    EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << "," << y;
    return p.brightness(x, y);
  }

  static bool available;
  Vec3 eye;
  Mat3 orientation;
};
bool RenderGl::available = false;

// The light comes from (+x, up, +z): the cube's top is lit, its -z side is
// not, and its shadow falls on the floor towards -x and -z. (The materials
// carry generated textures, so pixels are compared with the same pixel.)
// The read-back in two halves gives each picture as the one-call read-back
// does (colours; the video ignores alpha), the oldest first, two at a time
// at most.
TEST_F(RenderGl, StartedReadBacksFinishInOrderWithTheSameColours) {
  Picture first = draw();
  ASSERT_TRUE(gpuReadBackStart());
  eye = makeVec3(10, 25, -30);
  Picture second = draw();
  ASSERT_TRUE(gpuReadBackStart());
  EXPECT_EQ(gpuReadBacksPending(), 2);
  EXPECT_FALSE(gpuReadBackStart());
  Picture a, b;
  ASSERT_TRUE(gpuReadBackFinish(a.bgra.data(), 4 * W));
  ASSERT_TRUE(gpuReadBackFinish(b.bgra.data(), 4 * W));
  EXPECT_FALSE(gpuReadBackFinish(b.bgra.data(), 4 * W));
  EXPECT_EQ(gpuReadBacksPending(), 0);
  int differing = 0, wrong = 0;
  for (size_t i = 0; i < first.bgra.size(); ++i) {
    if (i % 4 == 3) continue;
    differing += first.bgra[i] != second.bgra[i];
    wrong += a.bgra[i] != first.bgra[i] || b.bgra[i] != second.bgra[i];
  }
  EXPECT_GT(differing, 1000);  // the two pictures tell the order apart
  EXPECT_EQ(wrong, 0);
}

TEST_F(RenderGl, LitFacesAreBrighterAndShadowsDarkenTheFloor) {
  Picture p = draw();
  const int top = brightnessAt(p, makeVec3(0, 4, 0));
  const int darkSide = brightnessAt(p, makeVec3(0, 2, -2));
  EXPECT_GT(top, darkSide + 60);
  // The same floor pixels without shadows: the one in the shadow lights up,
  // the one beside it stays as it was.
  const Vec3 inShadow = makeVec3(-1, 0, -3.5f), beside = makeVec3(3, 0, -3.5f);
  const int shadowed = brightnessAt(p, inShadow), lit = brightnessAt(p, beside);
  shadowsOn = 0;
  Picture q = draw();
  EXPECT_GT(brightnessAt(q, inShadow), shadowed + 60);
  EXPECT_NEAR(brightnessAt(q, beside), lit, 6);
}

TEST_F(RenderGl, EveryLightSettingDrawsTheSameFrameBrighterWithMoreLight) {
  int previous = -1;
  for (int lights : {1, 2, 4, 12}) {
    lightCount = lights;
    Picture p = draw();
    long sum = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) sum += p.brightness(x, y);
    EXPECT_GT(sum, 0) << lights;
    // The lit top of the cube: every light reaches it.
    int top = brightnessAt(p, makeVec3(0, 4, 0));
    EXPECT_GT(top, 2 * (32 + 48 + 64) + 30) << lights;
    if (previous >= 0) {
      EXPECT_NE(top, previous);
    }
    previous = top;
  }
}

TEST_F(RenderGl, ZeroBrightnessIsBlackAndTheClearColourFollowsIt) {
  world.sceneBrightness = 0;
  drawText(-0.5f, 0.3f, "DARK", 0xFFFFFFFFu);
  Picture dark = draw();
  int brightest = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) brightest = std::max(brightest, dark.brightness(x, y));
  // Text is drawn over the picture (it does not fade with the scene).
  EXPECT_GT(brightest, 0);
  beginText();
  Picture black = draw();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(black.brightness(x, y), 0) << x << "," << y;
  world.sceneBrightness = 0xFFFEFE;
  Picture bright = draw();
  // The clear colour (31, 47, 63) at the top left, above the floor, to the
  // level: the tick's rounding toward minus infinity (set in SetUp) must not
  // reach the drawing, and the drawing must hand the tick its mode back.
  const uint8_t* corner = &bright.bgra[0];
  EXPECT_EQ(corner[0], 63);
  EXPECT_EQ(corner[1], 47);
  EXPECT_EQ(corner[2], 31);
  EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
}

TEST_F(RenderGl, TextAppearsWhereItWasQueued) {
  clearBoxTable();
  orientation = world.cameraOrientation = identity();
  eye = world.cameraPosition = makeVec3(0, 0, 0);
  Picture empty = draw();
  drawText(-0.6f, 0.4f, "WWWW", 0xFFFF2020u);
  // The pixels the glyph quads cover, from the queued vertices.
  setViewTransform(orientation, eye);
  int x0 = W, y0 = H, x1 = 0, y1 = 0;
  for (int i = 0; i < renderState.textVertexCount; ++i) {
    int x, y;
    pixelOf(renderState.textVertices[i].position, x, y);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  ASSERT_LT(x0, x1);
  Picture text = draw();
  int changedInside = 0, changedOutside = 0, reddish = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      bool inside = x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1;
      bool changed = text.brightness(x, y) != empty.brightness(x, y);
      (inside ? changedInside : changedOutside) += changed;
      const uint8_t* p = &text.bgra[4 * (y * W + x)];
      reddish += inside && p[2] > p[1] + 40;
    }
  EXPECT_GT(changedInside, 40);
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(reddish, 5) << "the glyphs show the text's colour";
  // The picture read back is opaque everywhere, texts or not: picture viewers
  // would otherwise show the scene around the texts as transparent.
  int translucent = 0;
  for (int i = 3; i < 4 * W * H; i += 4) translucent += text.bgra[i] != 0xFF;
  EXPECT_EQ(translucent, 0);
}

TEST_F(RenderGl, ScreenshotIsTheBackBufferBottomRowFirst) {
  clearBoxTable();
  drawText(-0.6f, 0.4f, "TOP", 0xFFFF2020u);
  Picture p = draw();
  // The text is in the upper half of the back buffer read top row first.
  long upper = 0, lower = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* px = &p.bgra[4 * (y * W + x)];
      (y < H / 2 ? upper : lower) += px[2] > px[1] + 40;
    }
  EXPECT_GT(upper, 5);
  EXPECT_EQ(lower, 0);

  char dir[] = "/tmp/grappler-shot-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  ScopedEnvironment pictures("XDG_PICTURES_DIR");
  setenv("XDG_PICTURES_DIR", dir, 1);
  saveScreenshot("tumblefolk", 0);
  const std::string shot = std::string(dir) + "/tumblefolk0.bmp";
  FILE* f = std::fopen(shot.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file(54 + 4 * W * H + 1);
  size_t n = std::fread(file.data(), 1, file.size(), f);
  std::fclose(f);
  std::remove(shot.c_str());
  rmdir(dir);
  ASSERT_EQ(n, 54u + 4 * W * H);
  // File row i is picture row H − 1 − i.
  for (int i = 0; i < H; i += 7)
    for (int x = 0; x < W; x += 5)
      for (int b = 0; b < 3; ++b)
        ASSERT_EQ(file[54 + 4 * (i * W + x) + b], p.bgra[4 * ((H - 1 - i) * W + x) + b]) << i << "," << x;
}

// A screenshot that cannot be written (here: its folder cannot be made, as a
// file stands in the way) is said on stderr and noted on the next pictures,
// in the lower part.
TEST_F(RenderGl, AScreenshotThatCannotBeWrittenIsNotedOnThePicture) {
  clearNotes();
  clearBoxTable();
  draw();
  char file[] = "/tmp/grappler-file-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  ScopedEnvironment pictures("XDG_PICTURES_DIR");
  setenv("XDG_PICTURES_DIR", (std::string(file) + "/Pictures").c_str(), 1);
  ::testing::internal::CaptureStderr();
  saveScreenshot("tumblefolk", 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::remove(file);
  EXPECT_NE(said.find("Screenshot not saved: " + std::string(file) + "/Pictures: Not a directory\n"),
            std::string::npos)
      << said;

  beginText();
  drawScene();
  const int noteVertices = 18 * static_cast<int>(std::string("Screenshot not saved").size());
  ASSERT_EQ(renderState.textVertexCount, noteVertices);
  int x, y, lowest = 0;
  setViewTransform(world.cameraOrientation, world.cameraPosition);
  for (int i = 0; i < noteVertices; ++i) {
    pixelOf(renderState.textVertices[i].position, x, y);
    EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << x << "," << y;
    lowest = std::max(lowest, y);
  }
  EXPECT_GT(lowest, H * 3 / 4);
  drawScene();  // again without a tick, as a paused replay draws: the note is not queued twice
  EXPECT_EQ(renderState.textVertexCount, noteVertices);
  clearNotes();
}

// Key 6 draws the tick at 12 lights with shadows for the file, then the
// player's own choice is back (it used to stay at 12 lights for good).
TEST_F(RenderGl, ScreenshotKeyDrawsTwelveLightsWithShadowsThenTheChoiceReturns) {
  world.gameState = StateWaiting;
  world.wrestlerCount = 0;
  world.tickCount = 100;  // the scene has faded in
  lightCount = 1;
  shadowsOn = 0;
  char dir[] = "/tmp/grappler-key6-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  ScopedEnvironment pictures("XDG_PICTURES_DIR");
  setenv("XDG_PICTURES_DIR", dir, 1);
  world.input.keyPressed[scan::Key6] = 1;
  runFrame(true);
  std::vector<uint8_t> file(54 + 4 * W * H + 1);
  const std::string shot = std::string(dir) + "/tumblefolk0.bmp";
  FILE* f = std::fopen(shot.c_str(), "rb");
  size_t n = f ? std::fread(file.data(), 1, file.size(), f) : 0;
  if (f) std::fclose(f);
  std::remove(shot.c_str());
  rmdir(dir);
  ASSERT_EQ(n, 54u + 4 * W * H);
  EXPECT_EQ(lightCount, 1);
  EXPECT_EQ(shadowsOn, 0);

  // The same tick drawn again: the file holds the 12-light picture, which
  // differs from the one at the chosen setting.
  auto sameAsFile = [&](int lights, int shadows) {
    lightCount = lights;
    shadowsOn = shadows;
    renderScene(world.boxes, world.boxCount);
    Picture p;
    EXPECT_TRUE(gpuReadBackBuffer(p.bgra.data(), 4 * W));
    for (int i = 0; i < H; ++i)
      for (int x = 0; x < W; ++x)
        for (int b = 0; b < 3; ++b)
          if (file[54 + 4 * (i * W + x) + b] != p.bgra[4 * ((H - 1 - i) * W + x) + b]) return false;
    return true;
  };
  EXPECT_TRUE(sameAsFile(12, 1));
  EXPECT_FALSE(sameAsFile(1, 0));
}

}  // namespace
