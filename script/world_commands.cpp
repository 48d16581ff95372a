#include "script/world_commands.h"

#include <climits>
#include <cmath>

#include "app/app_state.h"
#include "game/world.h"
#include "physics/box_table.h"
#include "physics/cut_plane.h"
#include "script/register_code.h"

namespace {

const char* const errTooManyBoxes = "Too many boxes: at most 512 in a world, the ground included";

// Compile work charged per box made or cut: these cost far more than a
// statement, and the work limit must also end loops that build.
constexpr int64_t boxCommandWork = 1000;

// Truncates toward zero; like the x86 conversion, out of range or not a number gives INT_MIN.
int truncateToInt(float x) {
  if (!(x > -2147483648.0f && x < 2147483648.0f)) return INT_MIN;
  return static_cast<int>(x);
}

// The facing of direction d: 0 along +z, pi/2 along +x.
float facingOf(const Vec3& d) { return std::atan2(d.x, d.z); }

// The editor's wrestlers are built at once into the wrestler table, which
// lands with the wrestlers; until then the editor shows the arena without them.
void buildEditorMan(Vec3, float, int) {}

// addbox(size, position, material, fixed): finishes the previous box, then
// makes a block of half extents size at position.
void addBox(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  if (world.lastBox) finishBox(*world.lastBox);
  if (world.boxCount >= maxBoxes) {
    world.lastBox = nullptr;
    compileError(errTooManyBoxes);
    return;
  }
  scriptCompiler.work += boxCommandWork;
  int material = truncateToInt(h->arguments[2]->x);
  material = material < 0 ? 0 : material > 31 ? 31 : material;
  Box* box = createBox(*h->arguments[0], *h->arguments[1], material, 0.0625f);
  world.lastBox = box;
  if (truncateToInt(h->arguments[3]->x) != 0) makeStatic(*box);
}

// cutplane(normal, offset): keeps the part of the last box where dot(normal, p) > offset.x.
void cutPlaneCommand(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  if (!world.lastBox) return;
  scriptCompiler.work += boxCommandWork;
  cutPlane(*world.lastBox, *h->arguments[0], h->arguments[1]->x);
}

// random(a): three draws r1, r2, r3 give (2·r3 − 1, 2·r2 − 1, 2·r1 − 1).
void randomVector(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  float r1 = world.physicsRandom.next();
  float r2 = world.physicsRandom.next();
  float r3 = world.physicsRandom.next();
  *h->result = Vec3{2 * r3 - 1, 2 * r2 - 1, 2 * r1 - 1};
}

// turnto(d): turns the last box to face d (yaw, then pitch).
void turnTo(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  if (!world.lastBox) return;
  const Vec3 d = *h->arguments[0];
  rotateRows02(world.lastBox->orientation, std::atan2(d.x, d.z));
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  rotateRows12(world.lastBox->orientation, std::atan2(d.y, horizontal));
}

// man(position, direction, n): outside the editor a start spot for the
// match; in the editor a wrestler built at once.
void man(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  const Vec3 position = *h->arguments[0];
  const float facing = facingOf(*h->arguments[1]);
  if (editorMode) {
    buildEditorMan(position, facing, truncateToInt(h->arguments[2]->x));
    return;
  }
  if (world.startSpotCount >= maxStartSpots) return;
  world.startSpots[world.startSpotCount++] = StartSpot{position, facing};
}

// breakability(n): the last box breaks above an impulse of max(n.x, 10).
void breakability(HandlerArgs* h) {
  *h->result = Vec3{0, 0, 0};
  if (world.lastBox) setBreakThreshold(*world.lastBox, h->arguments[0]->x);
}

}  // namespace

void addWorldCommands() {
  // ORDER FUNCTIONS: after the twelve built-ins.
  addFunctionEntry("addbox", 4, addBox);
  addFunctionEntry("cutplane", 2, cutPlaneCommand);
  addFunctionEntry("random", 1, randomVector);
  addFunctionEntry("turnto", 1, turnTo);
  addFunctionEntry("man", 3, man);
  addFunctionEntry("breakability", 1, breakability);
}
