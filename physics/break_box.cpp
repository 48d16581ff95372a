#include "physics/break_box.h"

#include <cmath>

#include "physics/step_scratch.h"
#include "platform/debug_log.h"
#include "physics/box_table.h"
#include "physics/clip.h"
#include "physics/step.h"

namespace {

constexpr int fragmentCount = 5;
constexpr int slotsKeptFree = 10;
// Draws allowed for the five seeds around one centre. An impact point far
// outside the box would otherwise draw forever; after this many draws the
// seeds are sought around the box's centre instead, and after as many again
// the box is left whole.
constexpr int seedDrawLimit = 1000;

// Five seed points inside the box within 0.3·radius of `centre` (box-local).
bool drawSeeds(const Box& box, Vec3 centre, Vec3* seeds) {
  int accepted = 0;
  for (int attempt = 0; attempt < 2 * seedDrawLimit && accepted < fragmentCount; attempt++) {
    if (attempt == seedDrawLimit) centre = makeVec3(0, 0, 0);
    float u1 = physics.physicsRandom.next();
    float u2 = physics.physicsRandom.next();
    float u3 = physics.physicsRandom.next();
    Vec3 r = makeVec3(2.0f * u3 - 1.0f, 2.0f * u2 - 1.0f, 2.0f * u1 - 1.0f);
    Vec3 q = add(centre, scale(r, 0.3f * box.radius));
    if (containsPoint(box, q)) seeds[accepted++] = q;
  }
  return accepted == fragmentCount;
}

// Cuts `box` down to the cell of seed i, the last cut landing in `fragment`.
void cutCell(Box& box, const Vec3* seeds, int i, Box& fragment) {
  Box* source = &box;
  Box* buffers[2] = {&stepScratch.clipBufferA, &stepScratch.clipBufferB};
  int cut = 0;
  for (int j = 0; j < fragmentCount; j++) {
    if (j == i) continue;
    Vec3 n = sub(seeds[i], seeds[j]);
    float d = dot(n, add(seeds[i], seeds[j])) / 2.0f;
    Box* destination = cut == fragmentCount - 2 ? &fragment : buffers[cut % 2];
    clipPolyhedron(*destination, *source, n, d);
    source = destination;
    cut += 1;
  }
}

void setUpFragment(Box& fragment, const Box& parent, Vec3& h) {
  Box shape = fragment;  // keep the polyhedron arrays, clear everything else
  fragment = Box{};
  fragment.vertices = shape.vertices;
  fragment.vertexCount = shape.vertexCount;
  fragment.corners = shape.corners;
  fragment.cornerCount = shape.cornerCount;
  fragment.faces = shape.faces;
  fragment.faceCount = shape.faceCount;
  fragment.edges = shape.edges;
  fragment.edgeCount = shape.edgeCount;
  fragment.storage = shape.storage;

  fragment.material = parent.material;
  fragment.textureScale = parent.textureScale;
  resetMotion(fragment);
  recentre(fragment);
  h = fragment.centroid;  // the fragment's centre in the parent's frame
  fragment.position = add(parent.position, mulTransposedVec(parent.orientation, scale(h, 1.01f)));
  resetMotion(fragment);
  scaleDensity(fragment, parent.densityFactor);
  fragment.velocity = parent.velocity;
  fragment.angularVelocity = parent.angularVelocity;
  fragment.orientation = parent.orientation;
  fragment.contactCache = nullptr;
  fragment.textureOrigin = add(parent.textureOrigin, h);
  fragment.soundId = parent.soundId;
  fragment.soundVolume = parent.soundVolume;
  if (physics.fragmentsHarden == 1) fragment.breakThreshold = 3.0f * parent.breakThreshold;
}

int nearestSeed(const Vec3* seeds, Vec3 p) {
  int nearest = 0;
  for (int k = 1; k < fragmentCount; k++)
    if (lengthSquared(sub(seeds[k], p)) < lengthSquared(sub(seeds[nearest], p))) nearest = k;
  return nearest;
}

// Moves the joint ends on `box` whose anchor lies in cell i onto the fragment.
void handOverJoints(Box& box, const Vec3* seeds, int i, Box& fragment, Vec3 h) {
  for (int k = 0; k < physics.jointCount; k++) {
    Joint& joint = physics.joints[k];
    if (joint.bodyA == &box && nearestSeed(seeds, joint.anchorA) == i) {
      joint.bodyA = &fragment;
      subFrom(joint.anchorA, h);
    }
    if (joint.bodyB == &box && nearestSeed(seeds, joint.anchorB) == i) {
      joint.bodyB = &fragment;
      subFrom(joint.anchorB, h);
    }
  }
}

}  // namespace

bool breakBox(Box& box, Vec3 point) {
  if (box.disabled || maxBoxes - physics.boxCount < slotsKeptFree) return false;
  if (!stepScratch.clipBufferA.storage) reserveClipBuffers();
  Vec3 impact = mulVec(box.orientation, sub(point, box.position));
  recordStepSound(1, std::pow(box.volume6 * 0.007142857f, -0.25f), 0.25f);
  PhysicsEvents& events = stepScratch.events;
  if (events.firstBrokenTag == 0) events.firstBrokenTag = box.tag;

  Vec3 seeds[fragmentCount];
  if (!drawSeeds(box, impact, seeds)) return false;

  for (int i = 0; i < fragmentCount; i++) {
    Box& fragment = physics.boxes[physics.boxCount];
    reserveSlotStorage(fragment, physics.boxCount);
    cutCell(box, seeds, i, fragment);
    if (fragment.faceCount == 0) {
      debugLog("halott", 0);
      continue;
    }
    Vec3 h;
    setUpFragment(fragment, box, h);
    handOverJoints(box, seeds, i, fragment, h);
    physics.boxCount += 1;
  }
  box.disabled = 1;
  return true;
}
