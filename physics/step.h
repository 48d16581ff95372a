#pragma once
// The simulation step: contacts, solver, breaking, integration, wrestlers.
#include "physics/box.h"

// Advances the world by one tick.
void physicsStep();
// Reserves the clipper's two scratch polyhedra; once, at program start.
void reserveClipBuffers();
// Contacts, joints and motors through the 40 iterations, then impact sounds,
// breaking, the contact cache and the penalty forces.
void solve();
// Advances one box's pose, puts it to sleep when quiet, applies gravity.
void integrate(Box& box);
