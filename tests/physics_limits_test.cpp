// Worlds at the edge of what an arena can build: big piles, thin planks,
// fast and embedded boxes, and boxes built into one another.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/box_motion.h"
#include "physics/step_scratch.h"
#include "tests/physics_scene.h"

namespace {

class PhysicsLimits : public ::testing::Test {
 protected:
  void SetUp() override { resetPhysicsWorld(); }
  void TearDown() override { restoreRounding(); }
};

// A grid of cubes of half size 1, `layers` high, resting just above the ground.
void buildCubeGrid(int columns, int rows, int layers) {
  for (int l = 0; l < layers; l++)
    for (int c = 0; c < columns; c++)
      for (int r = 0; r < rows; r++)
        createBox(makeVec3(1, 1, 1), makeVec3(-8.0f + 2.02f * c, -9.0f + 2.02f * l, -12.0f + 2.02f * r), 2, 0.0625f);
}

float lowestFreeBox() {
  float lowest = 1e9f;
  for (int i = 0; i < world.boxCount; i++)
    if (!world.boxes[i].isStatic) lowest = std::fmin(lowest, world.boxes[i].position.y);
  return lowest;
}

// With more boxes than the old contact table could serve, every box keeps its
// support: nothing falls through the pile or the ground, and nothing is dropped.
TEST_F(PhysicsLimits, PileOf384CubesStaysAboveTheGround) {
  addGround();
  buildCubeGrid(8, 12, 4);
  ASSERT_EQ(world.boxCount, 385);
  int dropped = world.droppedContacts + world.droppedPenalties + world.droppedCaches;
  for (int step = 0; step < 300; step++) {
    runSteps(1);
    ASSERT_GT(lowestFreeBox(), -9.3f) << "a cube sank at step " << step;
  }
  EXPECT_EQ(world.droppedContacts + world.droppedPenalties + world.droppedCaches, dropped);
}

// Falling cubes end up resting on top of what they fell on, never under it.
TEST_F(PhysicsLimits, FallingCubesLandOnPlanksAndTheGround) {
  struct Case {
    const char* name;
    float half;        // the falling cube's half size
    float dropHeight;  // its centre's starting height
    float plankHalfThickness;  // 0: no plank, the cube falls onto the ground
    float restingY;    // where its centre comes to rest
  };
  const Case cases[] = {
      {"onto a thin plank", 1.0f, 3.0f, 0.05f, 1.05f},
      {"small cube onto a thin plank", 0.25f, 40.0f, 0.05f, 0.3f},
      {"from high onto the ground", 0.5f, 200.0f, 0.0f, -9.5f},
      {"tiny cube from high onto the ground", 0.25f, 200.0f, 0.0f, -9.75f},
  };
  for (const Case& c : cases) {
    resetPhysicsWorld();
    addGround();
    if (c.plankHalfThickness > 0.0f) {
      Box* plank = createBox(makeVec3(5, c.plankHalfThickness, 5), makeVec3(0, 0, 0), 0, 0.0625f);
      makeStatic(*plank);
    }
    Box* cube = createBox(makeVec3(c.half, c.half, c.half), makeVec3(0, c.dropHeight, 0), 0, 0.0625f);
    runSteps(700);
    EXPECT_NEAR(cube->position.y, c.restingY, 0.25f * c.half) << c.name;
    EXPECT_LT(std::fabs(cube->velocity.y), 0.02f) << c.name;
  }
}

// A cube built 3.5 units into the ground is pushed out, no faster than a
// slow walk, and comes to rest on the ground instead of flying off.
TEST_F(PhysicsLimits, EmbeddedBoxComesOutSlowly) {
  addGround();
  Box* box = createBox(makeVec3(4, 4, 4), makeVec3(0, -9.5f, 0), 0, 0.0625f);
  float highest = box->position.y;
  for (int step = 0; step < 600; step++) {
    runSteps(1);
    ASSERT_LT(box->velocity.y, 0.05f) << "launched at step " << step;
    highest = std::fmax(highest, box->position.y);
  }
  EXPECT_LT(highest, -5.9f);
  EXPECT_NEAR(box->position.y, -6.0f, 0.2f);
}

// A two-layer pile comes to rest and falls asleep; a box dropped on it wakes it.
TEST_F(PhysicsLimits, RestingTwoLayerPileSleepsAndWakesWhenHit) {
  addGround();
  buildCubeGrid(4, 4, 2);
  runSteps(600);
  int awake = 0;
  for (int i = 1; i < world.boxCount; i++) awake += !world.boxes[i].asleep;
  EXPECT_EQ(awake, 0);
  Box* dropped = createBox(makeVec3(1, 1, 1), makeVec3(-8.0f, 0.0f, -12.0f), 0, 0.0625f);
  runSteps(60);
  EXPECT_EQ(world.boxes[1 + 16].asleep, 0) << "the top cube under the dropped one wakes";
  EXPECT_GT(dropped->position.y, -6.0f);
}

// 480 cubes built in one spot push one another apart without flying off
// (each pair's push is capped, and a box takes part in a bounded number of
// pairs per step), and no contact finds the tables full.
TEST_F(PhysicsLimits, BoxesBuiltInOneSpotPartWithoutFlying) {
  addGround();
  for (int i = 0; i < 480; i++) createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  int dropped = world.droppedContacts + world.droppedPenalties + world.droppedCaches;
  for (int step = 0; step < 30; step++) {
    runSteps(1);
    for (int i = 1; i < world.boxCount; i++)
      ASSERT_LT(lengthSquared(world.boxes[i].velocity), 0.5f * 0.5f) << "box " << i << " at step " << step;
    ASSERT_LE(stepScratch.penaltyCount, 480 * maxOverlapsPerBox);
  }
  EXPECT_EQ(world.droppedContacts + world.droppedPenalties + world.droppedCaches, dropped);
}

}  // namespace
