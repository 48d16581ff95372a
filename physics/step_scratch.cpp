/*
 * Holds the one shared step scratch and appends requested sounds to its event list, counting any
 * overflow.
 */
#include "physics/step_scratch.h"

StepScratch stepScratch;

void recordStepSound(int soundId, float frequencyFactor, float volume) {
  PhysicsEvents& events = stepScratch.events;
  if (events.soundCount == maxStepSounds) {
    events.droppedSounds += 1;
    return;
  }
  events.sounds[events.soundCount++] = {soundId, frequencyFactor, volume};
}
