// The automatic camera.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "characters/measure.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetAppState();
    setSimulationFloatMode();
    resetCamera();
    world.camera.zoomRate = 0;
    world.camera.groupCentre = makeVec3(0, 0, 0);
    world.gameState = StateWaiting;
    world.cameraOrientation = identity();
  }
};

// Either zoom key held for long stops at its bound (keypad − used to zoom
// out without end until the floor hung in the void), and the other key
// moves away from the bound again.
TEST_F(CameraTest, ZoomStaysBetweenFiveAndTwenty) {
  const struct {
    int held, other;
    float bound;
  } cases[] = {{scan::KeypadPlus, scan::KeypadMinus, 5}, {scan::KeypadMinus, scan::KeypadPlus, 20}};
  Vec3 one[1] = {makeVec3(0, 0, 0)};
  for (const auto& c : cases) {
    SetUp();
    world.input.keyDown[c.held] = 1;
    for (int i = 0; i < 2000; ++i) updateCameraFor(one, 1, one[0]);
    EXPECT_EQ(world.camera.zoom, c.bound);
    world.input.keyDown[c.held] = 0;
    world.input.keyDown[c.other] = 1;
    for (int i = 0; i < 30; ++i) updateCameraFor(one, 1, one[0]);
    EXPECT_NE(world.camera.zoom, c.bound);
    EXPECT_GT(world.camera.zoom, 5.0f);
    EXPECT_LT(world.camera.zoom, 20.0f);
  }
}

TEST_F(CameraTest, OrbitKeysOnlyWhenDecidedOrInTheHiddenPart) {
  struct Case {
    int state;
    bool pageUp, home;
    float expectedOrbit;
    float expectedOffset;
  };
  const Case cases[] = {
      {StateWaiting, true, false, 0, 0},        {StateFighting, true, false, 0, 0.5f},
      {StateOver, true, false, 0.008f, 0},      {StateOver, false, true, -0.008f, 0},
      {StateOver, true, true, 0, 0},            {StateHiddenPart, true, false, 0.02f, 0},
  };
  Vec3 two[2] = {makeVec3(-5, 0, 0), makeVec3(5, 0, 0)};
  for (const Case& c : cases) {
    SetUp();
    world.gameState = c.state;
    world.input.keyDown[scan::PageUp] = c.pageUp;
    world.input.keyDown[scan::Home] = c.home;
    updateCameraFor(two, 2, two[1]);
    EXPECT_FLOAT_EQ(world.camera.orbitAngle, c.expectedOrbit) << "state " << c.state;
    EXPECT_FLOAT_EQ(world.camera.viewYawOffset, c.expectedOffset) << "state " << c.state;
  }
}

TEST_F(CameraTest, GroupCentreConvergesToTheBoundingSphereCentre) {
  Vec3 four[4] = {makeVec3(10, 0, 0), makeVec3(-10, 0, 0), makeVec3(0, 0, 10), makeVec3(0, 0, -10)};
  world.camera.groupCentre = makeVec3(3, 0, -2);
  for (int i = 0; i < 20; ++i) updateCameraFor(four, 4, four[1]);
  EXPECT_NEAR(world.camera.groupCentre.x, 0, 0.5f);
  EXPECT_NEAR(world.camera.groupCentre.z, 0, 0.5f);
}

TEST_F(CameraTest, StartsFarAwayAndSwingsInWithoutJumping) {
  Vec3 two[2] = {makeVec3(-5, 0, 0), makeVec3(5, 0, 0)};
  updateCameraFor(two, 2, two[1]);
  // One tick moves the camera only a little from its reset position.
  EXPECT_LT(std::sqrt(lengthSquared(sub(world.cameraPosition, makeVec3(0, 15, -100)))), 2.0f);
  for (int i = 0; i < 2000; ++i) updateCameraFor(two, 2, two[1]);
  // Then it sees the pair from the side: the camera looks along z, at a distance.
  Vec3 toCamera = world.cameraPosition;
  EXPECT_GT(std::fabs(toCamera.z), 5 * std::fabs(toCamera.x));
}

TEST_F(CameraTest, WrestlersOnTheSameSpotUseTheFixedHeading) {
  Vec3 same[2] = {makeVec3(0, 0, 0), makeVec3(0, 0, 0)};
  float before = world.camera.viewYaw;
  updateCameraFor(same, 2, same[1]);
  // V = (-1, 0, 1)/sqrt 2 and R = cross(W, (0, .75, 0)) at heading 1.5 - 0 (waiting).
  float a = 1.5f;
  float rx = -0.75f * std::sin(a), rz = 0.75f * std::cos(a);
  const float dist = 40;  // 4 x zoom beats 1.37 x 0 + 3 x zoom - 20
  float expected = before + 0.9f * (rx * -1 + rz * 1) / std::sqrt(2.0f) / dist;
  EXPECT_NEAR(world.camera.viewYaw, expected, 1e-5f);
}

TEST_F(CameraTest, MenuPoseIsFixed) {
  world.gameState = StateMenu;
  world.input.keyDown[scan::KeypadPlus] = 1;
  for (int i = 0; i < 50; ++i) updateCameraFor(nullptr, 0, makeVec3(0, 0, 0));
  EXPECT_EQ(world.cameraPosition.x, -129.0f);
  EXPECT_EQ(world.cameraPosition.y, 17.0f);
  EXPECT_EQ(world.cameraPosition.z, 6.0f);
  // The camera looks roughly along +x, toward the rack.
  Vec3 forward = row(world.cameraOrientation, 2);
  EXPECT_GT(std::fabs(forward.x), 0.99f);
}

}  // namespace

namespace {

// A match starts with the camera still, where every wrestler is in the
// picture from feet to head and none stands behind another (it used to start
// behind blue, who hid the others).
TEST(CameraStart, EveryWrestlerIsInViewFromTheFirstTick) {
  const struct {
    int arena, men;
  } cases[] = {{0, 2}, {0, 3}, {0, 4}, {2, 3}, {4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "arena " << c.arena << ", " << c.men << " men");
    resetAppState();
    world.arenaIndex = c.arena;
    world.menCount = c.men;
    world.humanCount = 0;
    setLoadedArenaText(nullptr);
    newMatch();
    ASSERT_EQ(world.wrestlerCount, c.men);
    EXPECT_EQ(lengthSquared(world.camera.camVel), 0.0f);
    const Vec3 eye = world.cameraPosition;
    float across[4];
    for (int w = 0; w < c.men; ++w) {
      const Vec3 v = mulVec(world.cameraOrientation, sub(massCentre(world.wrestlers[w]), eye));
      across[w] = v.x / v.z;
      for (int other = 0; other < w; ++other)
        EXPECT_GT(std::fabs(across[w] - across[other]), 0.05f) << "wrestler " << other << " hides " << w;
    }
    for (int w = 0; w < c.men; ++w) {
      const Vec3 com = massCentre(world.wrestlers[w]);
      for (const Vec3 q : {makeVec3(com.x, 0, com.z), add(com, makeVec3(0, 13, 0))}) {
        // Camera space: rows of the orientation are its axes, the third the line of sight.
        const Vec3 v = mulVec(world.cameraOrientation, sub(q, eye));
        ASSERT_GT(v.z, 0.0f) << "wrestler " << w << " behind the camera";
        EXPECT_LT(std::fabs(v.x / v.z), 0.7f) << "wrestler " << w;
        EXPECT_LT(std::fabs(v.y / v.z), 0.5f) << "wrestler " << w;
      }
    }
  }
  world.arenaIndex = 0;
  setLoadedArenaText(nullptr);
}

}  // namespace
