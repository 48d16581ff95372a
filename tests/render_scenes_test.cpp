// Whole scenes of the game drawn through OpenGL at every light setting: the
// menu, the dojo and each built-in arena. Skipped where no GL 3.3 exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <map>
#include <vector>

#include "app/app_state.h"
#include "app/frame.h"
#include "game/game_flow.h"
#include "platform/gl_backend.h"
#include "render/device.h"
#include "render/scene.h"
#include "render/text.h"
#include "sim/simulation.h"

namespace {

constexpr int W = 160, H = 120;

struct PictureStats {
  double meanBrightness;  // red + green + blue, 0..765
  double commonestShare;  // share of the pixels that have the commonest colour
};

PictureStats drawAndMeasure() {
  renderScene(world.boxes, world.boxCount);
  std::vector<uint8_t> bgra(W * H * 4);
  EXPECT_TRUE(gpuReadBackBuffer(bgra.data(), 4 * W));
  std::map<uint32_t, int> colours;
  double sum = 0;
  for (int i = 0; i < W * H; ++i) {
    const uint8_t* p = &bgra[4 * i];
    sum += p[0] + p[1] + p[2];
    ++colours[p[0] | p[1] << 8 | p[2] << 16];
  }
  int commonest = 0;
  for (const auto& entry : colours) commonest = std::max(commonest, entry.second);
  return {sum / (W * H), static_cast<double>(commonest) / (W * H)};
}

// A fresh game in a 1024 × 768 window drawing W × H pictures offscreen; false without OpenGL 3.3.
bool openSmallDevice() {
  resetAppState();
  windowed = 1;
  world.input.windowWidth = 1024;
  world.input.windowHeight = 768;
  modeWidth = W;
  modeHeight = H;
  char reason[256];
  gpuClose();  // a device left open by other tests keeps its own back-buffer size
  return gpuOpenOffscreen(W, H, reason, sizeof reason) && createDevice();
}

class RenderScenes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    available = openSmallDevice();
    if (available) gameInit();
  }
  static void TearDownTestSuite() { gpuClose(); }
  void SetUp() override {
    if (!available) GTEST_SKIP() << "no OpenGL 3.3 here";
  }
  static void ticks(int n) {
    for (int i = 0; i < n; ++i) runFrame(false);
  }
  static bool available;
};
bool RenderScenes::available = false;

TEST_F(RenderScenes, MenuDojoAndEveryArenaDrawAtEveryLightSetting) {
  struct Scene {
    const char* name;
    int arena;  // -2: the menu
    int settle; // ticks before the picture
  };
  const Scene scenes[] = {{"menu", -2, 300},         {"dojo", 0, 60},        {"Kitchen party", 1, 60},
                          {"Roof dancers", 2, 60},   {"Play seesaw", 3, 60}, {"Up on the stage", 4, 60},
                          {"I go downstairs", 5, 60}};
  for (const Scene& scene : scenes) {
    world.menCount = 2;
    world.humanCount = 0;
    if (scene.arena == -2) {
      world.menuPage = 0;
      enterMenu();
    } else {
      world.arenaIndex = scene.arena;
      newMatch();
    }
    ticks(scene.settle);
    for (int lights : {1, 2, 4, 12}) {
      lightCount = lights;
      shadowsOn = lights > 1;
      PictureStats stats = drawAndMeasure();
      // A scene in full light: neither black nor washed out, and not one flat
      // colour (the sky may fill much of a high arena's picture).
      EXPECT_GT(stats.meanBrightness, 60) << scene.name << ", " << lights << " lights";
      EXPECT_LT(stats.meanBrightness, 600) << scene.name << ", " << lights << " lights";
      EXPECT_LT(stats.commonestShare, 0.8) << scene.name << ", " << lights << " lights";
    }
  }
}

TEST_F(RenderScenes, AMatchFadesInFromBlack) {
  lightCount = 4;
  shadowsOn = 1;
  world.arenaIndex = 0;
  world.menCount = 2;
  newMatch();
  ticks(1);
  double dark = drawAndMeasure().meanBrightness;
  ticks(31);
  double bright = drawAndMeasure().meanBrightness;
  EXPECT_LT(dark, 30);
  EXPECT_GT(bright, 4 * dark + 60);
}

// A game started with its textures prepared on threads (as the window's
// start does) shows the menu's texts on the fade's dark first, and the whole
// scene, with its materials uploaded after that first picture, from the next.
TEST(RenderStart, TheFirstPictureShowsTheTextsAndTheSceneFollows) {
  if (!openSmallDevice()) GTEST_SKIP() << "no OpenGL 3.3 here";
  startPreparingTextures();
  gameInit();
  lightCount = 4;
  shadowsOn = 1;
  for (int i = 0; i < 300; ++i) runFrame(false);  // the menu in full light
  beginText();
  drawText(-0.5f, 0.3f, "Tumblefolk", 0xFFFFFFFFu);
  const PictureStats first = drawAndMeasure();
  const PictureStats next = drawAndMeasure();
  gpuClose();
  EXPECT_GT(first.commonestShare, 0.8) << "the texts on one dark colour";
  EXPECT_LT(first.commonestShare, 1.0) << "the texts are there";
  EXPECT_GT(next.meanBrightness, 60);
  EXPECT_LT(next.commonestShare, 0.8) << "the scene, textured";
}

}  // namespace
