#pragma once
// The box table: creating boxes in the next slot and emptying it.
#include "physics/box.h"

// Takes the next slot, builds a block of half extents `half` at `position`
// with default motion and game fields, and returns it. With the table full it
// writes a line to the debug log, counts the refusal in refusedBoxes and
// returns a scratch box outside the table, which is never simulated or drawn.
Box* createBox(Vec3 half, Vec3 position, int material, float textureScale);
// True for a box that lives in the table (not the scratch box of a refusal).
bool isInBoxTable(const Box* box);
// Empties the box table (the next box takes slot 0) and drops every contact cache.
void clearBoxTable();
// Gives the table slot `index` its fixed polyhedron storage (used for fragments).
void reserveSlotStorage(Box& box, int index);
// Storage of the clipper's scratch polyhedra (see reserveClipBuffers).
PolyhedronStorage* clipStorage(int which);
