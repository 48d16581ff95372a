#include "physics/solver_bodies.h"

#include "game/world.h"

SolverBody solverBodies[maxBoxes];

void loadSolverBodies() {
  for (int i = 0; i < world.boxCount; i++) {
    const Box& box = world.boxes[i];
    solverBodies[i] = SolverBody{lanes(box.velocity), lanes(box.angularVelocity), box.invMass, box.invInertia,
                                 box.isStatic};
  }
}

void storeSolverBodies() {
  for (int i = 0; i < world.boxCount; i++) {
    Box& box = world.boxes[i];
    if (box.isStatic) continue;
    box.velocity = toVec3(solverBodies[i].velocity);
    box.angularVelocity = toVec3(solverBodies[i].angularVelocity);
  }
}

int bodySlot(const Box* box) { return static_cast<int>(box - world.boxes); }
