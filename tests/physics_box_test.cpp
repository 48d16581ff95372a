// Boxes: the block's polyhedron and mass properties, the box table, the
// random generator.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/simulation.h"
#include "physics/box_motion.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "physics/random_generator.h"

namespace {

// Clears both tables before every test, so each test's first box lands in world.boxes[0] and joint
// counts start at zero.
class PhysicsBox : public ::testing::Test {
 protected:
  void SetUp() override {
    clearBoxTable();
    clearJointTable();
  }
};

TEST_F(PhysicsBox, UnitBlockHasThePolyhedronAndMassOfTheBook) {
  // Half-extents (1, 1, 1) give a 2×2×2 cube: volume6 is six times the volume 8, which is 48, and
  // the radius is the centre-to-corner distance √3.
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 3, 0.0625f);
  EXPECT_EQ(box, &world.boxes[0]);
  EXPECT_EQ(box->vertexCount, 8);
  EXPECT_EQ(box->faceCount, 6);
  EXPECT_EQ(box->edgeCount, 12);
  for (int e = 0; e < box->edgeCount; e++) {
    // Each edge stores its higher vertex index first, and a null second face would mean the
    // polyhedron is not closed.
    EXPECT_GT(box->edges[e].a, box->edges[e].b);
    EXPECT_NE(box->edges[e].face2, nullptr) << "edge " << e << " lacks its second face";
  }
  EXPECT_FLOAT_EQ(box->volume6, 48.0f);
  EXPECT_FLOAT_EQ(box->centroid.x, 0.0f);
  EXPECT_FLOAT_EQ(box->radius, std::sqrt(3.0f));
  EXPECT_FLOAT_EQ(box->mass, 48.0f);
  EXPECT_NEAR(box->inertia, 23.04f, 1e-4f);
  EXPECT_EQ(box->contactIterations, 3);
  EXPECT_EQ(box->breakThreshold, 100000.0f);
  EXPECT_EQ(box->soundSize, 170.0f);
  EXPECT_EQ(box->material, 3);
}

// Every face normal points inward: the offset is negative (origin inside)
// and the outward neighbour of each face centre is outside.
TEST_F(PhysicsBox, FaceNormalsPointIntoTheBlock) {
  Box* box = createBox(makeVec3(1, 2, 3), makeVec3(0, 0, 0), 0, 0.0625f);
  // Expected distance from the centre to each face plane, drawn from the half-extents (1, 2, 3) in
  // face order; face 0 lies 2 away.
  float distance[] = {2, 1, 3, 1, 2, 3};  // per face, from the corner lists
  for (int f = 0; f < box->faceCount; f++) {
    const Face& face = box->faces[f];
    EXPECT_LT(face.offset, 0.0f);
    Vec3 unit = normalized(face.normal);
    // Dividing the offset by the normal's length gives the signed plane distance, which is
    // negative because the normal points inward.
    EXPECT_NEAR(face.offset / std::sqrt(lengthSquared(face.normal)), -distance[f], 1e-5f) << f;
    // Stepping against the inward unit normal, 0.01 past the plane, lands just outside that face.
    Vec3 justOutside = scale(unit, -(distance[f] + 0.01f));
    EXPECT_FALSE(containsPoint(*box, justOutside)) << f;
  }
  EXPECT_TRUE(containsPoint(*box, makeVec3(0, 0, 0)));
  // The corner test shows that containsPoint accepts points on the boundary, while 1.001 along x
  // is already outside.
  EXPECT_TRUE(containsPoint(*box, makeVec3(1, 2, 3)));  // a corner counts as inside
  EXPECT_FALSE(containsPoint(*box, makeVec3(1.001f, 0, 0)));
}

TEST_F(PhysicsBox, StaticDensityAndThresholdRules) {
  Box* box = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  // Halving the density halves the mass from 48 to 24 and doubles the inverse inertia to 2/23.04.
  scaleDensity(*box, 0.5f);
  EXPECT_FLOAT_EQ(box->mass, 24.0f);
  EXPECT_FLOAT_EQ(box->invInertia, 2.0f / 23.04f);
  makeStatic(*box);
  // A static box gets a huge finite mass and zero inverse mass and inertia, so impulses cannot
  // move it.
  EXPECT_EQ(box->mass, 1e36f);
  EXPECT_EQ(box->invMass, 0.0f);
  EXPECT_EQ(box->invInertia, 0.0f);
  // A threshold of 3 is raised to 10, while 55 is kept as given.
  setBreakThreshold(*box, 3);
  EXPECT_EQ(box->breakThreshold, 10.0f);
  setBreakThreshold(*box, 55);
  EXPECT_EQ(box->breakThreshold, 55.0f);
}

// An impulse at a point changes that point's velocity by responseMatrix·J.
TEST_F(PhysicsBox, ResponseMatrixPredictsTheImpulsesEffect) {
  Box* box = createBox(makeVec3(1, 0.5f, 2), makeVec3(1, 2, 3), 0, 0.0625f);
  Vec3 p = makeVec3(1.7f, 2.4f, 1.5f);
  Vec3 J = makeVec3(0.3f, -0.2f, 0.5f);
  // The box starts at rest, so its velocity at p after the impulse equals the predicted change.
  Vec3 predicted = mulVec(responseMatrix(*box, p), J);
  applyImpulseAt(*box, p, J);
  Vec3 actual = velocityAt(*box, p);
  EXPECT_NEAR(actual.x, predicted.x, 1e-7f);
  EXPECT_NEAR(actual.y, predicted.y, 1e-7f);
  EXPECT_NEAR(actual.z, predicted.z, 1e-7f);
  makeStatic(*box);
  Vec3 still = velocityAt(*box, p);
  EXPECT_EQ(lengthSquared(still), 0.0f);
}

TEST_F(PhysicsBox, FullTablesRefuseWithoutWritingOutside) {
  for (int i = 0; i < maxBoxes; i++) createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  int refusedBefore = world.refusedBoxes;
  // Once the table is full, createBox hands back a box outside the table, disabled and counted as
  // refused.
  Box* extra = createBox(makeVec3(1, 1, 1), makeVec3(5, 0, 0), 0, 0.0625f);
  EXPECT_EQ(world.boxCount, maxBoxes);
  EXPECT_FALSE(isInBoxTable(extra));
  EXPECT_EQ(extra->disabled, 1);
  EXPECT_EQ(world.refusedBoxes, refusedBefore + 1);

  Vec3 zero = makeVec3(0, 0, 0);
  // Each joint links box i to box i + 1, so this needs more boxes than joints.
  for (int i = 0; i < maxJoints; i++)
    addJoint(&world.boxes[i], &world.boxes[i + 1], zero, zero, zero, zero, zero, zero, 0, 0, 0);
  Joint* joint = addJoint(&world.boxes[0], &world.boxes[1], zero, zero, zero, zero, zero, zero, 0, 0, 0);
  EXPECT_EQ(world.jointCount, maxJoints);
  EXPECT_TRUE(joint < world.joints || joint >= world.joints + maxJoints);
  linkJoints();
  // linkJoints records two partner entries per joint, one for each end.
  EXPECT_EQ(world.partnerCount, 2 * maxJoints);
  clearBoxTable();
  clearJointTable();
}

// The publication's check: seeds (1802, 9373), 20000 draws, then six values ×2^24.
TEST(RandomGenerator, ReproducesThePublishedSequence) {
  RandomGenerator random(1802, 9373);
  for (int i = 0; i < 20000; i++) random.next();
  const double expected[] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
  // After 20000 draws, each next() value times 2^24 must be exactly these integers.
  for (double value : expected) EXPECT_EQ(double(random.next()) * 4096.0 * 4096.0, value);
}

TEST(RandomGenerator, SeedsOutOfRangeFallBack) {
  // Seeds of 40000 or -1 in the first place, or 30082 or -3 in the second, must give the same
  // draws as the pair (1231, 7354).
  const int seeds[][2] = {{40000, 5}, {-1, 5}, {5, 30082}, {5, -3}};
  for (const auto& s : seeds) {
    RandomGenerator odd(s[0], s[1]);
    RandomGenerator fallback(1231, 7354);
    for (int i = 0; i < 5; i++) EXPECT_EQ(odd.next(), fallback.next()) << s[0] << "," << s[1];
  }
}

}  // namespace
