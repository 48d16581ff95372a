#include "physics/step.h"

#include "game/world.h"
#include "physics/box_table.h"

// Placeholder until the step lands.
void physicsStep() {}

void reserveClipBuffers() {
  attachStorage(world.clipBufferA, clipStorage(0));
  attachStorage(world.clipBufferB, clipStorage(1));
}
