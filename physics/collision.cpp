#include "physics/collision.h"

#include "game/world.h"
#include "physics/clip.h"
#include "physics/plane_queue.h"
#include "physics/step.h"

namespace {

bool arePartners(const Box& a, const Box& b) {
  for (const PartnerNode* node = a.partners; node; node = node->next)
    if (node->other == &b) return true;
  return false;
}

bool awakeAndMovable(const Box& box) { return !box.isStatic && !box.asleep; }

const ContactCache* cachedGroup(const Box& a, const Box& b) {
  for (const ContactCache* cache = a.contactCache; cache; cache = cache->next)
    if (cache->other == &b) return cache;
  return nullptr;
}

void addContactPoints(Box& a, Box& b, const Box& overlap, Vec3 n) {
  const ContactCache* cache = cachedGroup(a, b);
  int cachedLeft = cache ? cache->count : 0;
  int iterations = a.contactIterations > b.contactIterations ? a.contactIterations : b.contactIterations;
  for (int i = 0; i < overlap.vertexCount; i++) {
    const Vertex& v = overlap.vertices[i];
    if (v.fromCut != 1) continue;
    if (world.contactCount == maxContactPoints) {
      world.droppedContacts += 1;
      continue;
    }
    ContactPoint& c = world.contactPoints[world.contactCount++];
    c.point = add(mulTransposedVec(a.orientation, v.position), a.position);
    c.normal = negate(n);
    c.impulse = makeVec3(0, 0, 0);
    c.boxA = &a;
    c.boxB = &b;
    c.iterationsLeft = iterations;
    c.warmStarted = 0;
    if (cachedLeft > 0) {
      c.impulse = cache->impulses[cache->count - cachedLeft];
      c.warmStarted = 1;
      cachedLeft -= 1;
    }
  }
}

// The match rule's ticks: `other` counts as ground when it is large and free-standing.
void stampGroundTicks(Box& box, const Box& other, Vec3 centre) {
  if (other.partners || !(other.volume6 > 200.0f)) return;
  box.lastGroundTick = world.tickCount;
  float reach = world.ringRadius + 1.0f;
  if (lengthSquared(sub(centre, world.ringCentre)) > reach * reach) box.lastOutsideTick = world.tickCount;
}

void recordPenetration(Box& a, Box& b, const Box& overlap, Vec3 n) {
  Vec3 centre = add(mulTransposedVec(a.orientation, overlap.centroid), a.position);
  if (world.penaltyCount < maxPenaltyForces) {
    PenaltyForce& p = world.penaltyForces[world.penaltyCount++];
    p.point = centre;
    p.force = scale(n, overlap.volume6 / (a.invMass + b.invMass) * world.penaltyStiffness);
    p.boxA = &a;
    p.boxB = &b;
  } else {
    world.droppedPenalties += 1;
  }
  stampGroundTicks(a, b, centre);
  stampGroundTicks(b, a, centre);
  a.lastContactTick = b.lastContactTick = world.tickCount;
  if (!b.isStatic) a.sleepCounter = 0;
  if (!a.isStatic) b.sleepCounter = 0;
  a.asleep = b.asleep = 0;
}

}  // namespace

int collide(Box& a, Box& b) {
  if (arePartners(a, b)) return 0;
  if (!world.clipBufferA.storage) reserveClipBuffers();

  // Relative frame: B's face planes expressed in A's local frame.
  Mat3 relative = mulTransposedLeft(transpose(b.orientation), transpose(a.orientation));
  Vec3 t = mulVec(b.orientation, sub(a.position, b.position));
  PlaneQueue queue;
  for (int f = 0; f < b.faceCount; f++) {
    const Face& face = b.faces[f];
    queue.push(dot(face.normal, t) - face.offset, mulVec(relative, face.normal));
  }

  // Clip A by the planes, the one most outside A's origin first.
  Box* current = &a;
  Box* destination = &world.clipBufferA;
  while (queue.count > 0) {
    float key = queue.keys[0];
    Vec3 normal = queue.payloads[0];
    queue.popMin();
    clipPolyhedron(*destination, *current, normal, -key);
    if (destination->faceCount == 0) return 0;
    current = destination;
    destination = current == &world.clipBufferA ? &world.clipBufferB : &world.clipBufferA;
  }

  // B without faces queued no plane: nothing to measure (and A's own mass
  // properties must not be recomputed as if it were the overlap).
  if (current == &a) return 1;
  Box& overlap = *current;
  computeVolume(overlap);
  Vec3 n = mulTransposedVec(a.orientation, overlap.normalSum);
  if (lengthSquared(n) < 1e-20f) return 1;
  normalize(n);
  addContactPoints(a, b, overlap, n);
  if (overlap.volume6 > 1e-9f) recordPenetration(a, b, overlap, n);
  return 1;
}

void findContacts() {
  for (int i = 0; i < world.boxCount; i++) {
    Box& a = world.boxes[i];
    if (a.disabled) continue;
    bool aMoves = awakeAndMovable(a);
    for (int j = 0; j < i; j++) {
      Box& b = world.boxes[j];
      if (b.disabled || (!aMoves && !awakeAndMovable(b))) continue;
      float reach = a.radius + b.radius;
      if (lengthSquared(sub(a.position, b.position)) < reach * reach) collide(a, b);
    }
  }
}
