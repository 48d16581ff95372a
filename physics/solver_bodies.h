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

// The steps of orderByLevels.
void beginLevels();
void levelRow(int row, int a, int b);
void finishLevels(int count, int32_t* order);

// An order for one kind of solver rows (each acting on its two bodies, in
// slots row.a and row.b) that gives the same bits as table order but runs
// faster. A row only reads and changes its own two bodies, and a static body
// is neither read nor changed, so two rows with no movable body in common can
// swap places without changing any result. Each row gets a level one above
// the last earlier row sharing a movable body; rows are listed level by level,
// in table order within a level. Every body thus meets its rows in the same
// order as before, while neighbouring rows mostly act on different bodies and
// the processor can work on several at once instead of waiting for each
// result. Writes `order` (count entries). Needs loadSolverBodies first.
// Solving four rows of a level side by side instead, one row a lane, gives
// the same bits but measured slower for the joint and contact rows and no
// faster for the motors: turning the bodies' motion into four lanes and back
// costs more than the fuller lanes save, and a group of four waits for the
// latest of its eight bodies where a single row waits only for its own two.
template <class Row>
void orderByLevels(const Row* rows, int count, int32_t* order) {
  beginLevels();
  for (int r = 0; r < count; r++) levelRow(r, rows[r].a, rows[r].b);
  finishLevels(count, order);
}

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
