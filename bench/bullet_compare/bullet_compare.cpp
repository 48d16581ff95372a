// Side by side: the same scenes stepped by Bullet and by our engine, each
// timed by this thread's processor time per step (the machine is shared, so
// the wall clock would count time we were not running). Prints, per scene,
// Bullet's median step, ours, and the ratio ours / Bullet.
//
// Scenes: four 15-box ragdolls built from our wrestlers' body plan (ball and
// hinge joints holding their built pose with motors) at 10 and 40 solver
// iterations, against our four-wrestler dojo match; and piles of 16, 64, 256
// and 511 boxes, falling and resting, against the same piles built through
// our physics API. Bullet is only a yardstick here: the game never links it.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "characters/body_plan.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/world_step.h"
#include "physics/step.h"

// The player's configuration, as every program that runs the game code says.
int editorMode = 0;

namespace {

// Our step is one tick of 1/120 s; gravity is a velocity change per tick.
constexpr double tickSeconds = 1.0 / 120.0;
constexpr double gravityPerSecond2 = -0.0098 * 120.0 * 120.0;

double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

double median(std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  return micros.empty() ? 0 : micros[micros.size() / 2];
}

// This thread's processor time for one step, in microseconds.
template <typename Step>
double timedStep(Step step) {
  const double start = threadMicros();
  step();
  return threadMicros() - start;
}

// Runs `warmup` steps untimed, then times `timed` steps; answers the median.
template <typename Step>
double medianStep(int warmup, int timed, Step step) {
  for (int i = 0; i < warmup; i++) step();
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(timed));
  for (int i = 0; i < timed; i++) micros.push_back(timedStep(step));
  return median(micros);
}

// ---- Bullet ----

struct BulletWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  explicit BulletWorld(int iterations) {
    world.setGravity(btVector3(0, btScalar(gravityPerSecond2), 0));
    world.getSolverInfo().m_numIterations = iterations;
    // The ground: the top of a static slab at y = -10, as in our scenes.
    addBox(btVector3(100, 10, 100), btVector3(0, -20, 0), 0);
  }
  ~BulletWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  btRigidBody* addBox(btVector3 half, btVector3 position, btScalar density) {
    shapes.push_back(std::make_unique<btBoxShape>(half));
    btCollisionShape* shape = shapes.back().get();
    const btScalar mass = density * 8 * half.x() * half.y() * half.z();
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

  void step() { world.stepSimulation(btScalar(tickSeconds), 0, btScalar(tickSeconds)); }
};

btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }

// A joint frame whose x axis is `axis` (Bullet's twist axis) at `anchor`.
btTransform jointFrame(Vec3 anchor, Vec3 axis) {
  btVector3 x = bt(axis).normalized(), y, z;
  btPlaneSpace1(x, y, z);
  btTransform frame;
  frame.setBasis(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
  frame.setOrigin(bt(anchor));
  return frame;
}

// Four ragdolls of 15 boxes and 14 motorised joints each (56 joints), their
// motors holding the pose they were built in, standing on the ground.
void buildBulletRagdolls(BulletWorld& w) {
  constexpr btScalar motorImpulse = 400;
  for (int man = 0; man < 4; man++) {
    const btVector3 base(-45.0f + 30.0f * man, -10.0f, 0);
    btRigidBody* parts[15];
    for (int p = 0; p < 15; p++) {
      parts[p] = w.addBox(bt(partPlan[p].half), base + bt(partPlan[p].centre), partPlan[p].density);
      parts[p]->setActivationState(DISABLE_DEACTIVATION);
    }
    for (int j = 0; j < 14; j++) {
      const JointPlan plan = jointPlan(j);
      btRigidBody& a = *parts[plan.bodyA];
      btRigidBody& b = *parts[plan.bodyB];
      if (plan.hinge != 0) {
        auto hinge = std::make_unique<btHingeConstraint>(a, b, bt(plan.anchorA), bt(plan.anchorB), bt(plan.axisA),
                                                         bt(plan.axisB));
        hinge->enableAngularMotor(true, 0, motorImpulse * btScalar(tickSeconds));
        w.constraints.push_back(std::move(hinge));
      } else {
        const btTransform frameA = jointFrame(plan.anchorA, plan.twistAxisA);
        const btTransform frameB = jointFrame(plan.anchorB, plan.twistAxisB);
        auto ball = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        const btScalar swing = std::asin(std::sqrt(std::min(1.0f, plan.swingLimit)));
        ball->setLimit(swing, swing, std::asin(std::sqrt(std::min(1.0f, plan.twistLimit))));
        ball->setMotorTarget(frameA.getRotation().inverse() * frameB.getRotation());
        ball->setMaxMotorImpulse(motorImpulse * btScalar(tickSeconds));
        ball->enableMotor(true);
        w.constraints.push_back(std::move(ball));
      }
      w.world.addConstraint(w.constraints.back().get(), true);  // no contacts between joined parts
    }
  }
}

// `count` boxes in layers of 8 x 8 above the ground, the lowest layer at `height`.
template <typename AddBox>
void pileLayout(int count, float height, AddBox addBox) {
  for (int i = 0; i < count; i++) {
    const int column = i % 8, row = (i / 8) % 8, layer = i / 64;
    addBox(makeVec3(1.0f, 0.7f, 0.9f),
           makeVec3(-9.0f + 2.5f * column + 0.2f * layer, height + 1.6f * layer, -8.0f + 2.2f * row), i);
  }
}

void buildBulletPile(BulletWorld& w, int count, float height) {
  pileLayout(count, height, [&](Vec3 half, Vec3 at, int) { w.addBox(bt(half), bt(at), 1); });
}

// ---- Ours ----

void ourStep() {
  world.tickCount += 1;
  stepWorld();
}

void ourEmptyWorld() {
  emptyBenchWorld();
  world.physicsRandom.seed(1434, 6431);
  Box* ground = createBox(makeVec3(100, 10, 100), makeVec3(0, -20, 0), 0, 0.0625f);
  makeStatic(*ground);
}

void buildOurPile(int count, float height) {
  ourEmptyWorld();
  pileLayout(count, height, [](Vec3 half, Vec3 at, int i) { createBox(half, at, i % 5, 0.0625f); });
  linkJoints();
}

// Our four computer wrestlers in the dojo, from the fight's opening on.
void buildOurMatch() {
  emptyBenchWorld();
  world.arenaIndex = 0;
  world.menCount = 4;
  world.humanCount = 0;
  buildDojo();
  placeMen();
  linkJoints();
}

// Our boxes still present: beyond 90 free boxes our engine removes the
// lightest, one per step, so the big piles shrink while they are timed.
int ourBoxesPresent() {
  int present = 0;
  for (int i = 0; i < world.boxCount; i++) present += !world.boxes[i].disabled && !world.boxes[i].isStatic;
  return present;
}

void print(const char* name, double bullet, double ours) {
  std::printf("%-28s %10.1f %10.1f %7.2f %8d\n", name, bullet, ours, bullet > 0 ? ours / bullet : 0.0,
              ourBoxesPresent());
}

}  // namespace

int main() {
  reserveClipBuffers();
  std::printf("%-28s %10s %10s %7s %8s\n", "median CPU us per step", "Bullet", "ours", "ratio", "our boxes");

  // Our match runs at its own 40 iterations: ticks 600 to 2400 of a match.
  // The three worlds take turns step by step, so that a change in the
  // machine's load during the run weighs on all three alike.
  buildOurMatch();
  BulletWorld bullet10(10), bullet40(40);
  buildBulletRagdolls(bullet10);
  buildBulletRagdolls(bullet40);
  std::vector<double> ours, at10, at40;
  for (int i = 0; i < 2400; i++) {
    const bool timed = i >= 600;
    std::fesetround(FE_DOWNWARD);  // the simulation's rounding, as in the game
    const double ourTime = timedStep(ourStep);
    std::fesetround(FE_TONEAREST);
    const double time10 = timedStep([&] { bullet10.step(); });
    const double time40 = timedStep([&] { bullet40.step(); });
    if (!timed) continue;
    ours.push_back(ourTime), at10.push_back(time10), at40.push_back(time40);
  }
  const double ourMatch = median(ours);
  print("4 ragdolls, Bullet 10 it.", median(at10), ourMatch);
  print("4 ragdolls, Bullet 40 it.", median(at40), ourMatch);

  for (int count : {16, 64, 256, 511}) {
    // Falling: dropped from height, the first 300 steps (flight and landing).
    // Resting: built just above the ground, timed after 1500 steps to settle.
    for (bool resting : {false, true}) {
      const float height = resting ? -8.5f : 20.0f;
      const int warmup = resting ? 1500 : 0, timed = 300;
      buildOurPile(count, height);
      const double ours = medianStep(warmup, timed, ourStep);
      std::fesetround(FE_TONEAREST);
      BulletWorld w(10);
      buildBulletPile(w, count, height);
      const double bullet = medianStep(warmup, timed, [&] { w.step(); });
      char name[64];
      std::snprintf(name, sizeof name, "%d boxes, %s", count, resting ? "resting" : "falling");
      print(name, bullet, ours);
    }
  }
  return 0;
}
