#include "sim/picking.h"

#include <cmath>

#include "sim/run_settings.h"
#include "sim/simulation.h"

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
