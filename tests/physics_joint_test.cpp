// Joints: limits, hinges, damping; breaking into fragments; cut planes.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/box_motion.h"
#include "physics/break_box.h"
#include "physics/cut_plane.h"
#include "physics/step_scratch.h"
#include "tests/physics_scene.h"

namespace {

class PhysicsJoint : public ::testing::Test {
 protected:
  void SetUp() override { resetPhysicsWorld(); }
  void TearDown() override { restoreRounding(); }
};

Vec3 worldPoint(const Box& box, Vec3 local) { return add(mulTransposedVec(box.orientation, local), box.position); }

float anchorGap(const Joint& j) {
  return std::sqrt(lengthSquared(sub(worldPoint(*j.bodyA, j.anchorA), worldPoint(*j.bodyB, j.anchorB))));
}

float swingSineSquared(const Joint& j) {
  return lengthSquared(cross(mulTransposedVec(j.bodyA->orientation, j.axisA), mulTransposedVec(j.bodyB->orientation, j.axisB)));
}

float twistSineSquared(const Joint& j) {
  return lengthSquared(
      cross(mulTransposedVec(j.bodyA->orientation, j.twistAxisA), mulTransposedVec(j.bodyB->orientation, j.twistAxisB)));
}

// Squared sine of the twist alone: w1 turned back by the swing, against w2.
float pureTwistSineSquared(const Joint& j) {
  Vec3 u1 = mulTransposedVec(j.bodyA->orientation, j.axisA);
  Vec3 u2 = mulTransposedVec(j.bodyB->orientation, j.axisB);
  Vec3 c = cross(u1, u2);
  float theta = std::atan2(std::sqrt(lengthSquared(c)), dot(u1, u2));
  Vec3 w1 = mulTransposedVec(j.bodyA->orientation, j.twistAxisA);
  rotateAboutAxis(w1, normalized(c), std::cos(-theta), std::sin(-theta));
  return lengthSquared(cross(w1, mulTransposedVec(j.bodyB->orientation, j.twistAxisB)));
}

// A static box with `links` boxes hanging below it on ball joints (links 1.6 long).
void buildChain(int links, float swingLimit, float twistLimit) {
  Box* previous = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(0, 10, 0), 0, 0.0625f);
  makeStatic(*previous);
  Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
  for (int i = 0; i < links; i++) {
    Box* link = createBox(makeVec3(0.2f, 0.8f, 0.2f), makeVec3(0, 10 - 0.5f - 0.8f - 1.6f * i, 0), 0, 0.0625f);
    Vec3 anchorA = i == 0 ? makeVec3(0, -0.5f, 0) : makeVec3(0, -0.8f, 0);
    addJoint(previous, link, anchorA, makeVec3(0, 0.8f, 0), down, down, side, side, 0, swingLimit, twistLimit);
    previous = link;
  }
  linkJoints();
}

// Kicked sideways and twisted, the chain swings and stays together; the
// limits hold (the kick's first swings may overshoot a little) and the
// swinging dies down.
TEST_F(PhysicsJoint, ChainSwingsWithinItsLimitsAndSettles) {
  const float swingLimit = 0.25f, twistLimit = 0.04f;  // 30° swing, about 11.5° twist
  buildChain(5, swingLimit, twistLimit);
  Box& last = world.boxes[5];
  last.velocity = makeVec3(0.3f, 0, 0.1f);
  last.angularVelocity = makeVec3(0, 0.2f, 0);
  const int periods = 4, periodSteps = 300;
  float gap[periods] = {}, swing[periods] = {}, twist[periods] = {}, reach[periods] = {};
  for (int step = 0; step < periods * periodSteps; step++) {
    runSteps(1);
    int p = step / periodSteps;
    reach[p] = std::fmax(reach[p], std::fabs(last.position.x));
    for (int j = 0; j < world.jointCount; j++) {
      gap[p] = std::fmax(gap[p], anchorGap(world.joints[j]));
      swing[p] = std::fmax(swing[p], swingSineSquared(world.joints[j]));
      twist[p] = std::fmax(twist[p], pureTwistSineSquared(world.joints[j]));
    }
  }
  EXPECT_LT(gap[0], 0.1f);
  EXPECT_LT(swing[0], swingLimit * 1.1f);
  EXPECT_LT(twist[0], twistLimit * 2.5f);
  for (int p = 1; p < periods; p++) {
    EXPECT_LT(gap[p], 0.05f) << p;
    EXPECT_LT(swing[p], swingLimit) << p;
    EXPECT_LT(twist[p], twistLimit) << p;
    EXPECT_LT(reach[p], reach[p - 1]) << p;
  }
}

// A link on a ball joint released level swings down, whatever the direction
// it points in and whether its twist axes lie across it or along it: the
// twist row measures only the twist, never the swing.
TEST_F(PhysicsJoint, LevelPendulumSwingsDown) {
  const Vec3 down = makeVec3(0, -1, 0);
  const Vec3 twistAxes[] = {makeVec3(1, 0, 0), makeVec3(0, 0, 1), down};
  for (Vec3 twistAxis : twistAxes) {
    for (int d = 0; d < 24; d++) {
      resetPhysicsWorld();
      float angle = d * 6.2831853f / 24.0f;
      Vec3 out = makeVec3(std::cos(angle), 0, std::sin(angle));
      Box* top = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(0, 10, 0), 0, 0.0625f);
      makeStatic(*top);
      Box* link = createBox(makeVec3(0.2f, 0.8f, 0.2f), add(makeVec3(0, 9.5f, 0), scale(out, 0.8f)), 0, 0.0625f);
      // Turn the link a quarter turn so that its hanging axis points along `out`.
      Vec3 turnAxis = normalized(cross(down, out));
      Vec3 rows[3] = {makeVec3(1, 0, 0), makeVec3(0, 1, 0), makeVec3(0, 0, 1)};
      for (int r = 0; r < 3; r++) setRow(link->orientation, r, rotateAboutAxis(rows[r], turnAxis, 0.0f, -1.0f));
      addJoint(top, link, makeVec3(0, -0.5f, 0), makeVec3(0, 0.8f, 0), down, down, twistAxis, twistAxis, 0, 2.0f,
               0.04f);
      linkJoints();
      float lowest = link->position.y;
      for (int i = 0; i < 300; i++) {
        runSteps(1);
        lowest = std::fmin(lowest, link->position.y);
      }
      EXPECT_LT(lowest, 9.0f) << "direction " << d << ", twist axis " << twistAxis.x << " " << twistAxis.y << " "
                              << twistAxis.z;
    }
  }
}

TEST_F(PhysicsJoint, HingeKeepsItsTwistAxesAligned) {
  world.gravity = 0.0f;
  Box* a = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(0, 0, 0), 0, 0.0625f);
  Box* b = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(0, -1, 0), 0, 0.0625f);
  Vec3 down = makeVec3(0, -1, 0), axis = makeVec3(1, 0, 0);
  addJoint(a, b, makeVec3(0, -0.5f, 0), makeVec3(0, 0.5f, 0), down, down, axis, axis, 1.0f, 2.0f, 0.0f);
  linkJoints();
  b->angularVelocity = makeVec3(0.05f, 0.1f, 0.05f);  // bend about the hinge, twist across it
  float worst = 0;
  for (int i = 0; i < 300; i++) {
    runSteps(1);
    worst = std::fmax(worst, twistSineSquared(world.joints[0]));
    EXPECT_EQ(world.joints[0].activeRows & 4, 4);
  }
  EXPECT_LT(worst, 0.01f);
  world.gravity = -0.0098f;
}

// Which rows a joint switches on, and what happens to the swing accumulator.
TEST_F(PhysicsJoint, PreparationChoosesTheRows) {
  struct Case {
    float hinge, swingLimit, twistLimit;
    int rows;
  };
  const Case cases[] = {
      {0, 0.1f, 0.1f, 0},    // aligned axes: σ = 0, no row
      {0, 0.0f, 0.1f, 1},    // σ = 0 still reaches a limit of 0
      {1, 0.1f, -1.0f, 4},   // a hinge ignores the twist limit
  };
  for (const Case& c : cases) {
    resetPhysicsWorld();
    Box* a = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
    Box* b = createBox(makeVec3(1, 1, 1), makeVec3(0, -2, 0), 0, 0.0625f);
    Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
    Joint* j = addJoint(a, b, makeVec3(0, -1, 0), makeVec3(0, 1, 0), down, down, side, side, c.hinge, c.swingLimit,
                        c.twistLimit);
    linkJoints();
    j->swingImpulse = 0.5f;
    prepareJoint(*j);
    EXPECT_EQ(j->activeRows, c.rows) << c.hinge << " " << c.swingLimit;
    EXPECT_EQ(j->swingImpulse, 0.5f);  // kept, whether the row is on or off
  }
}

TEST_F(PhysicsJoint, JointToAStaticBoxDampsSpinByAFifth) {
  Box* fixed = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  makeStatic(*fixed);
  Box* spinning = createBox(makeVec3(1, 1, 1), makeVec3(0, -2, 0), 0, 0.0625f);
  Vec3 down = makeVec3(0, -1, 0), side = makeVec3(1, 0, 0);
  Joint* j = addJoint(fixed, spinning, makeVec3(0, -1, 0), makeVec3(0, 1, 0), down, down, side, side, 0, 0.5f, 0.5f);
  linkJoints();
  spinning->angularVelocity = makeVec3(0, 0.1f, 0);
  prepareJoint(*j);
  EXPECT_NEAR(spinning->angularVelocity.y, 0.08f, 1e-7f);
}

float tableVolume6(int from) {
  float sum = 0;
  for (int i = from; i < world.boxCount; i++) sum += world.boxes[i].volume6;
  return sum;
}

TEST_F(PhysicsJoint, BrokenStaticPlankBecomesMovableFragmentsOfTheSameVolume) {
  Box* plank = createBox(makeVec3(4, 0.5f, 1), makeVec3(3, 2, 1), 7, 0.0625f);
  rotateRows02(plank->orientation, 0.4f);
  makeStatic(*plank);
  setBreakThreshold(*plank, 40);
  plank->soundId = 2;
  plank->soundVolume = 3.0f;
  plank->tag = 17;
  plank->textureOrigin = makeVec3(1, 1, 1);
  world.fragmentsHarden = 1;
  float volume = plank->volume6;
  stepScratch.events = PhysicsEvents{};
  ASSERT_TRUE(breakBox(*plank, worldPoint(*plank, makeVec3(1, 0.5f, 0))));
  EXPECT_EQ(plank->disabled, 1);
  EXPECT_EQ(stepScratch.events.firstBrokenTag, 17);  // the menu reads it after the step
  int fragments = world.boxCount - 1;
  EXPECT_GE(fragments, 2);
  EXPECT_LE(fragments, 5);
  EXPECT_NEAR(tableVolume6(1), volume, volume * 1e-4f);
  for (int i = 1; i < world.boxCount; i++) {
    const Box& f = world.boxes[i];
    EXPECT_EQ(f.isStatic, 0);
    EXPECT_GT(f.invMass, 0.0f);
    EXPECT_EQ(f.breakThreshold, 120.0f);
    EXPECT_EQ(f.soundId, 2);
    EXPECT_EQ(f.material, 7);
    EXPECT_EQ(lengthSquared(f.velocity), 0.0f);
    EXPECT_EQ(f.orientation.m[0][0], plank->orientation.m[0][0]);
    EXPECT_NEAR(f.centroid.x, 0.0f, 1e-4f);
    // The fragment's own centre h sits 1 % further out than in the plank,
    // and its texture continues where the plank's was.
    Vec3 h = sub(f.textureOrigin, plank->textureOrigin);
    Vec3 expected = worldPoint(*plank, scale(h, 1.01f));
    EXPECT_NEAR(f.position.x, expected.x, 1e-4f);
    EXPECT_NEAR(f.position.z, expected.z, 1e-4f);
    EXPECT_TRUE(containsPoint(*plank, h));
  }
}

TEST_F(PhysicsJoint, HeavyBoxBreaksAPlankInTheStep) {
  Box* plank = createBox(makeVec3(4, 0.3f, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  makeStatic(*plank);
  setBreakThreshold(*plank, 10);
  Box* heavy = createBox(makeVec3(1, 1, 1), makeVec3(0, 1.5f, 0), 0, 0.0625f);
  scaleDensity(*heavy, 5);
  heavy->velocity = makeVec3(0, -0.4f, 0);
  float volume = plank->volume6;
  runSteps(5);
  ASSERT_EQ(plank->disabled, 1);
  EXPECT_GT(world.boxCount, 2);
  EXPECT_NEAR(tableVolume6(2), volume, volume * 1e-4f);
}

// Each joint end on a breaking box moves to the fragment of its anchor's cell
// and keeps its world point (up to the fragment's 1 % push outwards).
TEST_F(PhysicsJoint, BreakingHandsEachJointEndToItsFragment) {
  Box* left = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(-4.5f, 0, 0), 0, 0.0625f);
  Box* beam = createBox(makeVec3(4, 0.5f, 0.5f), makeVec3(0, 0, 0), 0, 0.0625f);
  Box* right = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(4.5f, 0, 0), 0, 0.0625f);
  Vec3 x = makeVec3(1, 0, 0), y = makeVec3(0, 1, 0);
  Joint* j1 = addJoint(beam, left, makeVec3(-3.9f, 0, 0), makeVec3(0.5f, 0, 0), x, x, y, y, 0, 0.5f, 0.5f);
  Joint* j2 = addJoint(right, beam, makeVec3(-0.5f, 0, 0), makeVec3(3.9f, 0, 0), x, x, y, y, 0, 0.5f, 0.5f);
  linkJoints();
  Vec3 before1 = worldPoint(*beam, j1->anchorA), before2 = worldPoint(*beam, j2->anchorB);
  ASSERT_TRUE(breakBox(*beam, makeVec3(0, 0.5f, 0)));
  ASSERT_NE(j1->bodyA, beam);
  ASSERT_NE(j2->bodyB, beam);
  EXPECT_TRUE(isInBoxTable(j1->bodyA));
  EXPECT_TRUE(containsPoint(*j1->bodyA, j1->anchorA));
  EXPECT_TRUE(containsPoint(*j2->bodyB, j2->anchorB));
  EXPECT_LT(lengthSquared(sub(worldPoint(*j1->bodyA, j1->anchorA), before1)), 0.05f * 0.05f);
  EXPECT_LT(lengthSquared(sub(worldPoint(*j2->bodyB, j2->anchorB), before2)), 0.05f * 0.05f);
  EXPECT_EQ(j1->bodyB, left);
  EXPECT_EQ(j2->bodyA, right);
}

TEST_F(PhysicsJoint, BreakingRefusesNearAFullTable) {
  for (int i = 0; i < maxBoxes - 9; i++) createBox(makeVec3(1, 1, 1), makeVec3(3.0f * i, 0, 0), 0, 0.0625f);
  Box& box = world.boxes[0];
  EXPECT_FALSE(breakBox(box, box.position));
  EXPECT_EQ(box.disabled, 0);
  EXPECT_EQ(world.boxCount, maxBoxes - 9);
  world.boxes[1].disabled = 1;
  EXPECT_FALSE(breakBox(world.boxes[1], world.boxes[1].position));
}

// An impact point far outside the box must not make the seed search run forever.
TEST_F(PhysicsJoint, BreakingFromAFarPointEnds) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  float volume = box->volume6;
  EXPECT_TRUE(breakBox(*box, makeVec3(500, 0, 0)));
  EXPECT_NEAR(tableVolume6(1), volume, volume * 1e-4f);
}

// 33 cuts around the x axis at offset -6 turn the 8×17×10 block into a log.
TEST_F(PhysicsJoint, ThirtyThreeCutsMakeAPrism) {
  Box* block = createBox(makeVec3(8, 17, 10), makeVec3(2, 3, 4), 0, 0.0625f);
  for (int k = 0; k < 33; k++) {
    float a = 2.0f * float(M_PI) * k / 33.0f;
    cutPlane(*block, makeVec3(0, std::cos(a), std::sin(a)), -6.0f);
  }
  finishBox(*block);
  EXPECT_EQ(block->faceCount, 35);
  EXPECT_NEAR(block->centroid.x, 0.0f, 1e-4f);
  EXPECT_NEAR(block->centroid.y, 0.0f, 1e-4f);
  EXPECT_NEAR(block->centroid.z, 0.0f, 1e-4f);
  double area = 33 * 36 * std::tan(M_PI / 33);
  EXPECT_NEAR(block->volume6, 6 * 16 * area, 6 * 16 * area * 1e-4);
  EXPECT_EQ(block->position.x, 2.0f);
  EXPECT_EQ(block->disabled, 0);
}

TEST_F(PhysicsJoint, SingleCutsOfTheUnitBlock) {
  struct Case {
    Vec3 n;
    float d;
    int faces;
    float volume6, halfHeight;
  };
  const Case cases[] = {
      {{0, 1, 0}, 0, 6, 24, 0.5f},    // upper half, recentred on the position
      {{0, 2, 0}, 1, 6, 12, 0.25f},   // d in multiples of |n|: the cut is at y = 0.5
      {{0, 1, 0}, 5, 0, 0, 0},        // keeps nothing
  };
  for (const Case& c : cases) {
    resetPhysicsWorld();
    Box* block = createBox(makeVec3(1, 1, 1), makeVec3(0, 5, 0), 0, 0.0625f);
    cutPlane(*block, c.n, c.d);
    finishBox(*block);
    EXPECT_EQ(block->faceCount, c.faces) << c.d;
    EXPECT_NEAR(block->volume6, c.volume6, 1e-4f) << c.d;
    EXPECT_EQ(block->position.y, 5.0f);
    float top = -1e9f, bottom = 1e9f;
    for (int i = 0; i < block->vertexCount; i++) {
      top = std::fmax(top, block->vertices[i].position.y);
      bottom = std::fmin(bottom, block->vertices[i].position.y);
    }
    if (c.faces == 0) {
      // Nothing left: kept in the table, but massless and out of play.
      EXPECT_EQ(block->disabled, 1);
      EXPECT_EQ(block->invMass, 0.0f);
      EXPECT_TRUE(std::isfinite(block->centroid.x));
      continue;
    }
    EXPECT_NEAR(top, c.halfHeight, 1e-5f) << c.d;
    EXPECT_NEAR(bottom, -c.halfHeight, 1e-5f) << c.d;
  }
}

TEST_F(PhysicsJoint, StaticCutBoxStaysStaticWithItsThreshold) {
  Box* block = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  makeStatic(*block);
  setBreakThreshold(*block, 77);
  rotateRows02(block->orientation, 0.3f);
  cutPlane(*block, makeVec3(1, 1, 0), 0);
  finishBox(*block);
  EXPECT_EQ(block->isStatic, 1);
  EXPECT_EQ(block->invMass, 0.0f);
  EXPECT_EQ(block->breakThreshold, 77.0f);
  EXPECT_NEAR(block->orientation.m[0][2], -std::sin(0.3f), 1e-6f);
}

}  // namespace
