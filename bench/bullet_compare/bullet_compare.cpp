// Side by side: the same scenes stepped by Bullet and by our engine, each
// timed by this thread's processor time per step (the machine is shared, so
// the wall clock would count time we were not running). Prints, per scene,
// Bullet's median step, ours, and the ratio ours / Bullet.
//
// Scenes: four 15-box ragdolls built from our wrestlers' body plan (ball and
// hinge joints holding their built pose with motors), in each of the forms
// Bullet's constraints allow, at 10 solver iterations (and the cone-twist
// form at 40), against our four-wrestler dojo match, with how well each form
// kept the pose and the cheapest that kept it; and piles of 16, 64, 256
// and 511 boxes, falling and resting, against the same piles built through
// our physics API. Bullet is only a yardstick here: the game never links it.
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "bench/bench_world.h"
#include "bench/bullet_compare/bullet_world.h"
#include "characters/body_plan.h"
#include "characters/dojo.h"
#include "characters/men.h"
#include "game/world_step.h"
#include "physics/step.h"

// The player's configuration, as every program that runs the game code says.
int editorMode = 0;

namespace {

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

struct BulletWorld : BulletBoxWorld {
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;

  explicit BulletWorld(int iterations) : BulletBoxWorld(iterations) {}
  ~BulletWorld() {
    for (auto& c : constraints) world.removeConstraint(c.get());
  }

  btRigidBody* addBox(btVector3 half, btVector3 position, btScalar density) {
    return addBoxOfMass(half, position, density * 8 * half.x() * half.y() * half.z());
  }

  // Hinges whose motors turn them back to their built angle each step.
  std::vector<std::pair<btHingeConstraint*, btScalar>> heldHinges;

  void step() {
    for (auto& [hinge, angle] : heldHinges) hinge->setMotorTarget(angle, btScalar(tickSeconds));
    world.stepSimulation(btScalar(tickSeconds), 0, btScalar(tickSeconds));
  }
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

// The forms a Bullet ragdoll of our body plan can take: which constraint
// stands for our hinge joints and which for our ball joints, and how their
// motors hold the built pose.
enum class RagdollForm {
  ConeTwist,        // hinges and cone-twist balls, both with pose motors
  PointToPoint,     // hinges; balls as point-to-point plus an angular-only 6-DOF spring servo
  SixDof,           // hinges; balls as 6-DOF with angle limits and motors that stop turning
  SixDofSpring,     // hinges; balls as 6-DOF springs servoing the built angles
  AllSixDofSpring,  // every joint a 6-DOF spring (hinges with two angles locked)
};
constexpr RagdollForm ragdollForms[] = {RagdollForm::ConeTwist, RagdollForm::PointToPoint, RagdollForm::SixDof,
                                        RagdollForm::SixDofSpring, RagdollForm::AllSixDofSpring};

const char* formName(RagdollForm form) {
  switch (form) {
    case RagdollForm::ConeTwist: return "hinge + cone-twist";
    case RagdollForm::PointToPoint: return "hinge + p2p + servo";
    case RagdollForm::SixDof: return "hinge + 6-DOF";
    case RagdollForm::SixDofSpring: return "hinge + 6-DOF spring";
    case RagdollForm::AllSixDofSpring: return "all 6-DOF spring";
  }
  return "";
}

struct Ragdoll {
  btRigidBody* parts[15];
  float headHeight;  // the head's height at build
};

// A 6-DOF spring (Bullet's second kind) whose frames share the world's axes
// at build, so that the built pose is at angles 0, which its servos hold;
// `linear` locks the anchors together (otherwise they are free).
std::unique_ptr<btGeneric6DofSpring2Constraint> servoJoint(btRigidBody& a, btRigidBody& b, const JointPlan& plan,
                                                           bool linear, bool hinge, btScalar swing, btScalar twist,
                                                           btScalar motorImpulse) {
  btTransform frameA = jointFrame(plan.anchorA, plan.twistAxisA);
  btTransform frameB = frameA;
  frameB.setOrigin(bt(plan.anchorB));
  auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(a, b, frameA, frameB);
  if (linear) {
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
  } else {
    joint->setLinearLowerLimit(btVector3(1, 1, 1));  // lower above upper: free
    joint->setLinearUpperLimit(btVector3(-1, -1, -1));
  }
  if (hinge) {
    // Turning about x only, within the swing limit.
    joint->setAngularLowerLimit(btVector3(-swing, 0, 0));
    joint->setAngularUpperLimit(btVector3(swing, 0, 0));
  } else {
    joint->setAngularLowerLimit(btVector3(-twist, -swing, -swing));
    joint->setAngularUpperLimit(btVector3(twist, swing, swing));
  }
  for (int axis = 3; axis < 6; axis++) {
    if (hinge && axis != 3) continue;
    joint->enableMotor(axis, true);
    joint->setServo(axis, true);
    joint->setServoTarget(axis, 0);
    joint->setTargetVelocity(axis, 0);
    joint->setMaxMotorForce(axis, motorImpulse);
  }
  return joint;
}

// Four ragdolls of 15 boxes and 14 motorised joints each (56 joints) in the
// given form, their motors holding the pose they were built in, standing on
// the ground.
std::vector<Ragdoll> buildBulletRagdolls(BulletWorld& w, RagdollForm form, btScalar motorImpulse) {
  std::vector<Ragdoll> ragdolls(4);
  for (int man = 0; man < 4; man++) {
    const btVector3 base(-45.0f + 30.0f * man, -10.0f, 0);
    Ragdoll& doll = ragdolls[static_cast<size_t>(man)];
    btRigidBody** parts = doll.parts;
    for (int p = 0; p < 15; p++) {
      parts[p] = w.addBox(bt(partPlan[p].half), base + bt(partPlan[p].centre), partPlan[p].density);
      parts[p]->setActivationState(DISABLE_DEACTIVATION);
    }
    doll.headHeight = static_cast<float>(parts[PartHead]->getCenterOfMassPosition().y());
    for (int j = 0; j < 14; j++) {
      const JointPlan plan = jointPlan(j);
      btRigidBody& a = *parts[plan.bodyA];
      btRigidBody& b = *parts[plan.bodyB];
      const btScalar swing = std::asin(std::sqrt(std::min(1.0f, plan.swingLimit)));
      const btScalar twist = std::asin(std::sqrt(std::min(1.0f, plan.twistLimit)));
      // The motors' greatest impulse in a step (the 6-DOF kinds take a force).
      const btScalar impulse = motorImpulse * btScalar(tickSeconds);
      if (plan.hinge != 0 && form == RagdollForm::AllSixDofSpring) {
        w.constraints.push_back(servoJoint(a, b, plan, true, true, swing, twist, motorImpulse));
      } else if (plan.hinge != 0) {
        // Our hinge turns about its twist axes; its other axes only
        // measure the swing, which at build is far from 0 (the knee's 79
        // degrees): as Bullet's hinge axes they would bend the limb.
        auto hinge = std::make_unique<btHingeConstraint>(a, b, bt(plan.anchorA), bt(plan.anchorB),
                                                         bt(plan.twistAxisA), bt(plan.twistAxisB));
        hinge->enableAngularMotor(true, 0, impulse);
        w.heldHinges.emplace_back(hinge.get(), hinge->getHingeAngle());
        w.constraints.push_back(std::move(hinge));
      } else if (form == RagdollForm::ConeTwist) {
        const btTransform frameA = jointFrame(plan.anchorA, plan.twistAxisA);
        const btTransform frameB = jointFrame(plan.anchorB, plan.twistAxisB);
        auto ball = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
        ball->setLimit(swing, swing, twist);
        ball->setMotorTarget(frameA.getRotation().inverse() * frameB.getRotation());
        ball->setMaxMotorImpulse(impulse);
        ball->enableMotor(true);
        w.constraints.push_back(std::move(ball));
      } else if (form == RagdollForm::PointToPoint) {
        w.constraints.push_back(std::make_unique<btPoint2PointConstraint>(a, b, bt(plan.anchorA), bt(plan.anchorB)));
        w.world.addConstraint(w.constraints.back().get(), true);
        w.constraints.push_back(servoJoint(a, b, plan, false, false, swing, twist, motorImpulse));
      } else if (form == RagdollForm::SixDof) {
        btTransform frameA = jointFrame(plan.anchorA, plan.twistAxisA);
        btTransform frameB = frameA;
        frameB.setOrigin(bt(plan.anchorB));
        auto ball = std::make_unique<btGeneric6DofConstraint>(a, b, frameA, frameB, true);
        ball->setLinearLowerLimit(btVector3(0, 0, 0));
        ball->setLinearUpperLimit(btVector3(0, 0, 0));
        ball->setAngularLowerLimit(btVector3(-twist, -swing, -swing));
        ball->setAngularUpperLimit(btVector3(twist, swing, swing));
        for (int axis = 0; axis < 3; axis++) {
          btRotationalLimitMotor* motor = ball->getRotationalLimitMotor(axis);
          motor->m_enableMotor = true;
          motor->m_targetVelocity = 0;
          motor->m_maxMotorForce = impulse;
        }
        w.constraints.push_back(std::move(ball));
      } else {
        w.constraints.push_back(servoJoint(a, b, plan, true, false, swing, twist, motorImpulse));
      }
      w.world.addConstraint(w.constraints.back().get(), true);  // no contacts between joined parts
    }
  }
  return ragdolls;
}

// How well the ragdolls kept the pose they were built in: the lowest head
// height as a share of its built height, and the mean and greatest angle
// (degrees) by which a joint's two parts have turned against each other
// (they were built unturned).
struct PoseKept {
  double lowestHead = 1, meanAngle = 0, greatestAngle = 0;
};

PoseKept poseKept(const std::vector<Ragdoll>& ragdolls) {
  PoseKept kept;
  int joints = 0;
  for (const Ragdoll& doll : ragdolls) {
    // Heights over the ground's top at y = -10.
    const double head = (doll.parts[PartHead]->getCenterOfMassPosition().y() + 10) / (doll.headHeight + 10);
    kept.lowestHead = std::min(kept.lowestHead, head);
    for (int j = 0; j < 14; j++) {
      const JointPlan plan = jointPlan(j);
      const btQuaternion relative = doll.parts[plan.bodyA]->getOrientation().inverse() *
                                    doll.parts[plan.bodyB]->getOrientation();
      const double angle = 2 * std::acos(std::min(1.0, std::fabs(static_cast<double>(relative.w())))) * 180 / M_PI;
      kept.meanAngle += angle;
      kept.greatestAngle = std::max(kept.greatestAngle, angle);
      joints++;
    }
  }
  if (joints > 0) kept.meanAngle /= joints;
  return kept;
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
void buildOurMatch() { buildBenchDojoMatch(4); }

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

int main(int argc, char** argv) {
  // --motor N: the motors' greatest impulse per second (the default holds
  // the built pose); --ragdolls: the ragdoll scenes only.
  btScalar motorImpulse = 40000;
  bool ragdollsOnly = false;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--motor") == 0 && i + 1 < argc) {
      motorImpulse = static_cast<btScalar>(std::strtod(argv[++i], nullptr));
    } else if (std::strcmp(argv[i], "--ragdolls") == 0) {
      ragdollsOnly = true;
    } else {
      std::fprintf(stderr, "usage: grappler_bullet_compare [--motor IMPULSE_PER_SECOND] [--ragdolls]\n");
      return 2;
    }
  }
  reserveClipBuffers();
  std::printf("%-28s %10s %10s %7s %8s\n", "median CPU us per step", "Bullet", "ours", "ratio", "our boxes");

  // Our match runs at its own 40 iterations: ticks 600 to 2400 of a match.
  // All worlds take turns step by step, so that a change in the machine's
  // load during the run weighs on all alike.
  buildOurMatch();
  constexpr int formCount = sizeof ragdollForms / sizeof ragdollForms[0];
  std::vector<std::unique_ptr<BulletWorld>> at10;
  std::vector<std::vector<Ragdoll>> dolls;
  for (RagdollForm form : ragdollForms) {
    at10.push_back(std::make_unique<BulletWorld>(10));
    dolls.push_back(buildBulletRagdolls(*at10.back(), form, motorImpulse));
  }
  BulletWorld coneTwist40(40);
  buildBulletRagdolls(coneTwist40, RagdollForm::ConeTwist, motorImpulse);
  std::vector<double> ours, times40;
  std::vector<std::vector<double>> times10(formCount);
  for (int i = 0; i < 2400; i++) {
    const bool timed = i >= 600;
    std::fesetround(FE_DOWNWARD);  // the simulation's rounding, as in the game
    const double ourTime = timedStep(ourStep);
    std::fesetround(FE_TONEAREST);
    for (int f = 0; f < formCount; f++) {
      const double t = timedStep([&] { at10[static_cast<size_t>(f)]->step(); });
      if (timed) times10[static_cast<size_t>(f)].push_back(t);
    }
    const double time40 = timedStep([&] { coneTwist40.step(); });
    if (!timed) continue;
    ours.push_back(ourTime), times40.push_back(time40);
  }
  const double ourMatch = median(ours);
  // A form holds the pose when no head sank below 90 % of its height and the
  // joints turned 10 degrees or less on average.
  int cheapest = -1;
  double cheapestTime = 0;
  for (int f = 0; f < formCount; f++) {
    const double t = median(times10[static_cast<size_t>(f)]);
    const PoseKept kept = poseKept(dolls[static_cast<size_t>(f)]);
    const bool holds = kept.lowestHead >= 0.9 && kept.meanAngle <= 10;
    char name[64];
    std::snprintf(name, sizeof name, "4 ragdolls, %s", formName(ragdollForms[f]));
    print(name, t, ourMatch);
    std::printf("%28s head %.2f, joints %.1f deg mean, %.1f most: %s\n", "", kept.lowestHead, kept.meanAngle,
                kept.greatestAngle, holds ? "holds the pose" : "does not hold the pose");
    if (holds && (cheapest < 0 || t < cheapestTime)) cheapest = f, cheapestTime = t;
  }
  print("4 ragdolls, cone-twist 40 it.", median(times40), ourMatch);
  if (cheapest >= 0)
    std::printf("cheapest faithful ragdoll at 10 it.: %s, %.1f us; ours / it: %.2f\n", formName(ragdollForms[cheapest]),
                cheapestTime, ourMatch / cheapestTime);

  if (ragdollsOnly) return 0;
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
