#include "physics/step.h"

// Placeholder until the rigid-body physics lands.
void physicsStep() {}
void reserveClipBuffers() {}
