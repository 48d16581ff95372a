// The solver's lane arithmetic and its row order: both must leave every result
// bit for bit as the plain scalar code and table order would.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "physics/box_motion.h"
#include "physics/solver_bodies.h"
#include "tests/physics_scene.h"

namespace {

// The same float to the bit, zeros' signs included. Any not-a-number equals
// any other: which payload an operation passes on depends on the order the
// compiler gives its operands, which C++ leaves open for scalars too.
bool sameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(Vec3 a, Vec3 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }

// Ordinary values of many sizes and signs, and the ones rounding and signs
// trip over: both zeros, a denormal, infinity, not-a-number.
float sampleValue(std::mt19937& random) {
  static const float special[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 1.0f, -1.0f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN()};
  std::uniform_int_distribution<int> pick(0, 15);
  int k = pick(random);
  if (k < 8) return special[k];
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-20, 20);
  return std::ldexp(mantissa(random), exponent(random));
}

Vec3 sampleVec3(std::mt19937& random) {
  return makeVec3(sampleValue(random), sampleValue(random), sampleValue(random));
}

TEST(PhysicsSolverRows, LaneArithmeticGivesTheScalarBits) {
  for (int mode : {FE_DOWNWARD, FE_TONEAREST, FE_UPWARD, FE_TOWARDZERO}) {
    std::fesetround(mode);
    std::mt19937 random(7);
    for (int trial = 0; trial < 4000; trial++) {
      Vec3 a = sampleVec3(random), b = sampleVec3(random), r = sampleVec3(random), J = sampleVec3(random);
      Mat3 M;
      for (int i = 0; i < 3; i++) setRow(M, i, sampleVec3(random));
      ASSERT_TRUE(sameBits(toVec3(crossLanes(lanes(a), lanes(b))), cross(a, b))) << mode << " " << trial;
      ASSERT_TRUE(sameBits(dotLanes(lanes(a), lanes(b)), dot(a, b))) << mode << " " << trial;
      ASSERT_TRUE(sameBits(toVec3(mulLanes(laneColumns(M), lanes(a))), mulVec(M, a))) << mode << " " << trial;

      // A box and its solver copy, static or not, pushed the same way.
      Box box{};
      box.velocity = a, box.angularVelocity = b;
      box.invMass = sampleValue(random), box.invInertia = sampleValue(random);
      box.isStatic = trial % 5 == 0;
      SolverBody body{lanes(a), lanes(b), box.invMass, box.invInertia, box.isStatic};
      ASSERT_TRUE(sameBits(toVec3(velocityAtLever(body, lanes(r))), velocityAtLever(box, r))) << mode << " " << trial;
      applyImpulseAtLever(box, r, J);
      applyImpulseAtLever(body, lanes(r), lanes(J));
      applyAngularImpulse(box, a);
      applyAngularImpulse(body, lanes(a));
      ASSERT_TRUE(sameBits(toVec3(body.velocity), box.velocity)) << mode << " " << trial;
      ASSERT_TRUE(sameBits(toVec3(body.angularVelocity), box.angularVelocity)) << mode << " " << trial;
    }
  }
  std::fesetround(FE_TONEAREST);
}

struct Row {
  int32_t a, b;
};

// Rows on boxes 1..6 of a table whose box 0 is static.
TEST(PhysicsSolverRows, LevelOrderKeepsEveryMovableBodysRowsInOrder) {
  resetPhysicsWorld();
  addGround();
  for (int i = 0; i < 6; i++) createBox(makeVec3(1, 1, 1), makeVec3(3.0f * float(i), 0, 0), 0, 0.0625f);
  loadSolverBodies();
  struct Case {
    std::vector<Row> rows;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      // A chain: each row waits for the one before.
      {{{1, 2}, {2, 3}, {3, 4}}, {0, 1, 2}},
      // Two chains side by side interleave, each in its own order.
      {{{1, 2}, {2, 3}, {4, 5}, {5, 6}}, {0, 2, 1, 3}},
      // Rows sharing only the static ground do not wait for each other.
      {{{1, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}}, {0, 2, 3, 1, 4}},
      // A later row on a busy body still comes after all of that body's rows.
      {{{1, 2}, {1, 3}, {4, 5}, {1, 4}, {6, 0}}, {0, 2, 4, 1, 3}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> order(c.rows.size());
    orderByLevels(c.rows.data(), static_cast<int>(c.rows.size()), order.data());
    EXPECT_EQ(order, c.expected);
  }
  restoreRounding();
}

}  // namespace
