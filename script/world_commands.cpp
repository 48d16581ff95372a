#include "script/world_commands.h"

#include <cmath>

#include "characters/build_man.h"
#include "physics/box_table.h"
#include "physics/cut_plane.h"
#include "script/register_code.h"
#include "script/truncate.h"
#include "sim/run_settings.h"
#include "sim/simulation.h"

namespace {

const char* const errTooManyBoxes = "Too many boxes: at most 512 in a world, the ground included";
const char* const errTooManyCuts = "Too many cuts: a shape is cut while it has at most 256 corners and 256 faces";
const char* const errManNotFinite = "man needs a finite position and direction";

// Compile work charged per box made or cut: these cost far more than a
// statement, and the work limit must also end loops that build.
constexpr int64_t boxCommandWork = 1000;

// The facing of direction d: 0 along +z, pi/2 along +x.
float facingOf(const Vec3& d) { return std::atan2(d.x, d.z); }

// Table slots kept for the wrestlers a match places on the start spots
// recorded so far (the editor builds its wrestlers at once instead).
int wrestlerRoom() {
  if (editorMode) return 0;
  int placed = world.menCount < world.startSpotCount ? world.menCount : world.startSpotCount;
  return placed * manBodyCount;
}

// In the editor a wrestler is built at once into the next slot of the
// wrestler table (up to 4): kind 2 and 3 are the keyboard players, any other
// the computer. Its opponent is chosen when the text is done.
void buildEditorMan(Vec3 position, float facing, int kind) {
  if (world.wrestlerCount >= maxWrestlers) return;
  if (world.boxCount + manBodyCount > maxBoxes) {
    compileError(errTooManyBoxes);
    return;
  }
  scriptCompiler.work += boxCommandWork * manBodyCount;
  Man& man = world.wrestlers[world.wrestlerCount];
  buildMan(man, position, facing, kind, nullptr);
  man.controllerKind = kind == 2 ? 0 : kind == 3 ? 1 : 2;
  man.action = 1;
  world.wrestlerCount += 1;
}

// addbox(size, position, material, fixed): finishes the previous box, then
// makes a block of half extents size at position.
void addBox(const Vec3* a) {
  if (world.lastBox) finishBox(*world.lastBox);
  if (world.boxCount + wrestlerRoom() >= maxBoxes) {
    world.lastBox = nullptr;
    compileError(errTooManyBoxes);
    return;
  }
  scriptCompiler.work += boxCommandWork;
  int material = truncateToInt(a[2].x);
  material = material < 0 ? 0 : material > 31 ? 31 : material;
  Box* box = createBox(a[0], a[1], material, 0.0625f);
  world.lastBox = box;
  if (truncateToInt(a[3].x) != 0) makeStatic(*box);
}

// True when some corner of box lies where dot(n, p) > d: a cut keeps something.
bool cutKeepsACorner(const Box& box, Vec3 n, float d) {
  for (int i = 0; i < box.vertexCount; ++i)
    if (dot(n, box.vertices[i].position) > d) return true;
  return false;
}

// cutplane(normal, offset): keeps the part of the last box where dot(normal, p) > offset.x.
// A cut that should keep part of the shape but leaves nothing found no room
// for the shape's corners and faces: the text is refused rather than leaving
// an invisible box behind.
void cutPlaneCommand(const Vec3* a) {
  if (!world.lastBox) return;
  scriptCompiler.work += boxCommandWork;
  Box& box = *world.lastBox;
  const bool keeps = box.faceCount > 0 && cutKeepsACorner(box, a[0], a[1].x);
  cutPlane(box, a[0], a[1].x);
  if (keeps && box.faceCount == 0) compileError(errTooManyCuts);
}

// turnto(d): turns the last box to face d (yaw, then pitch).
void turnTo(const Vec3* a) {
  if (!world.lastBox) return;
  const Vec3 d = a[0];
  rotateRows02(world.lastBox->orientation, std::atan2(d.x, d.z));
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  rotateRows12(world.lastBox->orientation, std::atan2(d.y, horizontal));
}

// man(position, direction, n): outside the editor a start spot for the
// match; in the editor a wrestler built at once.
void man(const Vec3* a) {
  const Vec3 p = a[0], d = a[1];
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(d.x) ||
      !std::isfinite(d.z)) {
    compileError(errManNotFinite);
    return;
  }
  const float facing = facingOf(a[1]);
  if (editorMode) {
    buildEditorMan(a[0], facing, truncateToInt(a[2].x));
    return;
  }
  if (world.startSpotCount >= maxStartSpots) return;
  world.startSpots[world.startSpotCount++] = StartSpot{a[0], facing};
  if (world.boxCount + wrestlerRoom() > maxBoxes) compileError(errTooManyBoxes);
}

// breakability(n): the last box breaks above an impulse of max(n.x, 10).
void breakability(const Vec3* a) {
  if (world.lastBox) setBreakThreshold(*world.lastBox, a[0].x);
}

// A command as a handler: its arguments are read before the result (0,0,0)
// is written, because linked code may give the result an argument's slot.
template <void (*command)(const Vec3*), int argumentCount>
void commandHandler(HandlerArgs* h) {
  Vec3 a[argumentCount];
  for (int i = 0; i < argumentCount; ++i) a[i] = *h->arguments[i];
  command(a);
  *h->result = Vec3{0, 0, 0};
}

// random(a): three draws r1, r2, r3 give (2·r3 − 1, 2·r2 − 1, 2·r1 − 1); a is unused.
void randomVector(HandlerArgs* h) {
  float r1 = world.physicsRandom.next();
  float r2 = world.physicsRandom.next();
  float r3 = world.physicsRandom.next();
  *h->result = Vec3{2 * r3 - 1, 2 * r2 - 1, 2 * r1 - 1};
}

}  // namespace

void addWorldCommands() {
  // ORDER FUNCTIONS: after the twelve built-ins.
  addFunctionEntry("addbox", 4, commandHandler<addBox, 4>);
  addFunctionEntry("cutplane", 2, commandHandler<cutPlaneCommand, 2>);
  addFunctionEntry("random", 1, randomVector);
  addFunctionEntry("turnto", 1, commandHandler<turnTo, 1>);
  addFunctionEntry("man", 3, commandHandler<man, 3>);
  addFunctionEntry("breakability", 1, commandHandler<breakability, 1>);
}
