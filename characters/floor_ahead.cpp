#include "characters/floor_ahead.h"

#include "characters/body_plan.h"
#include "math/mat3.h"
#include "physics/box.h"
#include "sim/simulation.h"

namespace {

// Below the lower foot's centre: past its sole (0.7 down) into whatever it
// stands on, but less than the drop off a stage.
constexpr float probeDepth = 1.5f;

// A drop deeper than this, with nothing immovable below, is the end of the world.
constexpr float voidDepth = 30.0f;

// The point `distance` along `direction` from the middle of the feet, just
// below the lower sole.
Vec3 probePoint(const Man& man, Vec3 direction, float distance) {
  Vec3 a = man.bodies[PartFoot0]->position, b = man.bodies[PartFoot1]->position;
  Vec3 p = add(scale(add(a, b), 0.5f), scale(direction, distance));
  p.y = (a.y < b.y ? a.y : b.y) - probeDepth;
  return p;
}

// The first immovable box that holds `p`, or null.
const Box* staticBoxAt(Vec3 p) {
  for (int i = 0; i < world.boxCount; i++) {
    const Box& box = world.boxes[i];
    if (box.disabled || !box.isStatic) continue;
    Vec3 r = sub(p, box.position);
    if (lengthSquared(r) > box.radius * box.radius) continue;
    if (containsPoint(box, mulVec(box.orientation, r))) return &box;
  }
  return nullptr;
}

}  // namespace

bool floorAhead(const Man& man, Vec3 direction, float distance) {
  return staticBoxAt(probePoint(man, direction, distance)) != nullptr;
}

bool voidNear(const Man& man, float distance, Vec3& floorMiddle) {
  const Box* under = staticBoxAt(probePoint(man, makeVec3(0, 0, 0), 0));
  if (!under) return false;
  floorMiddle = under->position;
  // Eight directions an eighth of a turn apart.
  constexpr float d = 0.70710677f;
  const Vec3 directions[8] = {makeVec3(1, 0, 0),  makeVec3(d, 0, d),   makeVec3(0, 0, 1),  makeVec3(-d, 0, d),
                              makeVec3(-1, 0, 0), makeVec3(-d, 0, -d), makeVec3(0, 0, -1), makeVec3(d, 0, -d)};
  for (const Vec3& direction : directions) {
    Vec3 p = probePoint(man, direction, distance);
    bool held = false;
    // Anything immovable at the probe's height or not far below it: a step
    // down onto a lower floor is no edge of the world.
    for (int i = 0; i < world.boxCount && !held; i++) {
      const Box& box = world.boxes[i];
      if (box.disabled || !box.isStatic) continue;
      Vec3 q = p;
      if (box.position.y < q.y) q.y = box.position.y;
      if (q.y < p.y - voidDepth) continue;
      Vec3 r = sub(q, box.position);
      if (lengthSquared(r) > box.radius * box.radius) continue;
      held = containsPoint(box, mulVec(box.orientation, r));
    }
    if (!held) return true;
  }
  return false;
}
