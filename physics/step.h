#pragma once
// The simulation step: contacts, solver, breaking, integration, wrestlers.

// Advances the world by one tick.
void physicsStep();
// Reserves the clipper's two scratch polyhedra; once, at program start.
void reserveClipBuffers();
