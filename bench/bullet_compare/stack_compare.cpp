// Stacks of plain cubes, stepped by Bullet and by our engine side by side:
// how well each holds them and what a step costs. For each scene it prints
// how far the cubes moved from where they were built (largest move) after
// 20 s, how many stay awake, how many our debris limit removed, and the
// median processor time per step of both engines, first while the stack
// settles (its first 5 s) and then at rest (its last 2.5 s; the two
// worlds take turns step by step, so a change in the machine's load weighs on
// both alike). Our figures for a resting cube's depth and a heavy block on a
// slab follow.
//
// Bullet runs at 1/120 s, 10 iterations, friction 0.9 and no restitution, as
// the ragdoll comparison does. Bullet is only a yardstick: the game never
// links it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "bench/bullet_compare/bullet_world.h"
#include "game/world_step.h"
#include "physics/step.h"

// The player's configuration, as every program that runs the game code says.
int editorMode = 0;

namespace {

// Bullet multiplies the two bodies' friction: this gives 0.9 for every pair.
constexpr btScalar bulletFriction = 0.9486833f;

// A scene's cubes of half extent 1, by centre; the ground's top is y = -10.
std::vector<Vec3> stackOf(int count) {
  std::vector<Vec3> at;
  for (int i = 0; i < count; i++) at.push_back(makeVec3(0, -9.0f + 2.0f * i, 0));
  return at;
}

// Rows of cubes, each row one shorter and resting on the gaps of the one below.
std::vector<Vec3> pyramidOf(int rows) {
  std::vector<Vec3> at;
  for (int r = 0; r < rows; r++) {
    const int n = rows - r;
    for (int i = 0; i < n; i++) at.push_back(makeVec3(2.1f * (i - 0.5f * (n - 1)), -9.0f + 2.0f * r, 0));
  }
  return at;
}

struct BulletWorld : BulletBoxWorld {
  BulletWorld() : BulletBoxWorld(10) { holdLikeOurs(bodies.front().get()); }

  // Friction 0.9 for every pair and no bounce, as our boxes have.
  static void holdLikeOurs(btRigidBody* body) {
    body->setFriction(bulletFriction);
    body->setRestitution(0);
  }

  btRigidBody* addBox(btVector3 half, btVector3 position, btScalar mass) {
    btRigidBody* body = addBoxOfMass(half, position, mass);
    holdLikeOurs(body);
    return body;
  }

  void step() { world.stepSimulation(btScalar(tickSeconds), 0, btScalar(tickSeconds)); }
};

struct Outcome {
  float largestMove = 0;
  int awake = 0;
  int removed = 0;
  double settlingMicros = 0;  // median over the first 600 steps
  double medianMicros = 0;    // median over the last `timed` steps
};

// Runs both worlds for `steps`, timing the last `timed` of them.
void run(const std::vector<Vec3>& cubes, int steps, int timed, Outcome& ours, Outcome& bullet) {
  emptyBenchWorld();
  world.physicsRandom.seed(1434, 6431);
  makeStatic(*createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f));
  for (size_t i = 0; i < cubes.size(); i++) createBox(makeVec3(1, 1, 1), cubes[i], int(i % 5), 0.0625f);
  std::fesetround(FE_TONEAREST);
  BulletWorld b;
  for (Vec3 at : cubes) b.addBox(btVector3(1, 1, 1), btVector3(at.x, at.y, at.z), 8);
  std::vector<double> ourMicros, bulletMicros, ourSettling, bulletSettling;
  for (int s = 0; s < steps; s++) {
    std::fesetround(FE_DOWNWARD);  // the simulation's rounding, as in the game
    double start = threadMicros();
    world.tickCount += 1;
    stepWorld();
    double ourTime = threadMicros() - start;
    std::fesetround(FE_TONEAREST);
    start = threadMicros();
    b.step();
    double bulletTime = threadMicros() - start;
    if (s >= steps - timed) ourMicros.push_back(ourTime), bulletMicros.push_back(bulletTime);
    if (s < 600) ourSettling.push_back(ourTime), bulletSettling.push_back(bulletTime);
  }
  ours = Outcome{}, bullet = Outcome{};
  for (size_t i = 0; i < cubes.size(); i++) {
    const Box& box = world.boxes[i + 1];
    if (box.disabled) {
      ours.removed += 1;
      continue;
    }
    ours.largestMove = std::max(ours.largestMove, std::sqrt(lengthSquared(sub(box.position, cubes[i]))));
    ours.awake += !box.asleep;
    const btVector3 p = b.bodies[i + 1]->getWorldTransform().getOrigin();
    const float moved = (p - btVector3(cubes[i].x, cubes[i].y, cubes[i].z)).length();
    bullet.largestMove = std::max(bullet.largestMove, moved);
    bullet.awake += b.bodies[i + 1]->isActive();
  }
  ours.medianMicros = median(ourMicros);
  bullet.medianMicros = median(bulletMicros);
  ours.settlingMicros = median(ourSettling);
  bullet.settlingMicros = median(bulletSettling);
}

void report(const char* name, const std::vector<Vec3>& cubes, int steps, int timed) {
  Outcome ours, bullet;
  run(cubes, steps, timed, ours, bullet);
  std::printf("%-24s ours: moved %6.3f awake %3d removed %3d %7.1f %7.1f us | Bullet: moved %6.3f awake %3d %7.1f %7.1f us\n",
              name, ours.largestMove, ours.awake, ours.removed, ours.settlingMicros, ours.medianMicros,
              bullet.largestMove, bullet.awake, bullet.settlingMicros, bullet.medianMicros);
}

float lowestPoint(const Box& box) {
  float lowest = 1e9f;
  for (int i = 0; i < box.vertexCount; i++)
    lowest = std::min(lowest, add(mulTransposedVec(box.orientation, box.vertices[i].position), box.position).y);
  return lowest;
}

// How deep a cube rests in the ground, and a block 16 times the slab's mass in the slab under it.
void reportDepths() {
  emptyBenchWorld();
  makeStatic(*createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f));
  Box* cube = createBox(makeVec3(1, 1, 1), makeVec3(0, -9, 0), 0, 0.0625f);
  Box* slab = createBox(makeVec3(3, 0.25f, 3), makeVec3(20, -9.75f, 0), 0, 0.0625f);
  Box* block = createBox(makeVec3(1, 1, 1), makeVec3(20, -8.5f, 0), 0, 0.0625f);
  scaleDensity(*block, 16.0f * slab->mass / block->mass);
  float cubeDepth = 0, blockDepth = 0;
  for (int s = 0; s < 1200; s++) {
    world.tickCount += 1;
    stepWorld();
    if (s < 240) continue;
    cubeDepth = std::max(cubeDepth, -10.0f - lowestPoint(*cube));
    blockDepth = std::max(blockDepth, slab->position.y + 0.25f - lowestPoint(*block));
  }
  std::printf("resting cube depth %.4f, 16x block in slab %.4f (deepest over steps 240-1200)\n", cubeDepth,
              blockDepth);
}

}  // namespace

int main() {
  reserveClipBuffers();
  report("stack of 10", stackOf(10), 2400, 300);
  report("stack of 20", stackOf(20), 2400, 300);
  report("pyramid of 55 (10 rows)", pyramidOf(10), 2400, 300);
  report("pyramid of 210 (20 rows)", pyramidOf(20), 2400, 300);
  reportDepths();
  return 0;
}
