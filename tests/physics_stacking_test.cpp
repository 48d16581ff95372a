// Plain boxes built into structures: stacks and pyramids stand and sleep,
// resting boxes stay on the surface, friction holds up to its angle, a heavy
// box on a light one makes no energy, and the debris limit leaves resting
// structures alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/world_hash.h"
#include "physics/box_motion.h"
#include "physics/step_scratch.h"
#include "tests/physics_scene.h"

namespace {

class PhysicsStacking : public ::testing::Test {
 protected:
  void SetUp() override { resetPhysicsWorld(); }
  void TearDown() override { restoreRounding(); }
};

Box* addCube(Vec3 at) { return createBox(makeVec3(1, 1, 1), at, 0, 0.0625f); }

// A column of `count` cubes standing on the ground (top at y = -10).
std::vector<Box*> addStack(int count) {
  std::vector<Box*> cubes;
  for (int i = 0; i < count; i++) cubes.push_back(addCube(makeVec3(0, -9.0f + 2.0f * i, 0)));
  return cubes;
}

// Rows of cubes, each row one shorter and resting on the gaps of the one below.
std::vector<Box*> addPyramid(int rows) {
  std::vector<Box*> cubes;
  for (int r = 0; r < rows; r++) {
    int n = rows - r;
    for (int i = 0; i < n; i++) cubes.push_back(addCube(makeVec3(2.1f * (i - 0.5f * (n - 1)), -9.0f + 2.0f * r, 0)));
  }
  return cubes;
}

float lowestPoint(const Box& box) {
  float lowest = 1e9f;
  for (int i = 0; i < box.vertexCount; i++)
    lowest = std::fmin(lowest, add(mulTransposedVec(box.orientation, box.vertices[i].position), box.position).y);
  return lowest;
}

float largestMove(const std::vector<Box*>& cubes, const std::vector<Vec3>& from) {
  float largest = 0;
  for (size_t i = 0; i < cubes.size(); i++)
    largest = std::fmax(largest, std::sqrt(lengthSquared(sub(cubes[i]->position, from[i]))));
  return largest;
}

std::vector<Vec3> positionsOf(const std::vector<Box*>& cubes) {
  std::vector<Vec3> at;
  for (const Box* b : cubes) at.push_back(b->position);
  return at;
}

// 20 s at 120 steps a second: the structure barely moves and ends asleep.
TEST_F(PhysicsStacking, StackAndPyramidStandAndSleep) {
  struct Case {
    const char* name;
    bool pyramid;
    int size;
    float allowedMove;
  };
  const Case cases[] = {{"stack of 10", false, 10, 0.2f}, {"stack of 20", false, 20, 0.2f}, {"pyramid of 55", true, 10, 0.1f}};
  for (const Case& c : cases) {
    resetPhysicsWorld();
    addGround();
    std::vector<Box*> cubes = c.pyramid ? addPyramid(c.size) : addStack(c.size);
    std::vector<Vec3> built = positionsOf(cubes);
    float largest = 0;
    for (int second = 0; second < 20; second++) {
      runSteps(120);
      largest = std::fmax(largest, largestMove(cubes, built));
    }
    EXPECT_LE(largest, c.allowedMove) << c.name;
    int awake = 0;
    for (const Box* b : cubes) awake += !b->asleep;
    EXPECT_EQ(awake, 0) << c.name;
  }
}

// 210 cubes are far more than the debris limit allows free and moving, but
// once built they rest: none is removed, and the pyramid holds its shape.
TEST_F(PhysicsStacking, BigPyramidKeepsEveryBox) {
  addGround();
  std::vector<Box*> cubes = addPyramid(20);
  ASSERT_EQ(cubes.size(), 210u);
  std::vector<Vec3> built = positionsOf(cubes);
  runSteps(600);
  int removed = 0, awake = 0;
  for (const Box* b : cubes) removed += b->disabled, awake += !b->asleep;
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(awake, 0);
  EXPECT_LE(largestMove(cubes, built), 0.1f);
}

// Resting boxes sit on the surface, not in it, also under a heavy load.
TEST_F(PhysicsStacking, RestingBoxesStayOnTheSurface) {
  addGround();
  Box* cube = addCube(makeVec3(0, -9, 0));
  Box* slab = createBox(makeVec3(3, 0.25f, 3), makeVec3(20, -9.75f, 0), 0, 0.0625f);
  Box* block = addCube(makeVec3(20, -8.5f, 0));
  scaleDensity(*block, 16.0f * slab->mass / block->mass);
  float cubeDepth = 0, blockDepth = 0;
  for (int s = 0; s < 600; s++) {
    runSteps(1);
    if (s < 120) continue;  // the first contact may overlap by a step's fall
    cubeDepth = std::fmax(cubeDepth, -10.0f - lowestPoint(*cube));
    blockDepth = std::fmax(blockDepth, slab->position.y + 0.25f - lowestPoint(*block));
  }
  EXPECT_LE(cubeDepth, 0.01f);
  EXPECT_LE(blockDepth, 0.03f);
  EXPECT_GT(slab->position.y, -9.75f - 0.03f);
}

// Friction 0.9 holds a block up to atan(0.9) ≈ 42°; above that it slides.
TEST_F(PhysicsStacking, RampHoldsUpToTheFrictionAngle) {
  struct Case {
    float degrees;
    bool slides;
  };
  const Case cases[] = {{40, false}, {41, false}, {44, true}};
  for (const Case& c : cases) {
    resetPhysicsWorld();
    float angle = c.degrees * 3.14159265f / 180.0f;
    Vec3 along = makeVec3(std::cos(angle), std::sin(angle), 0), up = makeVec3(-std::sin(angle), std::cos(angle), 0);
    Mat3 tilt;
    setRow(tilt, 0, along);
    setRow(tilt, 1, up);
    setRow(tilt, 2, makeVec3(0, 0, 1));
    Box* ramp = createBox(makeVec3(12, 0.5f, 4), makeVec3(0, 0, 0), 0, 0.0625f);
    ramp->orientation = tilt;
    makeStatic(*ramp);
    // A flat block, which slides long before it could tip over.
    Box* block = createBox(makeVec3(1, 0.5f, 1), scale(up, 0.999f), 0, 0.0625f);
    block->orientation = tilt;
    Vec3 start = block->position;
    runSteps(240);
    float moved = std::sqrt(lengthSquared(sub(block->position, start)));
    if (c.slides)
      EXPECT_GT(moved, 0.5f) << c.degrees << "°";
    else
      EXPECT_LT(moved, 0.02f) << c.degrees << "°";
  }
}

// Kinetic plus potential energy of the movable boxes (per-step units).
float energy(const std::vector<Box*>& boxes) {
  float sum = 0;
  for (const Box* b : boxes)
    sum += 0.5f * b->mass * lengthSquared(b->velocity) + 0.5f * b->inertia * lengthSquared(b->angularVelocity) -
           b->mass * world.gravity * b->position.y;
  return sum;
}

// A box 100 times denser than the one it stands on may press it in a little,
// but the pair never gains energy and nothing is thrown.
TEST_F(PhysicsStacking, HeavyBoxOnLightBoxMakesNoEnergy) {
  addGround();
  Box* light = createBox(makeVec3(1.5f, 0.5f, 1.5f), makeVec3(0, -9.5f, 0), 0, 0.0625f);
  Box* heavy = addCube(makeVec3(0, -8.0f, 0));
  scaleDensity(*heavy, 100.0f * light->mass / heavy->mass);
  std::vector<Box*> boxes = {light, heavy};
  float start = energy(boxes);
  // A speed read after a step already holds the next step's gravity (half of
  // g² per unit mass), and the boxes, built touching, fall freely for two
  // steps before they overlap (half of g² each).
  float slack = 2.0f * world.gravity * world.gravity * (light->mass + heavy->mass);
  float most = start, highest = heavy->position.y, deepest = 0;
  for (int s = 0; s < 600; s++) {
    runSteps(1);
    most = std::fmax(most, energy(boxes));
    highest = std::fmax(highest, heavy->position.y);
    deepest = std::fmax(deepest, -10.0f - lowestPoint(*light));
  }
  EXPECT_LE(most, start + slack);
  EXPECT_LE(highest, -8.0f);
  EXPECT_LT(deepest, 0.1f);
  EXPECT_EQ(heavy->asleep, 1);
}

// The debris limit removes the lightest free box only while more than 90 are
// awake and moving for a while; boxes asleep in a structure never count.
TEST_F(PhysicsStacking, DebrisLimitCountsAwakeMovingBoxes) {
  struct Case {
    int freeBoxes;
    int asleep;
    bool removed;
  };
  const Case cases[] = {{91, 0, true}, {90, 0, false}, {120, 40, false}};
  for (const Case& c : cases) {
    resetPhysicsWorld();
    world.gravity = 0.0f;
    for (int i = 0; i < c.freeBoxes; i++) {
      Box* b = addCube(makeVec3(5.0f * i, 0, 0));
      b->velocity = makeVec3(0, 0.01f, 0);
      b->asleep = i < c.asleep;
    }
    Box* light = &world.boxes[c.freeBoxes - 1];
    scaleDensity(*light, 0.5f);
    runSteps(120);
    int disabled = 0;
    for (int i = 0; i < world.boxCount; i++) disabled += world.boxes[i].disabled;
    EXPECT_EQ(disabled, 0) << c.freeBoxes << ": a moment's crowd is tolerated";
    runSteps(60);
    EXPECT_EQ(light->disabled, c.removed ? 1 : 0) << c.freeBoxes;
    world.gravity = -0.0098f;
  }
}

// What the next step reads must be in the world's hash: a resting pair's
// cached points (its warm starts follow them) and the debris limit's count of
// crowded steps. Two worlds that differ there would part later.
TEST_F(PhysicsStacking, HashSeesCachedPointsAndDebrisCount) {
  addGround();
  addStack(2);
  runSteps(30);
  ContactCache* anchored = nullptr;
  for (int i = 0; i < world.boxCount && !anchored; i++)
    for (ContactCache* c = world.boxes[i].contactCache; c && !anchored; c = c->next)
      if (c->anchored) anchored = c;
  ASSERT_NE(anchored, nullptr);
  const uint64_t before = worldHash();
  const Vec3 anchor = anchored->anchors[0];
  anchored->anchors[0].x += 0.001f;
  EXPECT_NE(worldHash(), before) << "a cached point moved";
  anchored->anchors[0] = anchor;
  ASSERT_EQ(worldHash(), before);
  world.debrisCrowdedSteps += 1;
  EXPECT_NE(worldHash(), before) << "the debris count changed";
}

}  // namespace
