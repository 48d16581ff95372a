// Computer opponents: when to walk, push and give the start signal. Facing the
// opponent is the balance controller's turning; nothing here steers.
#include "characters/computer.h"

#include <cmath>

#include "characters/body_plan.h"
#include "characters/floor_ahead.h"
#include "characters/gait.h"
#include "characters/man_step.h"
#include "characters/measure.h"
#include "characters/routine.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "sim/simulation.h"

int32_t computerCommands(Man& man, Man& opponent) {
  const Box& pelvis = *man.bodies[PartPelvis];
  man.aiHeadingHome = 0;
  if (world.gameState == StateHiddenPart) {
    if (pelvis.lastContactTick == world.tickCount && world.tickCount > 10 && man.gait == GaitStanding &&
        man.action == ActionFree)
      cheer(man, 1);
    return 0;
  }

  Vec3 vS = massCentreVelocity(man);
  Vec3 vO = massCentreVelocity(opponent);
  Vec3 X = row(pelvis.orientation, 0);
  X.y = 0;
  X = normalized(X);
  Vec3 Z = cross(X, makeVec3(0, 1, 0));
  Vec3 d = sub(opponent.bodies[PartPelvis]->position, pelvis.position);
  float a = X.x * d.x + X.z * d.z;  // to the side
  float b = Z.x * d.x + Z.z * d.z;  // ahead
  float f = dot(Z, man.balanceOffset);
  bool oppPushing = opponent.push != 0;
  bool oppUnsteady = lengthSquared(opponent.balanceOffset) > 25.0f;
  bool oppStill = lengthSquared(opponent.drift) < 0.04f;
  int elapsed = world.tickCount - world.matchStartTick;
  int32_t q = 0;

  // Walk rule.
  if ((a * a < 0.25f * (d.x * d.x + d.z * d.z) || a * a < 16.0f) &&
      lengthSquared(man.balanceOffset) < 16.0f && b > 0 && !oppUnsteady &&
      (man.aiPushHeat < 160 || f > -2.0f)) {
    float r = oppStill ? 1.4f : 1.6f;
    if (man.action == ActionRising) r = r * man.actionTimer * 0.0015384615f;
    if (man.aiWalkDelay < elapsed) {
      if (lengthSquared(man.drift) < r * r) q = CommandWalk;
    } else if (man.aiTurnTicks > elapsed) {
      q = CommandTurnPlus;
    }
  }

  // Push rule.
  float R = 5.1f;
  if (oppStill) R = oppPushing ? 8.0f : 4.8f;
  float p = b + 50.0f * dot(Z, sub(vO, vS));
  if (p * p < R * R && f > -0.5f && a * a < 64.0f) {
    q |= (man.aiPushHeat > 10 || R > 7.5f || man.aiOneHanded != 0) ? CommandPushOne : CommandPushBoth;
    if (oppStill) q &= ~CommandWalk;
    man.aiPushHeat += 8;
  } else {
    man.aiPushHeat -= 1;
    if (man.aiPushHeat < 0) man.aiPushHeat = 0;
  }

  if (world.gameState == StateWaiting) {
    if (world.tickCount > man.aiReadyTick ||
        (man.aiTapTick < world.tickCount && world.tickCount < man.aiTapTick + 8))
      q = CommandStart;
  } else if (world.gameState == StateOver) {
    if (world.aiStand == 1) q &= ~CommandWalk;
    else if (world.tickCount % 400 > 200) q |= CommandWalk;
    // Nothing is at stake any more. Near the end of the world's floor, turn
    // the shorter way towards the middle of the floor and walk back in once
    // facing it; turning takes steps, so waiting until the floor ends just
    // ahead is too late. Elsewhere, rather than walk or lunge off a drop,
    // stand and turn until the floor goes on ahead.
    Vec3 middle;
    if (voidNear(man, voidMargin, middle)) {
      man.aiHeadingHome = 1;
      Vec3 t = sub(middle, pelvis.position);
      t.y = 0;
      float distance = std::sqrt(lengthSquared(t));
      q &= ~(CommandWalk | CommandPushBoth | CommandPushOne);
      if (dot(Z, t) > 0.8f * distance) {
        if (world.aiStand != 1) q |= CommandWalk;
      } else {
        q |= Z.x * t.z - Z.z * t.x > 0 ? CommandTurnPlus : CommandTurnMinus;
      }
    } else if (!floorAhead(man, Z, floorLookAhead)) {
      q = (q & ~(CommandWalk | CommandPushBoth | CommandPushOne)) | CommandTurnPlus;
    }
  }
  return q;
}

Man* chooseOpponent(const Man& man, Vec3 forward, Vec3 side) {
  Man* best = nullptr;
  float bestScore = 1e36f;
  for (int i = 0; i < world.wrestlerCount; i++) {
    Man& other = world.wrestlers[i];
    if (&other == &man) continue;
    Vec3 d = sub(other.bodies[PartPelvis]->position, man.bodies[PartPelvis]->position);
    float u = -dot(d, forward);
    float w = 4.0f * std::fabs(dot(d, side));
    float m = u > w ? u : w;
    float score = std::sqrt(lengthSquared(d)) + m;
    if (score < bestScore) {
      best = &other;
      bestScore = score;
    }
  }
  return best;
}
