// Sign conventions and identities of the vector and matrix operations.
#include <gtest/gtest.h>

#include <cmath>

#include "math/mat3.h"
#include "math/vec3.h"

namespace {

void expectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(VecMat, CrossFollowsTheRightHandRule) {
  expectNear(cross(makeVec3(1, 0, 0), makeVec3(0, 1, 0)), makeVec3(0, 0, 1));
  expectNear(cross(makeVec3(0, 1, 0), makeVec3(0, 0, 1)), makeVec3(1, 0, 0));
}

// A positive angle turns opposite to the right-hand rule: x about z goes to −y.
TEST(VecMat, RotationsRunOppositeToTheRightHandRule) {
  Vec3 v = makeVec3(1, 0, 0);
  Vec3 turned = rotateAboutAxis(v, makeVec3(0, 0, 1), 0.0f, 1.0f);
  expectNear(turned, makeVec3(0, -1, 0));
  expectNear(v, turned);  // written back

  Vec3 w = makeVec3(0, 0, 1);
  rotateByVector(w, makeVec3(float(M_PI / 2), 0, 0));  // z about x goes to +y
  expectNear(w, makeVec3(0, 1, 0));

  Vec3 same = makeVec3(1, 2, 3);
  rotateByVector(same, makeVec3(0, 0, 0));
  EXPECT_EQ(same.x, 1.0f);
  EXPECT_EQ(same.y, 2.0f);
  EXPECT_EQ(same.z, 3.0f);
}

TEST(VecMat, NormalizeReturnsTheInverseLengthAndKeepsZero) {
  Vec3 v = makeVec3(3, 0, 4);
  EXPECT_FLOAT_EQ(normalize(v), 0.2f);
  expectNear(v, makeVec3(0.6f, 0, 0.8f));
  Vec3 zero = makeVec3(0, 0, 0);
  EXPECT_EQ(normalize(zero), 0.0f);
  expectNear(zero, makeVec3(0, 0, 0));
}

// Turning the rows of an orientation by w turns every body-fixed vector the
// same way as rotateByVector turns a world vector.
TEST(VecMat, RowRotationMatchesVectorRotation) {
  Mat3 M = identity();
  Vec3 w = makeVec3(0.3f, -0.2f, 0.5f);
  rotateRowsByVector(M, w);
  Vec3 local = makeVec3(1, 2, 3);
  Vec3 expected = local;
  rotateByVector(expected, w);
  expectNear(mulTransposedVec(M, local), expected);
  expectNear(mulVec(M, mulTransposedVec(M, local)), local);
}

// Each pair rotation, with its documented sign, on the identity.
TEST(VecMat, PairRotationsTurnTheNamedRowsAndColumns) {
  struct Case {
    void (*turn)(Mat3&, float);
    int i, j;      // element that receives +s (row, column)
    float expect;  // its value after a turn by π/2
  };
  const Case cases[] = {
      {rotateRows02, 2, 0, 1.0f},    {rotateRows02, 0, 2, -1.0f},
      {rotateRows12, 2, 1, -1.0f},   {rotateRows12, 1, 2, 1.0f},
      {rotateRows01, 1, 0, -1.0f},   {rotateRows01, 0, 1, 1.0f},
      {rotateColumns02, 0, 2, 1.0f}, {rotateColumns02, 2, 0, -1.0f},
      {rotateColumns12, 1, 2, -1.0f}, {rotateColumns12, 2, 1, 1.0f},
      {rotateColumns01, 0, 1, -1.0f}, {rotateColumns01, 1, 0, 1.0f},
  };
  for (const Case& c : cases) {
    Mat3 M = identity();
    c.turn(M, float(M_PI / 2));
    EXPECT_NEAR(M.m[c.i][c.j], c.expect, 1e-6f) << c.i << "," << c.j;
  }
}

TEST(VecMat, InverseSymmetricAndTransposedProducts) {
  Mat3 S = {{{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}};
  Mat3 inverse = inverseSymmetric(S);
  Mat3 product = mulTransposedLeft(S, inverse);  // inverseᵀ·S = I
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

  Mat3 P = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}};
  Mat3 Q = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  Mat3 R = mulTransposedLeft(P, Q);  // Qᵀ·P: row 0 of R is row 2 of P
  expectNear(row(R, 0), row(P, 2));
  expectNear(row(R, 1), row(P, 0));
}

TEST(VecMat, OrthonormalizeRepairsAStretchedFrame) {
  Mat3 M = {{{2, 0, 0}, {0.1f, 3, 0}, {0, 0, 7}}};
  orthonormalize(M);
  expectNear(row(M, 0), makeVec3(1, 0, 0));
  expectNear(row(M, 2), cross(row(M, 0), normalized(makeVec3(0.1f, 3, 0))));
  EXPECT_NEAR(dot(row(M, 0), row(M, 1)), 0.0f, 1e-6f);
}

}  // namespace
