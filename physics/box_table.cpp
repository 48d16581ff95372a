#include "physics/box_table.h"

#include "physics/step_scratch.h"
#include "platform/debug_log.h"

namespace {
// Polyhedron rooms of the two clip buffers and the scratch box of a refusal
// (each slot of the table has its own room in the simulation).
PolyhedronStorage scratchStorage[3];
Box refusedBox;

// Corner i: x = -hx if bit 0 is set, y = -hy if bit 1, z = -hz if bit 2.
// ORDER: the face list below refers to these corner numbers.
const int blockFaces[] = {2, 3, 7, 6, -1, 3, 1, 5, 7, -1, 0, 1, 3, 2, -1,
                          0, 2, 6, 4, -1, 1, 0, 4, 5, -1, 6, 7, 5, 4, -1};

void buildBlock(Box& box, Vec3 half) {
  Vec3 corners[8];
  for (int i = 0; i < 8; i++)
    corners[i] = makeVec3(i & 1 ? -half.x : half.x, i & 2 ? -half.y : half.y, i & 4 ? -half.z : half.z);
  buildPolyhedron(box, corners, 8, blockFaces, int(sizeof blockFaces / sizeof blockFaces[0]));
}
}  // namespace

void reserveSlotStorage(Box& box, int index) { attachStorage(box, &physics.polyhedra[index]); }

PolyhedronStorage* clipStorage(int which) { return &scratchStorage[which]; }

Box* createBox(Vec3 half, Vec3 position, int material, float textureScale) {
  Box* box = &refusedBox;
  PolyhedronStorage* storage = &scratchStorage[2];
  if (physics.boxCount < maxBoxes) {
    box = &physics.boxes[physics.boxCount];
    storage = &physics.polyhedra[physics.boxCount];
    physics.boxCount += 1;
  } else {
    physics.refusedBoxes += 1;
    debugLog("box table full, box refused", maxBoxes);
  }
  *box = Box{};
  attachStorage(*box, storage);
  buildBlock(*box, half);
  resetMotion(*box);
  box->position = position;
  box->material = material;
  box->textureScale = textureScale;
  if (box == &refusedBox) box->disabled = 1;
  return box;
}

bool isInBoxTable(const Box* box) { return box >= physics.boxes && box < physics.boxes + physics.boxCount; }

void clearBoxTable() {
  physics.boxCount = 0;
  stepScratch.contactCount = 0;
  stepScratch.penaltyCount = 0;
  physics.cacheCount = 0;
  physics.debrisCrowdedSteps = 0;
}
