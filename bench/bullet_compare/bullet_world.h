#pragma once
// What the Bullet comparisons share: our tick and gravity, this thread's
// processor time, and a Bullet world with the ground slab of our scenes.
// Benchmarks only: the game never links Bullet.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

// Our step is one tick of 1/120 s; gravity is a velocity change per tick.
constexpr double tickSeconds = 1.0 / 120.0;
constexpr double gravityPerSecond2 = -0.0098 * 120.0 * 120.0;

inline double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

// Sorts `micros` and answers its median (0 when empty).
inline double median(std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  return micros.empty() ? 0 : micros[micros.size() / 2];
}

// A Bullet world at `iterations` solver iterations whose ground is the top
// of a static slab at y = -10, as in our scenes.
struct BulletBoxWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  explicit BulletBoxWorld(int iterations) {
    world.setGravity(btVector3(0, btScalar(gravityPerSecond2), 0));
    world.getSolverInfo().m_numIterations = iterations;
    addBoxOfMass(btVector3(100, 10, 100), btVector3(0, -20, 0), 0);
  }
  ~BulletBoxWorld() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  // A box of half extents `half` centred at `position`; mass 0 is static.
  btRigidBody* addBoxOfMass(btVector3 half, btVector3 position, btScalar mass) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    btCollisionShape* shape = shapes.back().get();
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btTransform at;
    at.setIdentity();
    at.setOrigin(position);
    motionStates.push_back(std::make_unique<btDefaultMotionState>(at));
    bodies.push_back(std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(mass, motionStates.back().get(), shape, inertia)));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
};
