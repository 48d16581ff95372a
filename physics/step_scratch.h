#pragma once
// What one physics step works with and forgets: this step's contact points
// and penetration forces, the per-box counts that cap them, and the clipper's
// two polyhedra. Nothing here outlives the step that fills it, so a copy of
// the simulation needs none of it, and any step may reuse it.
#include <cstdint>

#include "physics/physics_state.h"

// Sounds the step's impacts and breaks ask for, and the tag of a broken box,
// for the caller to read after the step.
constexpr int maxStepSounds = 256;

struct StepSound {
  int soundId;
  float frequencyFactor;
  float volume;
};

struct PhysicsEvents {
  StepSound sounds[maxStepSounds];  // in the order they happened
  int soundCount = 0;
  int droppedSounds = 0;            // sounds that did not fit, this step
  int32_t firstBrokenTag = 0;       // tag of the first box with a tag that broke, 0 = none
};

struct StepScratch {
  ContactPoint contactPoints[maxContactPoints];  // this step's contacts
  int contactCount = 0;
  PenaltyForce penaltyForces[maxPenaltyForces];  // this step's penetration forces
  int penaltyCount = 0;
  uint8_t overlapCount[maxBoxes];                // this step's overlapping pairs per box slot
  uint16_t contactShare[maxBoxes];               // this step's contact points per box slot
  uint8_t deepCount[maxBoxes];                   // this step's deep overlaps per box slot
  Box clipBufferA;                               // the clipper's two scratch polyhedra
  Box clipBufferB;
  PhysicsEvents events;                          // what the last step reports
};

extern StepScratch stepScratch;

// Records a sound for the caller of the step (a full list drops it).
void recordStepSound(int soundId, float frequencyFactor, float volume);
