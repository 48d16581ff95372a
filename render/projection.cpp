#include "render/projection.h"

#include <cmath>
#include <cstring>

#include "app/app_state.h"
#include "sim/simulation.h"

float aspectRatio = 1.333f;
float projectionMatrix[16];
float viewMatrix[16];

void viewTangents(float aspect, float* tx, float* ty) {
  *tx = std::tan(0.6544984877109528f);  // half of 75 degrees
  *ty = *tx / aspect;
  if (*ty < 0.55f) {
    *tx = 0.55f * aspect;
    *ty = 0.55f;
  }
}

void setPickFactors() {
  // Clicks aim into the simulation, so their factors follow the window alone
  // (a windowed game's 4:3 device uses 1.3333), never the size of a picture
  // being rendered: the runner's clicks aim as the windowed game's do.
  float aspect = aspectRatio;
  if (windowed)
    aspect = world.input.windowWidth * 3 == world.input.windowHeight * 4 ? 1.3333f
                                                 : static_cast<float>(world.input.windowWidth) / static_cast<float>(world.input.windowHeight);
  float px, py;
  viewTangents(aspect, &px, &py);
  world.input.pickOriginX = -world.input.windowWidth / 2.0f;
  world.input.pickOriginY = -world.input.windowHeight / 2.0f;
  world.input.pickScaleX = 2 * px / static_cast<float>(world.input.windowWidth);
  world.input.pickScaleY = 2 * py / static_cast<float>(world.input.windowHeight);
}

void setProjection() {
  float tx, ty;
  viewTangents(aspectRatio, &tx, &ty);
  setPickFactors();
  std::memset(projectionMatrix, 0, sizeof projectionMatrix);
  projectionMatrix[0] = 1 / tx;
  projectionMatrix[5] = 1 / ty;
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
