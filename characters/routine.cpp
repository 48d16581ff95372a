// The bout routine and the pushes. They change only the wrestler's own fields
// and its step values; balance and pose turn those into joint targets.
#include "characters/routine.h"

#include <algorithm>
#include <cmath>

#include "characters/body_plan.h"
#include "characters/gait.h"
#include "physics/box.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"
#include "sim/tick_events.h"

namespace {

constexpr float pi = 3.14159265f;

float smooth(float u) { return 3 * u * u - 2 * u * u * u; }

// Each tests for a contact within the last `within` ticks: handTouched for any contact,
// handGrounded for ground contact.
bool handTouched(const Box& hand, int within) { return hand.lastContactTick > world.tickCount - within; }
bool handGrounded(const Box& hand, int within) { return hand.lastGroundTick > world.tickCount - within; }

void waiting(Man& man, ManStep& step) {
  step.input = 0;
  int t = man.actionTimer;
  // The 100-tick wait restarts whenever balanceOffset is 0.6 or longer.
  if (lengthSquared(man.balanceOffset) >= 0.36f) {
    man.actionTimer = 0;
  } else if (t > 100) {
    man.action = ActionGettingReady;
    man.actionTimer = 0;
  }
  man.actionTimer += 1;
}

void gettingReady(Man& man, ManStep& step) {
  int t = man.actionTimer;
  step.input = 0;
  step.holdStance = 1;
  float K = std::min(t / 60.0f, 1.0f);
  // At ticks 4 and 70 the standing gait is asked to re-place the feet if foot 0 is more than 0.4
  // from (1.3, standHeight, 0).
  if ((t == 70 || t == 4) &&
      lengthSquared(sub(man.footOffset[0], makeVec3(1.3f, man.standHeight, 0))) > 0.16f)
    step.fixFeet = 1;
  if (t == 80) {
    man.actionTimer = 0;
    // push 3 matches no case of runPush, so no push starts until the bout sets push back to 0.
    man.push = 3;
    man.action = ActionAtLine;
  }
  step.crouch = smooth(K) * 1.2f;
  // Moves the centre back by 0.4K(1 - K), most (0.1) at K = 0.5.
  subFrom(step.com, scale(step.forward, K * (1 - K) * 0.4f));
  // The routine advances only while the gait stands; otherwise the timer counts back, so tick 80
  // waits for the feet.
  if (man.gait == GaitStanding) {
    man.actionTimer += 1;
  } else if (man.actionTimer > 90) {
    man.actionTimer = 90;
  } else if (man.actionTimer > 0) {
    man.actionTimer -= 1;  // the routine waits while the feet move
  }
}

void atLine(Man& man, ManStep& step, Man& opponent) {
  int t = man.actionTimer;
  float K = std::min(t / 90.0f, 1.0f);
  step.holdStance = 1;
  man.actionTimer = t + 1;
  float s = smooth(K);
  step.crouch = 1.25f;
  step.lean = 0.7f * s;
  step.bow = 1.1f * s;
  addTo(step.comVelocity, scale(step.forward, -0.017f));
  step.armAim[0] = normalized(makeVec3(-0.1f, 0, 1));
  step.armAim[1] = normalized(makeVec3(0.1f, 0, 1));
  step.wristAngle[0] = step.wristAngle[1] = 0;
  // Start is read here, before the input is cleared below. readyBlend eases towards e by 0.16 a
  // tick, and armBend = 1.5(1 - readyBlend^4) lowers the arm bend.
  float e = ((step.input & CommandStart) || man.actionTimer > 700) ? 1.0f : 0.0f;
  // The state is checked before this call may set fighting below, so a wrestler that starts the
  // bout itself rises on its next call.
  if (world.gameState == StateFighting) {
    man.push = 0;
    man.actionTimer = 0;
    man.action = ActionRising;
  }
  bool ownHands = handTouched(*man.bodies[PartHand0], 20) || handGrounded(*man.bodies[PartHand1], 20);
  bool opponentHands = handGrounded(*opponent.bodies[PartHand0], 20) || handGrounded(*opponent.bodies[PartHand1], 20);
  // The bout starts once, within 20 ticks, own hand 0 has touched anything or hand 1 the ground,
  // and either of the opponent's hands has touched the ground.
  if (ownHands && opponentHands) {
    world.gameState = StateFighting;
    world.matchStartTick = world.tickCount;
  }
  man.readyBlend += (e - man.readyBlend) * 0.16f;
  step.input = 0;
  float r2 = man.readyBlend * man.readyBlend;
  for (int s2 = 0; s2 < 2; s2++) {
    step.armBend[s2] = (1 - r2 * r2) * 1.5f;
    step.armBlend[s2] = 0.6f * K;
  }
}

void rising(Man& man, ManStep& step) {
  int t = man.actionTimer;
  // Clearing Start keeps a held key from reaching free play, where the bit collapses the legs.
  step.input &= ~CommandStart;
  float K = t / 65.0f;
  if (t > 65) {
    man.action = ActionFree;
    K = 1;
  }
  // Crouch, lean and bow unwind over 65 ticks from near their at-line values.
  float c = 1 - smooth(K);
  step.crouch = 1.2f * c;
  step.lean = 0.7f * c;
  step.bow = 1.1f * c;
  man.actionTimer = t + 1;
}

void decided(Man& man, Man& opponent) {
  // The wait for bowing restarts while unsteady or stepping. An opponent timer between -200 and
  // -10 counts as ready, since gesturing and cheering leave negative timers.
  if (lengthSquared(man.balanceOffset) >= 0.36f || man.gait != GaitStanding) man.actionTimer = 0;
  bool opponentReady = opponent.actionTimer > 100 || (-200 < opponent.actionTimer && opponent.actionTimer < -10);
  if ((man.actionTimer > 100 && opponentReady && opponent.action != ActionGesturing) ||
      opponent.action == ActionBowing) {
    man.actionTimer = 0;
    man.action = ActionBowing;
  }
  if (man.actionTimer > 700) {
    man.actionTimer = 0;
    man.action = ActionGesturing;
  }
  man.actionTimer += 1;
}

void bowing(Man& man, ManStep& step) {
  int t = man.actionTimer;
  // N rises from 0 to 0.8 at tick 70 and falls back to 0 at 140.
  float N = 0.4f * (1 - std::cos(2 * pi * t / 140.0f));
  step.bow = N;
  man.bowPitch = 1.5f * N;
  step.headTilt = -N;
  if (t > 140) {
    man.action = ActionFree;
    step.bow = 0;
    man.bowPitch = 0;
  }
  man.actionTimer = t + 1;
}

void gesturing(Man& man, ManStep& step) {
  int t = man.actionTimer;
  // Two full nods of ±0.5 in 140 ticks.
  float N = -0.5f * std::sin(4 * pi * t / 140.0f);
  step.bow = N;
  man.bowPitch = 1.8f * N;
  step.headTilt = -N;
  if (t > 140) {
    man.action = ActionDecided;
    step.bow = 0;
    man.bowPitch = 0;
    // Starting at -500 keeps the opponent from reading this wrestler as ready for about 300 ticks.
    man.actionTimer = -500;
  }
  man.actionTimer += 1;
}

void cheering(Man& man, ManStep& step) {
  int t = man.actionTimer;
  // Four bobs of depth 0 to 0.3 in 75 ticks.
  float R = -0.15f * (std::cos(8 * pi * t / 75.0f) - 1);
  step.crouch = R;
  man.bowPitch = -R;
  step.headTilt = 2 * (R - 0.15f);
  if (t > 75) {
    man.action = (world.gameState == StateHiddenPart || editorMode) ? ActionFree : ActionDecided;
    // After this call's increment the timer is -199, already inside the opponent's ready window.
    man.actionTimer = -200;
    man.bowPitch = 0;
    step.crouch = 0;
  }
  man.actionTimer += 1;
}

void setArmStrengths(Man& man, float strength) {
  for (int j : {JointShoulder0, JointElbow0, JointShoulder1, JointElbow1}) man.targets[j].strength = strength;
}

void shove(Man& man, ManStep& step, Man& opponent) {
  setArmStrengths(man, 0.14f);
  step.turnEnable = 0.5f;
  float y0 = -1.3f;
  // The centre shift is -1.3, becoming -2.0 when one hand touched within 10 ticks and -2.7 when
  // both did.
  if (handTouched(*man.bodies[PartHand1], 10)) y0 = -2.0f;
  if (handTouched(*man.bodies[PartHand0], 10)) y0 -= 0.7f;
  addTo(step.com, scale(step.forward, y0));
  // u ramps from 0 to 1 over ticks 8 to 38; the shove ends after tick 43.
  float u = std::min(std::max((man.pushTimer - 8) / 30.0f, 0.0f), 1.0f);
  if (man.pushTimer > 43) {
    man.push = 0;
    man.pushTimer = 0;
  }
  step.bow += 0.4f * u * u;
  // The goal starts 2 below the opponent's chest and rises to 2 above it, less four times
  // balanceOffset, while armBend straightens from 2.7.
  Vec3 goal = sub(add(opponent.bodies[PartChest]->position, makeVec3(0, 2 - 4 * (1 - u * u), 0)),
                  scale(man.balanceOffset, 4));
  for (int s = 0; s < 2; s++) {
    step.armBlend[s] = 0.7f + 0.3f * u;
    step.armBend[s] = 2.7f * (1 - u * u);
    step.wristAngle[s] = 1.5f;
    step.armGoal[s] = goal;
  }
  man.pushTimer += 1;
}

// Returns true when the thrust ended and the push machine must run again.
bool thrust(Man& man, ManStep& step, Man& opponent) {
  int s = man.pushSide, o = 1 - s;
  setArmStrengths(man, 0.06f);
  addTo(step.com, scale(step.forward, -0.7f));
  float u = 0.05f * man.pushTimer;
  bool ended = false;
  // The thrust ends once pushTimer passes 20 and sets pushCombo to 10. A one-hand command seen
  // while pushCombo is positive raises it to 1000, and above 200 the other arm moves too.
  if (man.pushTimer > 20) {
    man.push = 0;
    man.pushTimer = 0;
    man.pushCombo = 10;
    ended = true;
  }
  step.bow += (1 - u) * u * 0.1f;
  Vec3 goal = add(opponent.bodies[PartHead]->position, makeVec3(0, -2, 0));
  step.armBlend[s] = 0.7f + 0.3f * u;
  step.armBend[s] = 2.7f * (1 - u * u);
  step.wristAngle[s] = 1.3f;
  step.armGoal[s] = goal;
  // The other arm mirrors in time: its blend falls and its bend grows as u rises.
  if (man.pushCombo > 200) {
    step.armGoal[o] = goal;
    step.armBlend[o] = 0.7f + 0.3f * (1 - u);
    step.armBend[o] = 2.7f * u * u;
    step.wristAngle[o] = 1.3f;
  }
  man.pushTimer += 1;
  return ended;
}

void startPush(Man& man, ManStep& step) {
  // When both bits are set, the one-hand thrust wins because it is checked second.
  if (step.input & CommandPushBoth) {
    man.pushTimer = 0;
    man.push = 1;
  }
  if (step.input & CommandPushOne) {
    man.pushTimer = 0;
    man.push = 2;
    Vec3 apart = sub(man.bodies[PartHand0]->position, man.bodies[PartHand1]->position);
    man.pushSide = dot(apart, step.forward) < 0 ? 0 : 1;  // the hand further back thrusts
    if (man.pushCombo > 0) man.pushCombo = 1000;
  }
}

}  // namespace

void runAction(Man& man, ManStep& step, Man& opponent) {
  switch (man.action) {
    case ActionWaiting: waiting(man, step); break;
    case ActionGettingReady: gettingReady(man, step); break;
    case ActionAtLine: atLine(man, step, opponent); break;
    case ActionRising: rising(man, step); break;
    case ActionDecided: decided(man, opponent); break;
    case ActionFree: man.actionTimer += 1; break;
    case ActionBowing: bowing(man, step); break;
    case ActionGesturing: gesturing(man, step); break;
    case ActionCheering: cheering(man, step); break;
    default: break;
  }
}

void runPush(Man& man, ManStep& step, Man& opponent) {
  switch (man.push) {
    case 0: startPush(man, step); break;
    case 1: shove(man, step, opponent); break;
    case 2:
      // A finished thrust checks for a new push in the same tick, so a held command chains without
      // a gap.
      if (thrust(man, step, opponent)) startPush(man, step);
      break;
    default: break;
  }
}

void cheer(Man& man, int channelArg) {
  man.actionTimer = 0;
  man.action = ActionCheering;
  // channelArg ^ 3 swaps 1 and 2.
  queueSound(5, 1.0f, 0.75f, channelArg ^ 3);
}
