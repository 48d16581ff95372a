#include "characters/floor_ahead.h"

#include "characters/body_plan.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "sim/simulation.h"

namespace {

// Below the lower foot's centre: past its sole (0.7 down) into whatever it
// stands on, but less than the drop off a stage.
constexpr float probeDepth = 1.5f;

}  // namespace

bool floorAhead(const Man& man, Vec3 direction, float distance) {
  Vec3 a = man.bodies[PartFoot0]->position, b = man.bodies[PartFoot1]->position;
  Vec3 p = add(scale(add(a, b), 0.5f), scale(direction, distance));
  p.y = (a.y < b.y ? a.y : b.y) - probeDepth;
  for (int i = 0; i < world.boxCount; i++) {
    const Box& box = world.boxes[i];
    if (box.disabled || !box.isStatic) continue;
    Vec3 r = sub(p, box.position);
    if (lengthSquared(r) > box.radius * box.radius) continue;
    if (containsPoint(box, mulVec(box.orientation, r))) return true;
  }
  return false;
}
