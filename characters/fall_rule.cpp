#include "characters/fall_rule.h"

#include "characters/body_plan.h"
#include "characters/build_man.h"
#include "characters/measure.h"
#include "characters/routine.h"
#include "characters/water.h"
#include "physics/box.h"
#include "sim/simulation.h"

namespace {
// Parts that may touch the ground: both feet and both shins.
bool mayTouchGround(int part) {
  return part == PartFoot0 || part == PartShin0 || part == PartFoot1 || part == PartShin1;
}

// The match is decided: the one still standing takes first place at once, so
// the standings are complete on the tick the match ends, whatever the order in
// which the wrestlers are evaluated. A broken body never wins.
void recordSurvivor() {
  for (int i = 0; i < world.wrestlerCount; i++) {
    if (world.wrestlers[i].lost == 0 && !hasNonFinitePart(world.wrestlers[i])) {
      world.placeOf[0] = i;
      return;
    }
  }
}
}  // namespace

void evaluateFall(Man& man, Man& opponent) {
  int tick = world.tickCount;
  // A wrestler whose body is no longer a number has fallen: it touches
  // nothing any more, yet must neither stay up nor win.
  bool broken = hasNonFinitePart(man);
  // Off the arena and down into the water there is no ground to touch, but
  // that wrestler is out as surely as one lying on the floor.
  bool sunk = !broken && man.bodies[PartPelvis]->position.y <= waterLevel + 1.5f;
  if (world.matchStartTick < tick - 50 && world.gameState != StateWaiting) {
    bool fell = broken || sunk;
    for (int i = 0; i < manBodyCount; i++)
      if (!mayTouchGround(i) && man.bodies[i]->lastGroundTick >= tick - 1) fell = true;
    if (fell) {
      if (man.lost == 0) {
        man.lost = 1;
        world.menRemaining -= 1;
        // A world whose count of wrestlers was never set must not write outside the table.
        if (world.menRemaining >= 0 && world.menRemaining < 4)
          world.placeOf[world.menRemaining] = manIndex(man);
        if (world.menRemaining == 1) {
          world.overTicks = 0;
          world.gameState = StateOver;
          recordSurvivor();
        }
      }
      man.action = ActionDecided;
      opponent.action = ActionDecided;
    }
  }
  if (world.gameState == StateOver && man.lost == 0 && !broken) world.placeOf[0] = manIndex(man);
  // Nobody is first rather than a broken body, even one that won before it broke.
  if (broken && world.placeOf[0] == manIndex(man)) world.placeOf[0] = -1;
  world.overTicks += 1;
}
