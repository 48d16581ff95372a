#pragma once
// Shadows and lights.

// How far shadow volumes reach, world units.
extern float shadowLength;
