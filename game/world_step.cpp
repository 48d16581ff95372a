/*
 * Advances the world one step: physics with the wrestler motors, then its reported sounds and
 * dropped-sound count into the tick's events, then every wrestler.
 */
#include "game/world_step.h"

#include "characters/men.h"
#include "physics/step.h"
#include "physics/step_scratch.h"
#include "sim/simulation.h"
#include "sim/tick_events.h"

void stepWorld() {
  physicsStep(addWrestlerMotors);
  const PhysicsEvents& events = stepScratch.events;
  for (int i = 0; i < events.soundCount; i++) {
    const StepSound& s = events.sounds[i];
    queueSound(s.soundId, s.frequencyFactor, s.volume, 0);
  }
  tickEvents.droppedSounds += events.droppedSounds;
  // Only a menu choice still at 0 takes the step's first broken tag, so an existing choice is
  // kept.
  if (world.selectedMenuItem == 0) world.selectedMenuItem = events.firstBrokenTag;
  updateAllMen();
}
