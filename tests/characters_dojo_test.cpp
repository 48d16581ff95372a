// The code-built dojo and the thrown boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "render/shadows.h"
#include "sim/float_mode.h"
#include "sim/simulation.h"
#include "tests/physics_scene.h"

namespace {

// Tests the dojo builder and the box launcher by reading back the world's box table. Before each
// test the fixture sets float mode, a waiting state and menu page 0, and after it empties the
// character world and clears editorMode, which one test sets. worldExtent maps a box's corners
// into world space to measure how far it reaches along one axis. The tests address boxes by index:
// floor 0, platform 1, panels 2 to 25, ring blocks 26 to 56.
class Dojo : public ::testing::Test {
 protected:
  void SetUp() override {
    setSimulationFloatMode();
    world.gameState = StateWaiting;
    world.menuPage = 0;
  }
  void TearDown() override {
    emptyCharacterWorld();
    editorMode = 0;
  }
};

// Extent of a box's corners along one world axis.
void worldExtent(const Box& box, int axis, float& low, float& high) {
  // Starting bounds past any real coordinate let the first corner set both; a box with no vertices
  // leaves low above high.
  low = 1e30f;
  high = -1e30f;
  for (int i = 0; i < box.vertexCount; i++) {
    // Corner offsets are box-local: they are rotated by the transposed orientation, then moved by
    // the box position.
    Vec3 p = add(box.position, mulTransposedVec(box.orientation, box.vertices[i].position));
    float v = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    low = std::fmin(low, v);
    high = std::fmax(high, v);
  }
}

TEST_F(Dojo, EmptiesTheWorldAndBuildsFiftySevenStaticBoxes) {
  world.menCount = 2;
  world.humanCount = 0;
  placeMen();
  linkJoints();
  // The dojo is built after men and joints exist, so zero joints and wrestlers show that building
  // empties the world first.
  buildDojo(0);
  EXPECT_EQ(world.boxCount, 57);
  EXPECT_EQ(world.jointCount, 0);
  EXPECT_EQ(world.wrestlerCount, 0);
  EXPECT_EQ(world.shadowLength, 40.0f);
  for (int i = 0; i < world.boxCount; i++) {
    const Box& box = world.boxes[i];
    EXPECT_TRUE(box.isStatic) << i;
    EXPECT_EQ(box.material, i == 0 ? 1 : 0) << i;
    EXPECT_EQ(box.tag, 0) << "no sign outside the menu, box " << i;
    EXPECT_EQ(box.partners, nullptr) << i;
  }
  float low, high;
  worldExtent(world.boxes[0], 1, low, high);
  EXPECT_NEAR(high, -1.0f, 1e-4f);  // the floor's top
  const Box& platform = world.boxes[1];
  worldExtent(platform, 1, low, high);
  EXPECT_NEAR(low, -1.0f, 1e-4f);
  EXPECT_NEAR(high, 5.0f, 1e-4f);
  worldExtent(platform, 2, low, high);
  EXPECT_NEAR(high, 35.8f, 1e-3f);  // the sloping front reaches out at the bottom
  worldExtent(platform, 0, low, high);
  EXPECT_NEAR(high, 31.0f, 1e-4f);  // the sides stay vertical
  // The 24 panels sit on a square of half-side 54, centred 3 up.
  for (int p = 2; p < 26; p++) {
    const Box& panel = world.boxes[p];
    EXPECT_EQ(panel.breakThreshold, 40.0f);
    EXPECT_EQ(panel.densityFactor, 3.0f);
    EXPECT_EQ(panel.soundId, 2);
    EXPECT_EQ(panel.soundVolume, 0.6f);
    EXPECT_EQ(panel.invMass, 0.0f);
    Vec3 c = panel.position;
    EXPECT_NEAR(std::fmax(std::fabs(c.x), std::fabs(c.z)), 54.0f, 1e-3f) << p;
    EXPECT_NEAR(c.y, 3.0f, 1e-5f);
  }
  // The 31 blocks sit on a circle of radius 27 at height 5.
  for (int k = 26; k < 57; k++) {
    Vec3 c = world.boxes[k].position;
    EXPECT_NEAR(std::sqrt(c.x * c.x + c.z * c.z), 27.0f, 1e-3f) << k;
    EXPECT_NEAR(c.y, 5.0f, 1e-5f);
    // Each block lies along the circle: its long axis is square to the radius.
    EXPECT_NEAR(dot(row(world.boxes[k].orientation, 0), normalized(makeVec3(c.x, 0, c.z))), 0.0f, 1e-5f) << k;
  }
}

TEST_F(Dojo, HiddenEntryPanelIsTaggedOnTheMenuFrontPageOnly) {
  struct Case {
    int gameState, menuPage, tag;
  } cases[] = {{StateMenu, 0, 6}, {StateMenu, 1, 0}, {StateWaiting, 0, 0}, {StateHiddenPart, 0, 0}};
  for (const Case& c : cases) {
    world.gameState = c.gameState;
    world.menuPage = c.menuPage;
    buildDojo(0);
    int tagged = 0;
    for (int i = 0; i < world.boxCount; i++) tagged += world.boxes[i].tag != 0;
    EXPECT_EQ(tagged, c.tag ? 1 : 0) << "state " << c.gameState << " page " << c.menuPage;
    // Index 2 + 2 * 6 + 4 = 18, the panel at x = -27 on the z = -54 side.
    const Box& panel = world.boxes[2 + 2 * 6 + 4];
    EXPECT_EQ(panel.tag, c.tag);
    EXPECT_NEAR(panel.position.x, -27.0f, 1e-3f);
    EXPECT_NEAR(panel.position.z, -54.0f, 1e-3f);
  }
  world.menuPage = 0;
}

TEST_F(Dojo, EditorModeCastsLongShadows) {
  editorMode = 1;
  buildDojo(0);
  EXPECT_EQ(world.shadowLength, 200.0f);
}

TEST_F(Dojo, LaunchedBoxFliesToItsTarget) {
  buildDojo(0);
  Vec3 start = makeVec3(0, 40, -90), target = makeVec3(6, 12, 3);
  // Launching adds box 57 with material 7; each velocity component is the target minus start over
  // 30, e.g. z is (3 + 90) / 30 = 3.1.
  launchBox(start, target, 30, 7);
  ASSERT_EQ(world.boxCount, 58);
  const Box& box = world.boxes[57];
  EXPECT_FALSE(box.isStatic);
  EXPECT_EQ(box.material, 7);
  EXPECT_NEAR(box.mass, 48 * 1.2f * 1.2f * 1.2f * 3, 1e-2f);
  EXPECT_NEAR(box.velocity.x, 6.0f / 30, 1e-6f);
  EXPECT_NEAR(box.velocity.z, 93.0f / 30, 1e-6f);
  // Vertically, (12 - 40) / 30 = -0.933 plus a further 0.147 upward.
  EXPECT_NEAR(box.velocity.y, -28.0f / 30 + 0.147f, 1e-5f);
  EXPECT_EQ(box.soundId, 6);
  EXPECT_EQ(box.soundVolume, 0.01f);
  EXPECT_EQ(box.angularVelocity.x, 0.1f);
  EXPECT_EQ(box.angularVelocity.z, 0.1f);
}

}  // namespace
