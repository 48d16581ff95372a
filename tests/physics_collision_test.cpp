// Clipping, the narrow phase and the pair search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "physics/clip.h"
#include "physics/collision.h"
#include "physics/cut_plane.h"
#include "physics/plane_queue.h"
#include "physics/step_scratch.h"
#include "tests/physics_scene.h"

namespace {

class PhysicsCollision : public ::testing::Test {
 protected:
  void SetUp() override { resetPhysicsWorld(); }
  void TearDown() override { restoreRounding(); }
};

// A polyhedron's vertices (position bits and fromCut), corners and faces.
std::vector<uint32_t> fingerprint(const Box& box) {
  std::vector<uint32_t> print;
  auto bits = [&print](float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    print.push_back(u);
  };
  for (int i = 0; i < box.vertexCount; i++) {
    for (float x : {box.vertices[i].position.x, box.vertices[i].position.y, box.vertices[i].position.z}) bits(x);
    print.push_back(box.vertices[i].fromCut);
  }
  for (int f = 0; f < box.faceCount; f++) {
    const Face& face = box.faces[f];
    for (float x : {face.normal.x, face.normal.y, face.normal.z, face.offset, face.cutMark}) bits(x);
    for (int k = 0; k < face.count; k++) print.push_back(uint32_t(face.corners[k].index));
  }
  return print;
}

TEST_F(PhysicsCollision, ClippingTheUnitBlockInHalfAddsACap) {
  Box* block = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  Box& half = stepScratch.clipBufferA;
  clipPolyhedron(half, *block, makeVec3(0, 1, 0), 0.0f);
  ASSERT_EQ(half.vertexCount, 8);
  int cut = 0;
  for (int i = 0; i < half.vertexCount; i++) {
    cut += half.vertices[i].fromCut;
    EXPECT_GE(half.vertices[i].position.y, 0.0f);
  }
  EXPECT_EQ(cut, 4);
  ASSERT_EQ(half.faceCount, 6);
  const Face& cap = half.faces[5];
  EXPECT_EQ(cap.cutMark, -1.0f);
  EXPECT_EQ(cap.count, 4);
  EXPECT_FLOAT_EQ(cap.normal.x, 0.0f);
  EXPECT_FLOAT_EQ(cap.normal.y, 8.0f);
  EXPECT_FLOAT_EQ(cap.normal.z, 0.0f);
  computeVolume(half);
  EXPECT_FLOAT_EQ(half.volume6, 24.0f);
  EXPECT_FLOAT_EQ(half.centroid.y, 0.5f);
}

TEST_F(PhysicsCollision, ClippingByAPlaneThatKeepsEverythingCopies) {
  Box* block = createBox(makeVec3(1, 2, 3), makeVec3(0, 0, 0), 0, 0.0625f);
  Box& copy = stepScratch.clipBufferA;
  clipPolyhedron(copy, *block, makeVec3(0, 0, 1), -1000.0f);
  EXPECT_EQ(copy.vertexCount, 8);
  ASSERT_EQ(copy.faceCount, 6);
  for (int f = 0; f < 6; f++) {
    EXPECT_EQ(copy.faces[f].cutMark, 1.0f);
    EXPECT_EQ(copy.faces[f].offset, block->faces[f].offset);
  }
  clipPolyhedron(copy, *block, makeVec3(0, 1, 0), 5.0f);  // keeps nothing
  EXPECT_EQ(copy.faceCount, 0);
}

// A clip that cuts nothing off renumbers the vertices by first appearance:
// a clip's result (a cut box too) comes back unchanged, and says so; a box
// built from a point list in another order does not.
TEST_F(PhysicsCollision, AClipResultIsItsOwnCopy) {
  Box* block = createBox(makeVec3(1, 2, 3), makeVec3(0, 0, 0), 0, 0.0625f);
  Box* cut = createBox(makeVec3(1, 2, 3), makeVec3(0, 0, 0), 0, 0.0625f);
  cutPlane(*cut, makeVec3(1, 1, 0.5f), -0.3f);
  Box& once = stepScratch.clipBufferA;
  Box& twice = stepScratch.clipBufferB;
  const Vec3 keepAll = makeVec3(0.25f, -1, 0.5f);
  clipPolyhedron(once, *block, keepAll, -1000.0f);
  EXPECT_NE(fingerprint(once), fingerprint(*block));
  EXPECT_FALSE(isOwnClipCopy(*block));
  ASSERT_TRUE(isOwnClipCopy(once));
  EXPECT_TRUE(keepsEveryVertex(once, keepAll, -1000.0f));
  clipPolyhedron(twice, once, keepAll, -1000.0f);
  EXPECT_EQ(fingerprint(twice), fingerprint(once));
  ASSERT_TRUE(isOwnClipCopy(*cut));
  clipPolyhedron(once, *cut, keepAll, -1000.0f);
  EXPECT_EQ(fingerprint(once), fingerprint(*cut));
  // A plane through a vertex does not keep it; an empty polyhedron is no copy.
  EXPECT_FALSE(keepsEveryVertex(once, makeVec3(0, 1, 0), once.vertices[0].position.y));
  twice.vertexCount = twice.faceCount = twice.cornerCount = 0;
  EXPECT_FALSE(isOwnClipCopy(twice));
}

TEST_F(PhysicsCollision, PlaneQueueYieldsKeysInOrder) {
  PlaneQueue queue;
  const float keys[] = {3, -1, 4, 1, -5, 9, 2, 6, 5, 3};
  for (int i = 0; i < 10; i++) queue.push(keys[i], i);
  float previous = -1e9f;
  while (queue.count > 0) {
    EXPECT_GE(queue.keys[0], previous);
    EXPECT_EQ(keys[queue.payloads[0]], queue.keys[0]);
    previous = queue.keys[0];
    queue.popMin();
  }
}

// A unit block sunk 0.01 into the ground: four contacts at the bottom corners
// raised to the ground's plane, normal from block to ground, force upwards.
TEST_F(PhysicsCollision, RestingBlockGivesFourContactsAndAPenaltyForce) {
  addGround();
  Box* block = createBox(makeVec3(1, 1, 1), makeVec3(0, -9.01f, 0), 0, 0.0625f);
  world.tickCount = 7;
  findContacts();
  ASSERT_EQ(stepScratch.contactCount, 4);
  for (int i = 0; i < 4; i++) {
    const ContactPoint& c = stepScratch.contactPoints[i];
    EXPECT_EQ(c.boxA, block);
    EXPECT_NEAR(std::fabs(c.point.x), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(c.point.z), 1.0f, 1e-5f);
    EXPECT_NEAR(c.point.y, -10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(c.normal.y, -1.0f);
    EXPECT_EQ(c.iterationsLeft, plainContactIterations);  // two free boxes: a plain pair
  }
  ASSERT_EQ(stepScratch.penaltyCount, 1);
  float expected = 6 * (2 * 2 * 0.01f) / block->invMass * world.penaltyStiffness;
  EXPECT_NEAR(stepScratch.penaltyForces[0].force.y, expected, expected * 1e-3f);
  EXPECT_NEAR(stepScratch.penaltyForces[0].force.x, 0.0f, expected * 1e-4f);
  EXPECT_EQ(block->lastContactTick, 7);
  EXPECT_EQ(block->lastGroundTick, 7);
  EXPECT_EQ(block->lastOutsideTick, 0);
}

// Contacts past the table's end are dropped and counted, never written.
TEST_F(PhysicsCollision, FullContactTableDropsTheExcess) {
  addGround();
  createBox(makeVec3(1, 1, 1), makeVec3(0, -9.01f, 0), 0, 0.0625f);
  stepScratch.contactCount = maxContactPoints - 1;
  stepScratch.penaltyCount = maxPenaltyForces;
  int droppedContacts = world.droppedContacts, droppedPenalties = world.droppedPenalties;
  findContacts();
  EXPECT_EQ(stepScratch.contactCount, maxContactPoints);
  EXPECT_EQ(stepScratch.penaltyCount, maxPenaltyForces);
  EXPECT_EQ(world.droppedContacts - droppedContacts, 3);
  EXPECT_EQ(world.droppedPenalties - droppedPenalties, 1);
}

TEST_F(PhysicsCollision, OverlappingSpheresButApartBoxesRecordNothing) {
  Box* a = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  Box* b = createBox(makeVec3(1, 1, 1), makeVec3(2.1f, 2.1f, 0), 0, 0.0625f);
  EXPECT_EQ(collide(*b, *a), 0);
  EXPECT_EQ(stepScratch.contactCount, 0);
  EXPECT_EQ(stepScratch.penaltyCount, 0);
}

// The match rule's ticks: ground always, outside only beyond the ring + 1
// (measured from (0, 5, 0), so the height of the overlap counts too).
TEST_F(PhysicsCollision, GroundAndOutsideTicks) {
  struct Case {
    float x;
    int outside;
  };
  const Case cases[] = {{40, 1}, {20, 0}};
  for (const Case& c : cases) {
    resetPhysicsWorld();
    addGround();
    Box* limb = createBox(makeVec3(0.5f, 0.5f, 0.5f), makeVec3(c.x, -9.6f, 0), 0, 0.125f);
    world.tickCount = 3;
    findContacts();
    EXPECT_EQ(limb->lastGroundTick, 3) << c.x;
    EXPECT_EQ(limb->lastOutsideTick, c.outside ? 3 : 0) << c.x;
  }
}

TEST_F(PhysicsCollision, PairsNeedOneAwakeMovableBox) {
  struct Case {
    bool firstStatic, firstAsleep, secondStatic, secondAsleep;
    int contactsExpected;  // 0 = pair not tested
  };
  const Case cases[] = {
      {true, false, true, false, 0},   // two static boxes
      {false, true, false, true, 0},   // two sleeping boxes
      {true, false, false, false, 1},  // static and awake
      {false, false, false, true, 1},  // awake and asleep
  };
  for (const Case& c : cases) {
    resetPhysicsWorld();
    Box* first = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
    Box* second = createBox(makeVec3(1, 1, 1), makeVec3(0.3f, 1.9f, 0.2f), 0, 0.0625f);
    if (c.firstStatic) makeStatic(*first);
    if (c.secondStatic) makeStatic(*second);
    first->asleep = c.firstAsleep;
    second->asleep = c.secondAsleep;
    findContacts();
    EXPECT_EQ(stepScratch.contactCount > 0, c.contactsExpected == 1)
        << c.firstStatic << c.firstAsleep << c.secondStatic << c.secondAsleep;
  }
}

// A clipped by every face plane of B in queue order, each clip written out:
// the narrow phase's intersection with no shortcut taken (null when empty).
const Box* overlapByEveryPlane(Box& a, Box& b) {
  Mat3 relative = mulTransposedLeft(transpose(b.orientation), transpose(a.orientation));
  Vec3 t = mulVec(b.orientation, sub(a.position, b.position));
  PlaneQueue queue;
  for (int f = 0; f < b.faceCount; f++) queue.push(dot(b.faces[f].normal, t) - b.faces[f].offset, f);
  Box* current = &a;
  Box* buffers[2] = {&stepScratch.clipBufferA, &stepScratch.clipBufferB};
  for (int k = 0; queue.count > 0; k++) {
    float key = queue.keys[0];
    Vec3 normal = mulVec(relative, b.faces[queue.payloads[0]].normal);
    queue.popMin();
    clipPolyhedron(*buffers[k % 2], *current, normal, -key);
    if (buffers[k % 2]->faceCount == 0) return nullptr;
    current = buffers[k % 2];
  }
  return current == &a ? nullptr : current;
}

// The narrow phase stops early for most separated pairs and skips planes
// that cut nothing off; it must find the very intersection the full clipping
// does for pairs touching, a float step apart, a hair apart, overlapping,
// turned every way, thin, long and cut, in every rounding mode.
TEST_F(PhysicsCollision, StoppingEarlyAnswersAsTheFullClipping) {
  auto makeShapes = [] {
    Box* shapes[4] = {
        createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f),
        createBox(makeVec3(2, 0.01f, 2), makeVec3(0, 0, 0), 0, 0.0625f),
        createBox(makeVec3(0.15f, 0.9f, 0.2f), makeVec3(0, 0, 0), 0, 0.0625f),
        createBox(makeVec3(1, 0.5f, 0.75f), makeVec3(0, 0, 0), 0, 0.0625f),
    };
    cutPlane(*shapes[3], makeVec3(1, 1, 0.5f), -0.3f);
    finishBox(*shapes[3]);
    return std::vector<Box*>(shapes, shapes + 4);
  };
  uint32_t seed = 99;
  auto next = [&seed](float scale) {
    seed = seed * 1664525u + 1013904223u;
    return scale * (float(seed >> 8) / float(1u << 24) - 0.5f);
  };
  for (int mode : {FE_DOWNWARD, FE_TONEAREST, FE_UPWARD}) {
    resetPhysicsWorld();
    std::vector<Box*> shapes = makeShapes();
    std::fesetround(mode);
    int overlapping = 0, apart = 0;
    auto check = [&](Box& a, Box& b, const char* what) {
      const Box* expected = overlapByEveryPlane(a, b);
      std::vector<uint32_t> expectedPrint = expected ? fingerprint(*expected) : std::vector<uint32_t>{};
      const Box* found = overlapPolyhedron(a, b);
      EXPECT_EQ(found != nullptr, expected != nullptr) << what << " in rounding mode " << mode;
      if (found && expected) {
        EXPECT_EQ(fingerprint(*found), expectedPrint) << what << " in rounding mode " << mode;
      }
      (expected ? overlapping : apart) += 1;
    };
    // Face to face along y, from overlapping to a float step either side of
    // touching to clearly apart; also corner to corner, where two of B's
    // planes lie equally far outside A's origin.
    Box& a = *shapes[0];
    Box& b = *createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
    for (float gap : {-1e-2f, -1e-6f, 0.0f, 1e-6f, 1e-2f}) {
      for (int step = -1; step <= 1; step++) {
        float y = std::nextafter(1.0f + 1.0f + gap, step < 0 ? 0.0f : INFINITY);
        if (step == 0) y = 2.0f + gap;
        b.position = makeVec3(0, y, 0);
        check(a, b, "face to face");
        check(b, a, "face to face, reversed");
        b.position = makeVec3(y, y, 0);
        check(a, b, "corner to corner");
        check(b, a, "corner to corner, reversed");
      }
    }
    // Poses that are not numbers or endless: the planes' keys are NaN or
    // infinite, and the queue decides as it always did.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      b.position = makeVec3(bad, 0.5f, 0);
      check(a, b, "bad pose of B");
      check(b, a, "bad pose of A");
    }
    // Random poses whose bounding spheres overlap.
    for (int n = 0; n < 600; n++) {
      Box& first = *shapes[n % 4];
      Box& second = *shapes[(n / 4) % 4];
      if (&first == &second) continue;
      for (Box* box : {&first, &second}) {
        box->orientation = identity();
        rotateRowsByVector(box->orientation, makeVec3(next(6), next(6), next(6)));
      }
      Vec3 direction = normalized(makeVec3(next(2), next(2), next(2)));
      float reach = first.radius + second.radius;
      first.position = makeVec3(next(10), next(10), next(10));
      second.position = add(first.position, scale(direction, reach * (0.2f + 0.8f * (next(1) + 0.5f))));
      check(first, second, "turned");
    }
    EXPECT_GT(overlapping, 100) << mode;
    EXPECT_GT(apart, 100) << mode;
  }
}

TEST_F(PhysicsCollision, JointedPartnersNeverCollide) {
  Box* a = createBox(makeVec3(1, 1, 1), makeVec3(0, 0, 0), 0, 0.0625f);
  Box* b = createBox(makeVec3(1, 1, 1), makeVec3(0, 1.5f, 0), 0, 0.0625f);
  Vec3 y = makeVec3(0, 1, 0);
  addJoint(a, b, makeVec3(0, 1, 0), makeVec3(0, -0.5f, 0), y, y, makeVec3(1, 0, 0), makeVec3(1, 0, 0), 0, 0.5f, 0.5f);
  linkJoints();
  EXPECT_EQ(collide(*b, *a), 0);
  findContacts();
  EXPECT_EQ(stepScratch.contactCount, 0);
}

}  // namespace
