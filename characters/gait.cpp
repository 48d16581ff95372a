// The leg state machine. Foot offsets are wanted ankle positions relative to
// the hips in the pelvis frame; the leg solver of the balance turns them into
// joint targets. The states on the ground write joint targets themselves.
#include "characters/gait.h"

#include <algorithm>
#include <cmath>

#include "characters/body_plan.h"
#include "characters/measure.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

constexpr float pi = 3.14159265f;

// Smoothstep: 0 at u = 0, 1 at u = 1, with zero slope at both ends. Its slope, 6u(1 - u), spreads
// a swinging foot's travel.
float smooth(float u) { return 3 * u * u - 2 * u * u * u; }

float dotXZ(Vec3 a, Vec3 b) { return a.x * b.x + a.z * b.z; }

// Every joint back to the build pose, with one strength.
void restPose(Man& man, float strength) {
  for (int j = 0; j < manJointCount; j++) {
    man.targets[j] = man.restTargets[j];
    man.targets[j].strength = strength;
  }
}

// Tilts n at most `limit` radians from straight down.
Vec3 limitTilt(Vec3 n, float limit, bool& tilted) {
  tilted = false;
  // For a unit n, this test means n lies more than limit from (0, -1, 0). The horizontal part is
  // kept and |y| is set to it over tan(limit), so after normalizing n sits exactly limit from
  // down; an upward n is folded down too. Example: limit 0.3 and n = (0.6, -0.8, 0) give y =
  // -1.94.
  if (n.y > -std::cos(limit)) {
    n.y = -std::sqrt(1.0f - n.y * n.y) / std::tan(limit);
    n = normalized(n);
    tilted = true;
  }
  return n;
}

// Q is the support less the centre predicted 10 steps ahead. The step length L is 1.5 times Q's
// horizontal length d, but at least 1.4: d = 0.5 gives L = 1.4 and k = 2.8. Sideways travel is
// scaled by 0.6.
void planBalanceStep(Man& man, ManStep& step) {
  Vec3 Q = sub(step.support, add(step.com, scale(step.comVelocity, 10)));
  float d = std::sqrt(Q.x * Q.x + Q.z * Q.z);
  float L = std::max(1.5f * d, 1.4f);
  float k = d > 0 ? L / d : 0;  // no direction to step in when the centre is right above the support
  man.gaitTimer = 0;
  man.gait = GaitLifting;
  Vec3 sv = makeVec3(-0.6f * k * dotXZ(Q, step.side), 0, -k * dotXZ(Q, step.forward));
  man.stepHeight = 0.8f * std::sqrt(lengthSquared(sv)) + 0.5f;
  man.stepLeg = dotXZ(Q, step.side) > dot(sub(man.footOffset[1], man.footOffset[0]), sv) ? 1 : 0;
  // A swing moves the stepping foot by +sv and the other by -sv, so both branches keep foot 0's
  // final x at 0.25 or more.
  float x0 = man.footOffset[0].x;
  if (man.stepLeg == 1) {
    if (x0 - sv.x < 0.25f) sv.x = x0 - 0.25f;
  } else {
    if (x0 + sv.x < 0.25f) sv.x = 0.25f - x0;
  }
  // Moves foot 0's final x a fifth of the way towards 1.3: x0 = 0.5 gives c = -0.16, which puts
  // the foot 0.16 further out. This applies after the 0.25 clamp.
  float c = (x0 - 0.5f) * 0.2f - 0.16f;
  if (man.stepLeg == 0) sv.x -= c;
  else sv.x += c;
  man.stepVector = sv;
}

void standing(Man& man, ManStep& step) {
  man.weightShift = world.input.keyDown[3] ? 1.0f : 0.5f;
  man.gaitTimer += 1;
  man.footOffset[0].y = man.standHeight;
  man.footOffset[1].y = man.standHeight;

  // A balance step needs three things: 250 ticks of world time (100 in editor mode), a foot
  // contact in the last 30 ticks, and P longer horizontally than r. P is the support less the
  // centre predicted 19 steps ahead and three drifts. r is 0.9 in play and 1.5 after the bout.
  Vec3 P = sub(sub(step.support, add(step.com, scale(step.comVelocity, 19))), scale(man.drift, 3));
  int t = world.tickCount;
  bool settled = editorMode ? t > 100 : t > 250;
  bool footDown = man.bodies[PartFoot0]->lastContactTick > t - 30 ||
                  man.bodies[PartFoot1]->lastContactTick > t - 30;
  float r = world.gameState == StateOver ? 1.5f : 0.9f;
  if (settled && footDown && P.x * P.x + P.z * P.z > r * r && !step.holdStance)
    planBalanceStep(man, step);

  // Re-places foot 0 at (1.1, standHeight, 0) after 90 standing ticks, after 10 if it has come
  // inside x = 0.25, or when forced. A move under 0.4 is skipped unless forced. fixFeet overrides
  // a balance step planned just above.
  if (man.gaitTimer == 90 || (man.gaitTimer > 10 && man.footOffset[0].x < 0.25f) || step.fixFeet) {
    Vec3 sv = sub(makeVec3(1.1f, man.standHeight, 0), man.footOffset[0]);
    man.stepVector = sv;
    if (lengthSquared(sv) > 0.16f || step.fixFeet) {
      man.stepLeg = 0;
      man.gait = GaitLifting;
      man.gaitTimer = 0;  // the lift counts its own six steps, not the standing time
      man.stepHeight = 0.3f * std::sqrt(lengthSquared(sv)) + 0.5f;
      // Stepping leg 1 by -sv moves foot 0 by +sv just the same.
      if (sv.z < 0.1f) {
        man.stepLeg = 1;
        man.stepVector = negate(sv);
      }
    }
  }
  step.turnEnable = 1;
}

void lifting(Man& man, ManStep& step) {
  int t = man.gaitTimer;
  const Vec3& sv = man.stepVector;
  // Six ticks take the height offset to standHeight - 0.25, which leads into the swing's start at
  // standHeight - 0.3.
  man.footOffset[man.stepLeg].y = man.standHeight - 0.05f * t;
  man.gaitTimer += 1;
  if (man.gaitTimer >= 6) {
    man.gaitTimer = 0;
    man.gait = GaitSwinging;
  }
  subFrom(step.support, scale(step.forward, sv.z * 0.05f * man.gaitTimer));
  addTo(step.comVelocity, scale(step.forward, sv.z * -0.025f));
  if (world.gameState == StateFighting) step.turnEnable = 1;
}

void swinging(Man& man, ManStep& step) {
  int t = man.gaitTimer;
  int i = man.stepLeg, o = 1 - i;
  const Vec3 sv = man.stepVector;
  // u runs from 0 to 0.95 over 20 ticks, and k is smooth's slope, so the moves of 0.05k add up to
  // 0.9975 of sv. The swinging foot rises by stepHeight at mid-swing while the other dips by a
  // fifth of that.
  float u = 0.05f * t;
  float k = 6 * u * (1 - u);
  float s = smooth(u);
  float a = pi * s;
  man.footOffset[i].y = man.standHeight - 0.3f + 0.3f * s + man.stepHeight * std::sin(a);
  man.footOffset[o].y = man.standHeight - 0.2f * man.stepHeight * std::sin(a);
  addTo(man.footOffset[i], scale(sv, 0.05f * k));
  subFrom(man.footOffset[o], scale(sv, 0.05f * k));
  man.gaitTimer += 1;
  if (man.gaitTimer >= 20) {
    man.stepLeg = o;
    man.gait = GaitStanding;
    man.gaitTimer = 0;
    man.footOffset[0].y = man.standHeight;
    man.footOffset[1].y = man.standHeight;
  }
  // (gaitTimer + 6) / 26 is the share of the 26-tick lift and swing that has passed, and s is the
  // share of the foot's travel. Their difference times 1.3 sv.z shifts the support against
  // forward.
  subFrom(step.support, scale(step.forward, sv.z * ((man.gaitTimer + 6) / 26.0f - s) * 1.3f));
  addTo(step.comVelocity, scale(step.forward, sv.z * -0.025f));
  step.turnEnable = 0;
}

void down(Man& man, ManStep& step) {
  for (JointTarget& t : man.targets) t = JointTarget{{0, 0, 0}, {0, 0, 0}, 0};
  // motionEnergy is twice the kinetic energy; below 2, or after 8000 ticks, getting up begins.
  if (man.gaitTimer >= 8000 || motionEnergy(man) < 2) {
    man.gaitTimer = 0;
    man.gait = GaitGettingUp;
  }
  int tick = world.tickCount;
  // Once chest and head have been off the ground for 100 ticks, each hand below support.y + 3 gets
  // a weak shoulder aim along the chest orientation applied to (0, 1, 0). The second side's parts
  // and joints sit 3 indices after the first side's.
  if (man.bodies[PartChest]->lastGroundTick < tick - 100 && man.bodies[PartHead]->lastGroundTick < tick - 100) {
    const Mat3& chest = man.bodies[PartChest]->orientation;
    for (int s = 0; s < 2; s++) {
      if (man.bodies[PartHand0 + 3 * s]->position.y >= step.support.y + 3) continue;
      int shoulder = JointShoulder0 + 3 * s, elbow = JointElbow0 + 3 * s;
      man.targets[shoulder].strength = 0.01f;
      man.targets[elbow].strength = 0.01f;
      man.targets[shoulder].primary = mulVec(chest, makeVec3(0, 1, 0));
      man.targets[elbow].primary = man.restTargets[elbow].primary;
    }
  }
  man.gaitTimer += 1;
}

void gettingUp(Man& man, ManStep& step) {
  int T = man.gaitTimer;
  bool done = false;
  float V = 1, K, I = 0, O = 0, B = 0;
  man.drift = makeVec3(0, 0, 0);
  restPose(man, std::min(0.00025f * T, 0.05f));
  K = std::min(std::max(0.018f * T - 0.5f, 0.0f), 2.0f);
  const Mat3& pelvis = man.bodies[PartPelvis]->orientation;
  if (T == 100 && pelvis.m[2][1] > 0) {
    // Lying on the back: roll over first.
    man.rollSide = 1 - man.rollSide;
    man.gaitTimer = 0;
    man.liftLevel = 0;
    man.gait = GaitRolling;
    T = 0;
  }
  // Ticks 100 to 200 fold hips and knees to 2.5. Ticks 170 to 320 open the elbows from 2 to 0.2
  // and swing the shoulders from 1 to -1.5. Until tick 300 the fold is stored for the later
  // phases.
  if (T > 100) {
    if (pelvis.m[0][1] * pelvis.m[0][1] > 0.25f && T > 300) done = true;
    float s1 = smooth(std::min((T - 100) * 0.01f, 1.0f));
    O = B = 2.5f * s1;
    if (T > 170) {
      float s2 = smooth(std::min((T - 170) / 150.0f, 1.0f));
      K = 2 - 1.8f * s2;
      V = 1 - 2.5f * s2;
      if (T <= 300) {
        man.liftSpeed = B;
        man.liftLevel = O;
      } else {
        float u3 = std::min((T - 300) * 0.01f, 1.0f);
        O = man.liftLevel;
        float sway = dot(step.forward, sub(add(step.com, scale(step.comVelocity, 20)), step.support));
        B = man.liftSpeed - (1 - std::exp(-2 * u3)) * man.liftSpeed * 0.02f;
        man.liftSpeed = B;
        // Entered when the timer jumps to 20000 below, so u4 starts at 0. The arms swing up, knee
        // speed B follows sway with a proportional and a rate term, and liftLevel sinks faster
        // when sway is small.
        if (T > 10000) {
          float u4 = std::min((T - 20000) / 150.0f, 1.0f);
          float s4 = smooth(u4);
          K += 0.6f * s4;
          V += 2.7f * s4;
          I = 2.5f * s4;
          int tick = world.tickCount;
          if (man.bodies[PartFoot0]->lastGroundTick < tick - 300 ||
              man.bodies[PartFoot1]->lastGroundTick < tick - 300)
            done = true;
          B = B + 0.002f * sway + 0.1f * (sway - man.lastSway) - 0.01f * (0.2f - B);
          man.liftSpeed = B;
          if (B < 0.1f) done = true;
          if (man.liftLevel > 0.22f)
            man.liftLevel -= std::min((man.liftLevel - 0.05f) / (3 * sway * sway + 1) * u4 * u4 * 0.35f, 0.05f);
          else
            done = true;
          man.liftLevel = std::min(man.liftLevel, 2.5f);
          O = man.liftLevel;
        }
        // n runs from the predicted centre to the support, plus (0, -5, 0) and 0.1 against
        // forward. Within 0.1 rad of straight down it starts the final phase; after tick 600, more
        // than 0.3 rad off ends the getting up.
        Vec3 n = normalized(sub(add(sub(step.support, add(step.com, scale(step.comVelocity, 20))), makeVec3(0, -5, 0)),
                                scale(step.forward, 0.1f)));
        if (n.y < -std::cos(0.1f) && T < 20000) man.gaitTimer = 20000;
        bool tilted;
        n = limitTilt(n, 0.3f, tilted);
        if (tilted && T > 600) done = true;
        for (int s = 0; s < 2; s++) {
          // Each ankle aims n turned by its shin orientation, kept within 0.5 rad of down.
          Vec3 m = mulVec(man.bodies[PartShin0 + 3 * s]->orientation, n);
          bool unused;
          man.targets[JointAnkle0 + 3 * s].primary = limitTilt(m, 0.5f, unused);
        }
        man.lastSway = sway;
      }
    }
  }
  if (done) {
    man.balanceGain = 0;
    man.gait = GaitStanding;
    man.footOffset[0] = makeVec3(0.3f, man.standHeight, 0);
    man.footOffset[1] = makeVec3(-0.3f, man.standHeight, 0);
    // With the head less than 10 above the support, the wrestler goes back down rather than
    // standing.
    if (step.support.y + 10 > man.bodies[PartHead]->position.y) man.gait = GaitDown;
    man.gaitTimer = 0;
    man.pitch = 0;
    man.weightShift = 0.5f;
    man.roll = man.pitchBias = man.pitchRate = 0;
  }
  for (int s = 0; s < 2; s++) {
    float sigma = s == 0 ? 1.0f : -1.0f;
    int base = 3 * s;
    rotateByVector(man.targets[JointShoulder0 + base].primary, makeVec3(0, -sigma * V, 0));
    rotateByVector(man.targets[JointShoulder0 + base].primary, makeVec3(0, 0, sigma * I));
    rotateByVector(man.targets[JointElbow0 + base].primary, makeVec3(0, -sigma * K, 0));
    rotateByVector(man.targets[JointHip0 + base].primary, makeVec3(O, -0.3f * sigma, 0));
    rotateByVector(man.targets[JointKnee0 + base].primary, makeVec3(-B, 0, 0));
  }
  man.gaitTimer += 1;
}

void rollingOver(Man& man) {
  int T = man.gaitTimer;
  float L = man.liftLevel;
  restPose(man, std::min(0.00025f * T, 0.05f));
  Vec3 z = row(man.bodies[PartPelvis]->orientation, 2);
  // liftLevel is the roll's progress. It rises 0.04 a tick while pelvis row 2's horizontal length
  // exceeds 0.6, and otherwise falls 0.08 while positive. Past 4.6, or after 600 ticks, the
  // wrestler is down again, which in turn leads to getting up.
  if (z.x * z.x + z.z * z.z > 0.36f) L += 0.04f;
  else if (L > 0) L -= 0.08f;
  man.liftLevel = L;
  if (L > 4.6f || T > 600) {
    man.gaitTimer = 0;
    man.gait = GaitDown;
  }
  int a = man.rollSide != 0 ? 0 : 1;
  int b = 1 - a;
  float sigma = man.rollSide != 0 ? 1.0f : -1.0f;
  Vec3& shoulderA = man.targets[JointShoulder0 + 3 * a].primary;
  rotateByVector(shoulderA, makeVec3(0, sigma * (1 + 0.3f * L), 0));
  shoulderA = normalized(add(shoulderA, makeVec3(-0.2f * sigma * L, 0.5f * L, 0)));
  rotateByVector(man.targets[JointShoulder0 + 3 * b].primary, makeVec3(0, 1.1f * sigma * (1 - L), 0));
  rotateByVector(man.targets[JointHip0 + 3 * a].primary, makeVec3(0.9f - L, 1.5f * sigma * L, -1.2f * sigma));
  rotateByVector(man.targets[JointHip0 + 3 * b].primary, makeVec3(-0.3f * (1 - L), 0, 0));
  // A still body after tick 100 advances the timer 11 a tick, so it reaches 600 sooner.
  if (T > 100 && motionEnergy(man) < 0.5f) man.gaitTimer += 10;
  man.gaitTimer += 1;
}

void swimming(Man& man) {
  restPose(man, 0.005f);
  float m = man.bodies[PartHead]->orientation.m[2][1];
  // Here liftLevel is the kick phase, moved by 0.05m a tick.
  man.liftLevel -= 0.05f * m;
  float L = man.liftLevel;
  float M = 0, R = 0, H = 0;
  if (std::fabs(m) >= 0.3f) {
    // m1 is m moved 0.3 towards zero: m = -0.5 gives m1 = -0.2, H = 0.3, M = -0.08 and R = -0.12.
    float m1 = m - 0.3f * (m < 0 ? -1.0f : 1.0f);
    if (m1 < 0) {
      H = -1.5f * m1;
      M = 0.4f * m1;
      R = 0.6f * m1;
    }
    if (m1 > 0) {
      H = 0;
      M = 1.5f * m1;
      R = 0.3f * m1;
    }
  }
  for (int s = 0; s < 2; s++) {
    float k = s == 0 ? 1.0f : -1.0f;
    rotateByVector(man.targets[JointHip0 + 3 * s].primary, makeVec3(std::sin(L) * k * 0.3f + M, -0.3f * k, 0));
    rotateByVector(man.targets[JointKnee0 + 3 * s].primary, makeVec3(std::sin(L) * k * 0.3f - H, 0, 0));
  }
  man.targets[JointNeck].primary = normalized(makeVec3(0, -std::cos(R), std::sin(R)));
  man.targets[JointNeck].strength = 0.0008f;
  for (int s = 0; s < 2; s++) {
    float k = s == 0 ? 1.0f : -1.0f;
    man.targets[JointShoulder0 + 3 * s].primary = normalized(makeVec3(0.4f * k, -k * std::cos(L), 0.5f - k * std::sin(L)));
    man.targets[JointWrist0 + 3 * s].primary = makeVec3(k, 0, 0);
  }
  man.gaitTimer += 1;
}

}  // namespace

bool runGait(Man& man, ManStep& step) {
  // Only the down gait returns true; unlisted values do nothing.
  switch (man.gait) {
    case GaitStanding: standing(man, step); break;
    case GaitLifting: lifting(man, step); break;
    case GaitSwinging: swinging(man, step); break;
    case GaitDown: down(man, step); return true;
    case GaitGettingUp: gettingUp(man, step); break;
    case GaitRolling: rollingOver(man); break;
    case GaitSwimming: swimming(man); break;
    default: break;
  }
  return false;
}
