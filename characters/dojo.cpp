/*
 * Builds the default dojo from scratch: the box, joint and wrestler tables are emptied, then a
 * large static floor is laid, followed by a platform with sloped front and back faces, a fence of
 * 24 breakable static panels, and a circle of 31 tilted static blocks. Panels and blocks are
 * created at one spot and swung into place by turning both orientation and position about the
 * world's vertical axis. launchBox throws a single dense box whose starting velocity is worked out
 * to carry it toward a target.
 */
#include "characters/dojo.h"

#include "characters/men.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "physics/box_table.h"
#include "physics/joints.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

// Turns a box about the vertical through the world origin: orientation, then position.
void turnAboutVertical(Box* box, float angle) {
  // Turning the position by the same vector as the orientation makes the box travel around the
  // origin, not just spin in place.
  Vec3 w = makeVec3(0, angle, 0);
  rotateRowsByVector(box->orientation, w);
  rotateByVector(box->position, w);
}

void buildPlatform(int material) {
  Box* platform = createBox(makeVec3(31, 3, 31), makeVec3(0, 2, 0), material, 0.0625f);
  // The front and back faces slope outwards: the bottom reaches z = +-35.8.
  for (int i = 0; i < platform->vertexCount; i++) {
    Vec3& corner = platform->vertices[i].position;
    // Only the bottom vertices are stretched: 31 × 1.1548387 ≈ 35.8.
    if (corner.y < 0) corner.z *= 1.1548387f;
  }
  // Moving vertices shifts the box's centre, so the box is recentred before its motion is reset
  // and it is made static.
  recentre(*platform);
  resetMotion(*platform);
  makeStatic(*platform);
}

void buildFence(int material) {
  for (int i = 0; i < 4; i++) {
    // Each i adds a quarter turn; (j - 2.5) × 18 puts the panels at x = -45, -27, -9, 9, 27, 45 on
    // the side at z = 54.
    float a = 1.5707964f * i;
    for (int j = 0; j < 6; j++) {
      Box* panel = createBox(makeVec3(8, 4, 0.5f), makeVec3((j - 2.5f) * 18, 3, 54), material, 0.0625f);
      turnAboutVertical(panel, a);
      makeStatic(*panel);
      panel->breakThreshold = 40;
      panel->densityFactor = 3;
      panel->soundId = 2;
      panel->soundVolume = 0.6f;
      if (world.gameState == StateMenu && i == 2 && j == 4 && world.menuPage == 0) panel->tag = 6;
    }
  }
}

void buildRing(int material) {
  for (int k = 0; k < 31; k++) {
    // 31 × 0.2026834 ≈ 2π, so the blocks are spaced evenly around world.ringRadius, each tilted an
    // eighth of a turn.
    float a = k * 0.2026834f;
    Box* block = createBox(makeVec3(2.6f, 0.2f, 0.45f), makeVec3(0, 5, world.ringRadius), material, 0.125f);
    turnAboutVertical(block, a);
    rotateRows12(block->orientation, -0.7853982f);
    makeStatic(*block);
  }
}

}  // namespace

void buildDojo(int material) {
  clearJointTable();
  clearBoxTable();
  clearWrestlerSlots();
  Box* floor = createBox(makeVec3(180, 3, 180), makeVec3(0, -4, 0), 1, 0.03125f);
  makeStatic(*floor);
  buildPlatform(material);
  buildFence(material);
  buildRing(material);
  world.shadowLength = editorMode ? 200.0f : 40.0f;
}

void launchBox(Vec3 start, Vec3 target, float time, int material) {
  Box* box = createBox(makeVec3(1.2f, 1.2f, 1.2f), start, material, 0.125f);
  scaleDensity(*box, 3);
  // The horizontal velocity covers the distance in `time` steps; the y term corrects for
  // world.gravity over that time so the path arcs toward the target.
  box->velocity = scale(sub(target, box->position), 1.0f / time);
  box->velocity.y -= 0.5f * world.gravity * time;
  box->soundId = 6;
  box->soundVolume = 0.01f;
  box->angularVelocity = makeVec3(0.1f, 0.1f, 0.1f);
}
