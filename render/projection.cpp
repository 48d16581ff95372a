/*
 * Fills the two shared matrices used by the GPU transforms. setProjection also resets the pick
 * factors, so clicks keep matching the picture, and setViewTransform rebuilds viewMatrix from the
 * camera.
 */
#include "render/projection.h"

#include <cmath>
#include <cstring>

#include "sim/picking.h"
#include "sim/run_settings.h"

float projectionMatrix[16];
float viewMatrix[16];

void setProjection() {
  float tx, ty;
  viewTangents(aspectRatio, &tx, &ty);
  setPickFactors();
  std::memset(projectionMatrix, 0, sizeof projectionMatrix);
  projectionMatrix[0] = 1 / tx;
  projectionMatrix[5] = 1 / ty;
  // Depth works out to 1.000025 − 0.1000025/z: it is 0 at z = 0.1 and reaches 1 at about z = 4000.
  projectionMatrix[10] = 1.0000250339508057f;  // near 0.1, far about 4000
  projectionMatrix[11] = 1;
  projectionMatrix[14] = -0.10000250488519669f;
}

void setViewTransform(const Mat3& r, Vec3 eye) {
  Vec3 p = mulVec(r, eye);
  const float m[16] = {r.m[0][0], r.m[1][0], r.m[2][0], 0,  //
                       r.m[0][1], r.m[1][1], r.m[2][1], 0,  //
                       r.m[0][2], r.m[1][2], r.m[2][2], 0,  //
                       -p.x,      -p.y,      -p.z,      1};
  std::memcpy(viewMatrix, m, sizeof m);
}
