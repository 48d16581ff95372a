#pragma once
// Shattering a box into fragments around an impact.
#include "physics/box.h"

// Splits `box` into up to five fragments along the Voronoi cells of random
// points around the world point `point`, hands its joints to the nearest
// fragment and disables it. False (nothing done) for a disabled box, with
// fewer than 10 free table slots, or when no seeds inside the box are found.
bool breakBox(Box& box, Vec3 point);
