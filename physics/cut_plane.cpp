#include "physics/cut_plane.h"

#include "game/world.h"
#include "physics/clip.h"
#include "physics/step.h"

void cutPlane(Box& box, Vec3 n, float d) {
  if (!world.clipBufferA.storage) reserveClipBuffers();
  // Copy out (every point with z > -1000), then cut back into the box's own storage.
  clipPolyhedron(world.clipBufferA, box, makeVec3(0, 0, 1), -1000.0f);
  clipPolyhedron(box, world.clipBufferA, n, d);
}
