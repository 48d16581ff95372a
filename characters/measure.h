#pragma once
// Whole-body measurements of a wrestler, over its 15 boxes.
#include "math/vec3.h"
#include "sim/character_state.h"

// Mass-weighted mean position; (0, 0, 0) when it lies more than 1000 from the origin.
// The controller relies on that clamp; what reports where a wrestler is uses trueMassCentre.
Vec3 massCentre(const Man& man);
// Mass-weighted mean position, wherever it lies.
Vec3 trueMassCentre(const Man& man);
// Mass-weighted mean velocity, per step.
Vec3 massCentreVelocity(const Man& man);
// Angular momentum about point c for a frame moving with velocity u.
Vec3 angularMomentum(const Man& man, Vec3 c, Vec3 u);
// Twice the kinetic energy.
float motionEnergy(const Man& man);
// Cosine of the bend between links a and b whose far ends lie c apart (1 = straight),
// always within [-1, 1].
float lawOfCosines(float a, float b, float c);
// True when a position, orientation or velocity of one of the 15 boxes is not
// a finite number: the body is broken and can no longer stand for anything.
bool hasNonFinitePart(const Man& man);
