#pragma once
// The boxes' motion as the solver iterations see it: velocities in lanes,
// side by side in one table, copied in before the iterations and back after.
// The iterations change nothing else of a box.
#include <cstdint>

#include "physics/box.h"
#include "physics/lanes.h"
#include "physics/physics_state.h"

struct SolverBody {
  Lanes velocity;
  Lanes angularVelocity;
  float invMass, invInertia;
  int32_t isStatic;  // static boxes ignore impulses and report zero velocity
};

extern SolverBody solverBodies[maxBoxes];

// Copies every box's motion into solverBodies (slot for slot).
void loadSolverBodies();
// Copies the velocities back into the boxes.
void storeSolverBodies();
// The slot of a box of the world's table.
int bodySlot(const Box* box);

// velocityAtLever of box_motion.h.
inline Lanes velocityAtLever(const SolverBody& body, Lanes r) {
  if (body.isStatic) return zeroLanes();
  return body.velocity + crossLanes(r, body.angularVelocity);
}

// applyImpulseAtLever of box_motion.h.
inline void applyImpulseAtLever(SolverBody& body, Lanes r, Lanes J) {
  if (body.isStatic) return;
  body.angularVelocity -= crossLanes(r, J) * splat(body.invInertia);
  body.velocity += J * splat(body.invMass);
}

// applyAngularImpulse of box_motion.h.
inline void applyAngularImpulse(SolverBody& body, Lanes J) {
  if (body.isStatic) return;
  body.angularVelocity -= J * splat(body.invInertia);
}
