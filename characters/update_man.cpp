// A wrestler's step: measure, commands, routines, gait, then turning, balance
// and the pose of legs, spine, neck and arms as motor targets.
#include "characters/update_man.h"

#include <cmath>

#include "characters/body_plan.h"
#include "characters/build_man.h"
#include "characters/computer.h"
#include "characters/fall_rule.h"
#include "characters/floor_ahead.h"
#include "characters/gait.h"
#include "characters/keyboard.h"
#include "characters/man_step.h"
#include "characters/measure.h"
#include "characters/routine.h"
#include "characters/water.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "sim/pad_input.h"
#include "sim/peer_input.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

Vec3 horizontal(Vec3 v) { return makeVec3(v.x, 0, v.z); }

float signedSquare(float v) { return v * v; }

// Limits a controller error: beyond 0.3 in size it becomes 0.3 times its size,
// whatever its sign.
float limitError(float e) {
  float e2 = signedSquare(e);
  if (e2 > 0.09f) return 0.3f * std::sqrt(e2);
  return e;
}

// The sole point of a foot, in world space.
Vec3 solePoint(const Box& foot) {
  return add(foot.position, mulTransposedVec(foot.orientation, makeVec3(0, -1, 0.02f)));
}

bool standingUpright(const Man& m) {
  float feetY = 0.5f * (m.bodies[PartFoot0]->position.y + m.bodies[PartFoot1]->position.y);
  return feetY + 3.0f < m.bodies[PartHead]->position.y;
}

// Other wrestlers may cheer when `fallen` goes down.
void cheerFall(const Man& fallen, const ManStep& step) {
  for (int i = 0; i < world.wrestlerCount; i++) {
    Man& m = world.wrestlers[i];
    if (&m == &fallen) continue;
    bool upright = standingUpright(m) ||
                   (editorMode && m.bodies[PartHead]->position.y < waterLevel - 1.0f);
    bool decided = world.gameState == StateOver || editorMode;
    bool ready = m.action == 5 || m.action == 7 || editorMode;
    if (upright && decided && ready && lengthSquared(m.balanceOffset) < 1.96f)
      cheer(m, step.cheerArg);
  }
}

void addRingEdgeDrift(Man& man, const ManStep& step) {
  float r = world.ringRadius;
  float ax = std::fabs(step.com.x), az = std::fabs(step.com.z);
  float k = ((r - 5 < ax && ax < r + 18) || (r - 5 < az && az < r + 18)) ? 1.5f : 0.0f;
  // After the bout an unsteady wrestler is eased out of the ring more gently;
  // away from the ring nothing pushes it on towards the end of the floor.
  if (k != 0.0f && world.gameState == StateOver && world.overTicks > 300 &&
      lengthSquared(man.balanceOffset) > 0.64f && man.gait != 12 && man.gait != 13)
    k = 0.6f;
  if (editorMode || world.arenaIndex != 0) return;
  Vec3 outwards = normalized(horizontal(step.com));
  // After the bout the push outwards acts only around the ring (the strips
  // above run on along the axes to the end of the floor), and never carries a
  // wrestler off the floor it stands on.
  if (k != 0.0f && world.gameState == StateOver &&
      (std::fmax(ax, az) >= r + 18 || !floorAhead(man, outwards, floorLookAhead)))
    return;
  addTo(man.drift, scale(outwards, k * 0.04000002f));
}

void homing(Man& man, const ManStep& step, const Man& opponent) {
  if (!((world.overTicks < 200 && world.gameState == StateOver) ||
        (opponent.gait == GaitDown && world.gameState == StateWaiting)))
    return;
  Vec3 d = horizontal(sub(massCentre(opponent), step.com));
  float k = (d.x * d.x + d.z * d.z < 1600.0f && lengthSquared(man.balanceOffset) > 0.16f) ? 3.5f : 0.0f;
  addTo(man.drift, scale(normalized(d), k * 0.04000002f));
}

int32_t readCommands(Man& man, Man& opponent) {
  // Pads 0 and 1 play alongside the two key rows; other pads drive a wrestler of their own.
  if (man.controllerKind == 0 || man.controllerKind == 1) {
    // A joining machine's player has its own keyboard and no pad here.
    const int source = slotKeySource(static_cast<int>(&man - world.wrestlers));
    if (source != 0) return keyboardCommands(man.controllerKind, source);
    return keyboardCommands(man.controllerKind) | padCommands(man.controllerKind);
  }
  if (man.controllerKind >= padControllerKind) return padCommands(man.controllerKind - padControllerKind);
  if (man.controllerKind == 2) return computerCommands(man, opponent);
  return 0;
}

void aimArms(const Man& man, ManStep& step) {
  const Box& chest = *man.bodies[PartChest];
  for (int s = 0; s < 2; s++) {
    float sigma = s == 0 ? 1.0f : -1.0f;
    Vec3 h = add(chest.position, mulTransposedVec(chest.orientation, makeVec3(3.5f * sigma, 2.4f, 1.0f)));
    Vec3 aim = mulVec(chest.orientation, sub(step.armGoal[s], h));
    if (aim.z < 0) aim.z = 0;
    step.armAim[s] = normalized(aim);
  }
}

void turn(Man& man, ManStep& step, const Man& opponent) {
  Vec3 D = sub(opponent.bodies[PartPelvis]->position, man.bodies[PartPelvis]->position);
  if (signedSquare(man.footOffset[0].z) > 6.25f) step.turnEnable = 0;
  float a = -0.1f * dot(D, step.side) / std::sqrt(lengthSquared(D));
  if (a * a > 0.0016f) a = std::copysign(0.04f, a);
  if (std::isnan(a)) a = 0;
  a += step.turnCommand;
  // A computer turning back from the end of the floor looks where it goes,
  // not at its opponent.
  if (man.controllerKind != 2 || man.action == 4 || man.action == 1 || man.action == 2 || man.aiHeadingHome)
    a = step.turnCommand;
  a *= step.turnEnable;
  man.turnRate = a;

  Vec3 before0 = man.footOffset[0], before1 = man.footOffset[1];
  float c = std::cos(a), s = std::sin(a);
  float x = before0.x, z = before0.z;
  float x1 = c * x + s * z;
  float z1 = c * z - s * x;
  man.footOffset[0] = makeVec3(x1, before0.y, z1);
  man.footOffset[1] = makeVec3(-x1, before1.y, -z1);
  if (x1 < 0.2f) {
    man.footOffset[0] = before0;
    man.footOffset[1] = before1;
  }
}

void balance(Man& man, ManStep& step) {
  float c1 = step.crouch * 0.1f;
  step.lean += c1;
  man.balanceOffset = horizontal(sub(add(step.com, scale(step.comVelocity, 20)), step.support));
  man.balanceGain += (1.0f - man.balanceGain) * 0.01f;
  float g = man.balanceGain;

  Vec3 ahead = sub(add(step.com, scale(step.comVelocity, 15)), step.support);
  float e = ((10.0f * man.pitchRate + man.pitch) * 0.1f + dot(step.forward, ahead)) * 0.04f +
            dot(step.spin, step.side) * 0.00004f - man.pitchBias;
  e = limitError(e);
  e *= g;
  man.pitchRate += (e - man.pitchRate) * 0.01f;
  man.pitch = (e + c1 + man.pitch) * 0.8f;
  man.pitchBias += (man.pitch - step.lean - man.pitchBias) * 0.004f;

  float r = (dot(step.side, sub(step.com, step.support)) + 20.0f * dot(step.side, step.comVelocity)) * 0.002f +
            dot(step.spin, step.forward) * 0.00003f;
  r = limitError(r);
  man.roll = (r * g + man.roll) * 0.94f + (man.weightShift - 0.5f) * 0.0047f + man.turnRate * 0.376f;
}

void poseLegs(Man& man, const ManStep& step) {
  const Mat3& R = man.bodies[PartPelvis]->orientation;
  // World up in the pelvis frame, where footOffset lives.
  Vec3 U = makeVec3(R.m[0][1], R.m[1][1], R.m[2][1]);
  for (int s = 0; s < 2; s++) {
    float sigma = s == 0 ? 1.0f : -1.0f;
    JointTarget& hip = man.targets[JointHip0 + 3 * s];
    JointTarget& knee = man.targets[JointKnee0 + 3 * s];
    JointTarget& ankle = man.targets[JointAnkle0 + 3 * s];
    const Vec3& f = man.footOffset[s];
    float h = 0.7f * (f.x * U.x + f.z * U.z) + 0.5f * sigma * man.roll - 2.0f * step.crouch;
    Vec3 G = sub(makeVec3(0, h, 0), f);
    float d = std::sqrt(lengthSquared(G));
    float tilt = step.bow + man.pitch;
    rotateAboutAxis(G, makeVec3(1, 0, 0), std::cos(tilt), std::sin(tilt));
    rotateAboutAxis(G, makeVec3(0, 0, 1), std::cos(-man.roll), std::sin(-man.roll));
    hip.primary = normalized(negate(G));

    float c = lawOfCosines(man.thighLength, man.shinLength, d);
    knee.primary = normalized(makeVec3(0, -c, -std::sqrt(1.0f - c * c)));

    hip.secondary = normalized(makeVec3(sigma, 0, -0.1f));
    float c2 = lawOfCosines(man.thighLength, d, man.shinLength);
    rotateAboutAxis(hip.primary, scale(hip.secondary, sigma), -c2, std::sqrt(1.0f - c2 * c2));
    hip.primary = normalized(hip.primary);

    Vec3 n = normalized(add(sub(step.support, add(step.com, scale(step.comVelocity, 20))), makeVec3(0, 1, 0)));
    if (n.y > -std::cos(0.3f)) {
      n.y = -std::sqrt(1.0f - n.y * n.y) / std::tan(0.3f);
      n = normalized(n);
    }
    ankle.primary = mulVec(man.bodies[PartShin0 + 3 * s]->orientation, n);
  }
}

// Returns dz, the forward spread of the feet, which the arms use too.
float poseSpine(Man& man, const ManStep& step) {
  float dz = man.footOffset[1].z - man.footOffset[0].z;
  if (dz * dz > 16.0f) dz = dz < 0 ? -4.0f : 4.0f;
  float r4 = man.roll / 4, p4 = man.pitch / 4;
  man.targets[JointWaist].primary =
      normalized(makeVec3(std::sin(r4), -std::cos(r4) * std::cos(p4), std::sin(p4)));
  man.targets[JointWaist].secondary = normalized(makeVec3(40, 0, -dz));
  float b = p4 - 0.9f * step.bow - step.headTilt;
  man.targets[JointNeck].primary = normalized(makeVec3(std::sin(r4), -std::cos(r4) * std::cos(b), std::sin(b)));
  return dz;
}

void poseArms(Man& man, const ManStep& step, float dz) {
  for (int s = 0; s < 2; s++) {
    float sigma = s == 0 ? 1.0f : -1.0f;
    JointTarget& shoulder = man.targets[JointShoulder0 + 3 * s];
    JointTarget& elbow = man.targets[JointElbow0 + 3 * s];
    JointTarget& wrist = man.targets[JointWrist0 + 3 * s];
    float C = step.armBlend[s], B = step.armBend[s], A = step.wristAngle[s];
    float a = (man.pitch - 0.08f) * 3.0f + man.bowPitch - 2.0f * step.bow - 0.4f * step.crouch;
    float k = dz * sigma;
    shoulder.primary = normalized(makeVec3(0.3f * sigma, -std::cos(a) - sigma * std::sin(4.0f * man.roll),
                                           0.05f * k - std::sin(a)));
    Vec3 m = step.armAim[s];
    rotateByVector(m, scale(shoulder.secondary, -0.75f * sigma * B));
    shoulder.primary = normalized(add(scale(shoulder.primary, 1.0f - C), scale(m, C)));

    float e = 0.66f - 0.2f * k;
    if (e > 1.66f) e = 1.66f;
    elbow.primary = normalized(makeVec3(sigma * ((1.0f - C) + C * (std::cos(B) + 1.66f * std::sin(B))), 0,
                                        (1.0f - C) * e + C * (1.66f * std::cos(B) - std::sin(B))));
    wrist.primary = normalized(add(scale(makeVec3(sigma, 0, 0), 1.0f - C),
                                   scale(makeVec3(sigma * std::cos(A), -std::sin(A), 0), C)));
  }
}

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool controllerIsFinite(const Man& m) {
  const float values[] = {m.stepHeight, m.bowPitch,  m.pitch,     m.pitchRate, m.pitchBias,
                          m.roll,       m.weightShift, m.liftSpeed, m.liftLevel, m.lastSway,
                          m.balanceGain, m.turnRate, m.turnInput, m.readyBlend};
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return isFinite(m.footOffset[0]) && isFinite(m.footOffset[1]) && isFinite(m.stepVector) &&
         isFinite(m.drift) && isFinite(m.balanceOffset);
}

// A controller value that is no longer a number (fed by a broken body, or
// pushed past the float range) would stay so for good: the controller starts
// again from the stance it is built with, its balance fading in as after
// getting up.
void restartController(Man& m) {
  if (m.gait == GaitLifting || m.gait == GaitSwinging) {
    m.gait = GaitStanding;
    m.gaitTimer = 0;
  }
  m.footOffset[0] = makeVec3(0.5f, m.standHeight, 0);
  m.footOffset[1] = makeVec3(-0.5f, m.standHeight, 0);
  m.stepVector = makeVec3(0, 0, 0);
  m.stepHeight = 0;
  m.drift = makeVec3(0, 0, 0);
  m.balanceOffset = makeVec3(0, 0, 0);
  m.bowPitch = m.pitch = m.pitchRate = m.pitchBias = m.roll = 0;
  m.weightShift = 0.5f;
  m.liftSpeed = m.liftLevel = m.lastSway = 0;
  m.balanceGain = 0;
  m.turnRate = m.turnInput = 0;
  m.readyBlend = 0;
}

// The motors must only ever be handed directions: a joint whose target is not
// finite goes limp in its build pose for this step.
void keepTargetsFinite(Man& m) {
  for (int j = 0; j < manJointCount; j++) {
    const JointTarget& t = m.targets[j];
    if (isFinite(t.primary) && isFinite(t.secondary) && std::isfinite(t.strength)) continue;
    m.targets[j] = m.restTargets[j];
    m.targets[j].strength = 0;
  }
}

void runStep(Man& man, Man* opponentSlot) {
  ManStep step;
  // 1. Measure.
  step.com = massCentre(man);
  step.comVelocity = massCentreVelocity(man);
  step.spin = angularMomentum(man, step.com, step.comVelocity);
  man.centreOfMass = step.com;
  Man* opponent = opponentSlot ? opponentSlot : &man;
  step.cheerArg = opponentSlot && manIndex(*opponentSlot) - manIndex(man) > 1 ? 2 : 1;

  // 2. The fall rule.
  evaluateFall(man, *opponent);

  // 3. Frame.
  step.side = normalized(horizontal(row(man.bodies[PartPelvis]->orientation, 0)));
  step.forward = cross(step.side, makeVec3(0, 1, 0));

  // 4. Change of opponent once the fight has run a while.
  if (world.tickCount - world.matchStartTick > 360) {
    Man* chosen = chooseOpponent(man, step.forward, step.side);
    if (chosen) {
      man.opponent = chosen;
      opponent = chosen;
    }
  }

  // 5. Commands.
  step.input = readCommands(man, *opponent);
  if (man.action != 0 && man.action != 3 && man.action != 5) step.input &= CommandStart;

  // 6, 7. Homing after a fall and pushing away from the ring's edge.
  homing(man, step, *opponent);
  addRingEdgeDrift(man, step);

  // 8. Default strengths.
  for (int j = 0; j < manJointCount; j++) man.targets[j].strength = j < 8 ? 0.1f : 0.02f;
  man.targets[JointNeck].strength = 0.003f;

  // 9. Spin correction and walking.
  addTo(step.comVelocity, cross(step.spin, makeVec3(0, -0.00001f, 0)));
  if (step.input & CommandWalk) addTo(man.drift, scale(step.forward, 0.032f));

  // 10. Turning command.
  float w = 0;
  if (step.input & CommandTurnPlus) w += 0.06f;
  if (step.input & CommandTurnMinus) w += -0.06f;
  man.turnInput += (w - man.turnInput) * 0.1f;
  step.turnCommand = man.turnInput;

  // 11. The step values start fresh (ManStep's initial values).
  // A wrestler who goes down before the bout has begun starts its opening
  // over once up again: left free, a computer would hold its start signal,
  // which leaves a free wrestler's legs limp, and never reach the line.
  if (man.gait == GaitDown && man.action < 5) {
    if (world.gameState != StateWaiting) {
      man.action = ActionFree;
    } else if (man.action != ActionWaiting) {
      man.action = ActionWaiting;
      man.actionTimer = 0;
    }
  }

  // 12. Routine and push.
  runAction(man, step, *opponent);
  runPush(man, step, *opponent);
  man.pushCombo -= 1;

  // 13. Arm aim.
  if (man.push != 3) aimArms(man, step);

  // 14. Wanted velocity and support point.
  subFrom(step.comVelocity, scale(man.drift, 0.1f));
  man.drift = scale(man.drift, 0.96f);
  float ws = man.weightShift;
  step.support = add(scale(solePoint(*man.bodies[PartFoot0]), ws),
                     scale(solePoint(*man.bodies[PartFoot1]), 1.0f - ws));

  // 15.
  step.lean -= dot(step.forward, man.drift) * 0.15f;
  man.turnRate = 0;

  // 16. Fall and water checks.
  if (step.support.y + 9.3f > man.bodies[PartHead]->position.y && man.gait != GaitDown &&
      man.gait != GaitGettingUp && man.gait != GaitRolling && man.gait != GaitSwimming) {
    man.gait = GaitDown;
    cheerFall(man, step);
  }
  if (man.bodies[PartPelvis]->position.y <= waterLevel + 1.5f) man.gait = GaitSwimming;

  // 17. Gait.
  if (runGait(man, step)) return;
  if (man.gait == GaitGettingUp || man.gait == GaitRolling || man.gait == GaitSwimming) return;

  // 18. Turning and balance.
  turn(man, step, *opponent);
  balance(man, step);

  // 19. Pose.
  poseLegs(man, step);
  float dz = poseSpine(man, step);
  poseArms(man, step, dz);

  // 20. Holding start while free lets the legs and trunk go limp.
  if ((man.action == 0 || man.action == 5) && (step.input & CommandStart))
    for (int j = 0; j < 8; j++) man.targets[j].strength = 0;
}

}  // namespace

void updateMan(Man& man, Man* opponentSlot) {
  runStep(man, opponentSlot);
  if (!controllerIsFinite(man)) restartController(man);
  keepTargetsFinite(man);
}
