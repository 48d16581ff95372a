#include "physics/cut_plane.h"

#include "physics/step_scratch.h"
#include "physics/clip.h"
#include "physics/step.h"

void cutPlane(Box& box, Vec3 n, float d) {
  if (!stepScratch.clipBufferA.storage) reserveClipBuffers();
  // Copy out (every point with z > -1000), then cut back into the box's own storage.
  clipPolyhedron(stepScratch.clipBufferA, box, makeVec3(0, 0, 1), -1000.0f);
  clipPolyhedron(box, stepScratch.clipBufferA, n, d);
}
