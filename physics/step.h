#pragma once
// The physics step: contacts, solver, breaking, integration. What it asks
// for (sounds, the first broken sign) is left in stepScratch.events.
#include "physics/box.h"
#include "physics/joint_motors.h"

// Far below every arena the world has a bottom: a box that falls to it stops
// there, so that nothing falls for ever and positions and speeds stay finite
// however long a run lasts (y, world units).
constexpr float worldBottom = -10000.0f;

// Advances the boxes by one tick; `motors` adds this step's joint motors.
void physicsStep(MotorSource motors = nullptr);
// Reserves the clipper's two scratch polyhedra; once, at program start.
void reserveClipBuffers();
// Contacts, joints and motors through the 40 iterations, then impact sounds,
// breaking, the contact cache and the penalty forces.
void solve(MotorSource motors = nullptr);
// Advances one box's pose, puts it to sleep when quiet, applies gravity, and
// stops it at the world's bottom.
void integrate(Box& box);
