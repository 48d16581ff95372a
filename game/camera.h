#pragma once
// The automatic camera.

void resetCamera();
// One tick, before the physics step.
void updateCamera();
