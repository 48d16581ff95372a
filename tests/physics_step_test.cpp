// The step: resting, sleeping, friction, impacts, and a golden hash of a
// fixed scene (the debris limit: physics_stacking_test).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "physics/box_motion.h"
#include "physics/step_scratch.h"
#include "tests/physics_scene.h"

namespace {

class PhysicsStep : public ::testing::Test {
 protected:
  void SetUp() override { resetPhysicsWorld(); }
  void TearDown() override {
    world.gravity = -0.0098f;
    restoreRounding();
  }
};

float lowestPoint(const Box& box) {
  float lowest = 1e9f;
  for (int i = 0; i < box.vertexCount; i++) {
    Vec3 p = add(mulTransposedVec(box.orientation, box.vertices[i].position), box.position);
    lowest = std::fmin(lowest, p.y);
  }
  return lowest;
}

TEST_F(PhysicsStep, QuietBoxSleepsInThe31stStep) {
  world.gravity = 0.0f;
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 5, 0), 0, 0.0625f);
  runSteps(30);
  EXPECT_EQ(box->asleep, 0);
  EXPECT_EQ(box->sleepCounter, 30);
  runSteps(1);
  EXPECT_EQ(box->asleep, 1);
}

TEST_F(PhysicsStep, BoxInMidAirFalls) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 5, 0), 0, 0.0625f);
  runSteps(1);
  EXPECT_FLOAT_EQ(box->velocity.y, -0.0098f);
  runSteps(1);  // q ≈ 10.7 now: the quiet count starts again
  EXPECT_EQ(box->sleepCounter, 0);
  EXPECT_LT(box->position.y, 5.0f);
}

// Nothing falls for ever: a box and a jointed pair that miss every floor stop
// at the world's bottom, with finite poses however long they lie there.
TEST_F(PhysicsStep, FallingOutOfTheWorldEndsAtItsBottom) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, worldBottom + 30, 0), 0, 0.0625f);
  box->velocity = makeVec3(3, -40, 0);
  box->angularVelocity = makeVec3(0.2f, 0, 0);
  Box* upper = createBox(makeVec3(0.3f, 1, 0.3f), makeVec3(50, 20, 0), 0, 0.0625f);
  Box* lower = createBox(makeVec3(0.3f, 1, 0.3f), makeVec3(50, 18, 0), 0, 0.0625f);
  Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
  addJoint(upper, lower, makeVec3(0, -1, 0), makeVec3(0, 1, 0), down, down, side, side, 0, 0.25f, 0.1f);
  linkJoints();
  runSteps(1);
  EXPECT_EQ(box->position.y, worldBottom);
  EXPECT_EQ(lengthSquared(box->velocity), 0.0f);
  EXPECT_EQ(lengthSquared(box->angularVelocity), 0.0f);
  for (int i = 0; i < 30; i++) {
    runSteps(1000);
    for (const Box* b : {box, upper, lower}) {
      ASSERT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y) && std::isfinite(b->position.z));
      ASSERT_GE(b->position.y, worldBottom);
      ASSERT_LT(lengthSquared(b->velocity), 15.0f * 15.0f);  // a fall of 10000 reaches 14 a step
    }
  }
  EXPECT_LT(upper->position.y, worldBottom + 3);
  EXPECT_LT(lengthSquared(upper->velocity), 0.01f);
}

TEST_F(PhysicsStep, DroppedBoxRestsAndSleepsOnTheGround) {
  addGround();
  Box* box = createBox(makeVec3(1, 0.5f, 1.5f), makeVec3(0, -7, 0), 0, 0.0625f);
  int steps = 0;
  while (!box->asleep && steps < 2000) {
    runSteps(1);
    steps += 1;
    // The landing step may overlap by up to one step's travel (0.24 here);
    // penalty forces then lift the box until it is quiet enough to sleep.
    ASSERT_GT(lowestPoint(*box), -10.25f) << "sank at step " << steps;
  }
  ASSERT_EQ(box->asleep, 1) << "still awake after " << steps << " steps";
  EXPECT_GT(lowestPoint(*box), -10.12f);
  Vec3 rest = box->position;
  runSteps(100);
  EXPECT_EQ(box->position.y, rest.y);
  EXPECT_EQ(box->asleep, 1);
}

// Head-on at 0.6 per step (more than half a block's width): they must not pass.
TEST_F(PhysicsStep, FastBoxesCollideWithoutTunnelling) {
  world.gravity = 0.0f;
  Box* left = createBox(makeVec3(1, 1, 1), makeVec3(-3, 0, 0), 0, 0.0625f);
  Box* right = createBox(makeVec3(1, 1, 1), makeVec3(3, 0, 0), 0, 0.0625f);
  left->velocity = makeVec3(0.6f, 0, 0);
  right->velocity = makeVec3(-0.6f, 0, 0);
  for (int i = 0; i < 60; i++) {
    runSteps(1);
    ASSERT_LT(left->position.x, right->position.x) << "passed through at step " << i;
  }
  // They stop each other: what speed is left may be rounding, but not a closing one.
  EXPECT_LE(left->velocity.x, 1e-6f);
  EXPECT_GE(right->velocity.x, -1e-6f);
}

TEST_F(PhysicsStep, FrictionIsLimitedToTheCone) {
  addGround();
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, -9.01f, 0), 0, 0.0625f);
  box->velocity = makeVec3(0.5f, 0, 0);
  runSteps(2);  // the second step is the first with gravity pressing the block down
  ASSERT_EQ(stepScratch.contactCount, 4);
  int loaded = 0;  // friction tips the block: the trailing corners may lift
  for (int i = 0; i < stepScratch.contactCount; i++) {
    const ContactPoint& c = stepScratch.contactPoints[i];
    float pn = dot(c.impulse, c.normal);
    if (pn <= 0.0f) {
      EXPECT_EQ(lengthSquared(c.impulse), 0.0f) << "a separating contact keeps no impulse";
      continue;
    }
    loaded += 1;
    Vec3 tangent = sub(c.impulse, scale(c.normal, pn));
    EXPECT_NEAR(std::sqrt(lengthSquared(tangent)), 0.9f * pn, 1e-5f * pn) << i;
  }
  EXPECT_GE(loaded, 2);
  EXPECT_GT(box->velocity.x, 0.0f);  // slides on, slower
  EXPECT_LT(box->velocity.x, 0.5f);
}

// A hard landing records its impact; the same contact warm-started from the
// cache next step does not count as a new impact.
TEST_F(PhysicsStep, OnlyFreshContactGroupsCountAsImpacts) {
  addGround();
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, -9.01f, 0), 0, 0.0625f);
  box->velocity = makeVec3(0, -0.5f, 0);
  runSteps(1);
  float level = box->impactLevel;
  EXPECT_GT(level, 0.3f * 0.94f);
  EXPECT_NE(box->contactCache, nullptr);
  box->velocity = makeVec3(0, -0.5f, 0);  // hit again, now with cached impulses
  runSteps(1);
  ASSERT_GT(stepScratch.contactCount, 0);
  EXPECT_EQ(stepScratch.contactPoints[0].warmStarted, 1);
  EXPECT_FLOAT_EQ(box->impactLevel, level * 0.94f);
}

// A pile of 40 boxes dropped onto the ground comes to rest: nothing sinks or
// tunnels, and the boxes fall asleep. Two boxes pressed side by side with an
// overlap too thin for the penalty force to move them (a few float steps)
// keep resetting each other's quiet count, so such a pair may stay awake,
// but it must be still. A box leaning on its neighbours may fall asleep with
// a corner a little in the ground.
TEST_F(PhysicsStep, PileOfFortyBoxesComesToRest) {
  addGround();
  for (int i = 0; i < 40; i++) {
    int column = i % 8, layer = i / 8;
    createBox(makeVec3(1.2f, 0.8f, 1.0f), makeVec3(-9.0f + 2.6f * column, -8.5f + 2.0f * layer, 0.3f * layer),
              i % 5, 0.0625f);
  }
  runSteps(1500);
  Vec3 settled[41];
  for (int i = 1; i < world.boxCount; i++) settled[i] = world.boxes[i].position;
  runSteps(200);
  int asleep = 0;
  for (int i = 1; i < world.boxCount; i++) {
    const Box& box = world.boxes[i];
    asleep += box.asleep;
    EXPECT_EQ(box.disabled, 0);
    EXPECT_GT(lowestPoint(box), -10.2f) << "box " << i << " sank";
    EXPECT_LT(lengthSquared(sub(box.position, settled[i])), 1e-6f) << "box " << i << " still moves";
  }
  EXPECT_GE(asleep, 32);
}

// FNV-1a over the bytes of every box's pose and velocities.
uint64_t worldHash() {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ull;
  };
  for (int i = 0; i < world.boxCount; i++) {
    const Box& b = world.boxes[i];
    mix(&b.position, sizeof b.position);
    mix(&b.orientation, sizeof b.orientation);
    mix(&b.velocity, sizeof b.velocity);
    mix(&b.angularVelocity, sizeof b.angularVelocity);
    mix(&b.disabled, 1);
  }
  return hash;
}

// Any change to the simulation's arithmetic changes this value. If a change
// is intended, check the behaviour tests and then store the new value.
TEST_F(PhysicsStep, FixedSceneIsBitForBitReproducible) {
  addGround();
  for (int i = 0; i < 12; i++)
    createBox(makeVec3(0.8f, 0.6f, 1.1f), makeVec3(0.7f * (i % 3), -8.0f + 1.7f * i, 0.4f * (i % 2)), 0, 0.0625f);
  Box* anchor = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(8, 6, 0), 0, 0.0625f);
  makeStatic(*anchor);
  Box* previous = anchor;
  Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
  for (int i = 0; i < 4; i++) {
    Box* link = createBox(makeVec3(0.3f, 1.0f, 0.3f), makeVec3(8 + 1.3f * (i + 1), 6, 0), 0, 0.0625f);
    Vec3 anchorA = i == 0 ? makeVec3(0, -0.5f, 0) : makeVec3(0, -1, 0);
    addJoint(previous, link, anchorA, makeVec3(0, 1, 0), down, down, side, side, 0, 0.25f, 0.1f);
    previous = link;
  }
  linkJoints();
  runSteps(400);
  EXPECT_EQ(worldHash(), 0xc8db5776ca2f2ba6ull) << std::hex << worldHash();
}

}  // namespace
