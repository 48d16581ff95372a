#include "physics/solver_bodies.h"

#include "physics/physics_state.h"

SolverBody solverBodies[maxBoxes];

void loadSolverBodies() {
  for (int i = 0; i < physics.boxCount; i++) {
    const Box& box = physics.boxes[i];
    // An asleep box holds still for the boxes that rest on it: pushed, it
    // would gather speed it never moves by and keep it until it wakes.
    solverBodies[i] = SolverBody{lanes(box.velocity), lanes(box.angularVelocity), box.invMass, box.invInertia,
                                 box.isStatic || box.asleep};
  }
}

void storeSolverBodies() {
  for (int i = 0; i < physics.boxCount; i++) {
    Box& box = physics.boxes[i];
    if (solverBodies[i].isStatic) continue;
    box.velocity = toVec3(solverBodies[i].velocity);
    box.angularVelocity = toVec3(solverBodies[i].angularVelocity);
  }
}

int bodySlot(const Box* box) { return static_cast<int>(box - physics.boxes); }

namespace {

constexpr int maxLevelledRows = maxContactPoints;
int32_t rowLevel[maxLevelledRows];
int32_t levelStart[maxLevelledRows + 1];
int32_t bodyLevel[maxBoxes];  // level of the last row seen for each body, −1 for none
int levelCount = 0;

}  // namespace

void beginLevels() {
  for (int i = 0; i < physics.boxCount; i++) bodyLevel[i] = -1;
  levelCount = 0;
}

void levelRow(int row, int a, int b) {
  bool aMoves = !solverBodies[a].isStatic, bMoves = !solverBodies[b].isStatic;
  int level = 0;
  if (aMoves && bodyLevel[a] + 1 > level) level = bodyLevel[a] + 1;
  if (bMoves && bodyLevel[b] + 1 > level) level = bodyLevel[b] + 1;
  if (aMoves) bodyLevel[a] = level;
  if (bMoves) bodyLevel[b] = level;
  rowLevel[row] = level;
  if (level + 1 > levelCount) levelCount = level + 1;
}

// A stable counting sort by level.
void finishLevels(int count, int32_t* order) {
  for (int l = 0; l <= levelCount; l++) levelStart[l] = 0;
  for (int r = 0; r < count; r++) levelStart[rowLevel[r] + 1] += 1;
  for (int l = 0; l < levelCount; l++) levelStart[l + 1] += levelStart[l];
  for (int r = 0; r < count; r++) order[levelStart[rowLevel[r]]++] = r;
}
