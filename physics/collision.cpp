#include "physics/collision.h"

#include <cmath>

#include "physics/step_scratch.h"
#include "physics/broad_phase.h"
#include "physics/clip.h"
#include "physics/lanes.h"
#include "physics/plane_queue.h"
#include "physics/step.h"

namespace {

// An overlap larger than this share of the smaller box is deep.
constexpr float deepShare = 0.25f;
constexpr int maxPointsPerDeepPair = 4;

bool arePartners(const Box& a, const Box& b) {
  for (const PartnerNode* node = a.partners; node; node = node->next)
    if (node->other == &b) return true;
  return false;
}

bool awakeAndMovable(const Box& box) { return !box.isStatic && !box.asleep; }

// Moved faster than the sleep threshold in the last step (jointed boxes never count as quiet).
bool isMoving(const Box& box) { return awakeAndMovable(box) && box.sleepCounter == 0; }

void wake(Box& box) {
  box.sleepCounter = 0;
  box.asleep = 0;
}

// How deep the world point p lies inside `box` below its face f (negative outside).
float depthBelowFace(const Box& box, const Face& face, Vec3 p) {
  Vec3 local = mulVec(box.orientation, sub(p, box.position));
  return (dot(face.normal, local) - face.offset) / std::sqrt(lengthSquared(face.normal));
}

// The face of `box` through which the point p leaves it most easily, or null.
const Face* nearestExit(const Box& box, Vec3 p, float& depth) {
  const Face* best = nullptr;
  for (int f = 0; f < box.faceCount; f++) {
    float d = depthBelowFace(box, box.faces[f], p);
    if (!best || d < depth) {
      best = &box.faces[f];
      depth = d;
    }
  }
  return best;
}

// A normal (from B into A, unit) for an overlap whose cut faces cancel out: a
// box reaching through a thin slab, or one box inside the other. The boxes
// part along the face through which one centre leaves the other soonest.
Vec3 fallbackNormal(const Box& a, const Box& b) {
  float depthA = 0.0f, depthB = 0.0f;
  const Face* exitA = nearestExit(b, a.position, depthA);  // A's centre out of B
  const Face* exitB = nearestExit(a, b.position, depthB);  // B's centre out of A
  if (exitA && (!exitB || depthA <= depthB)) return normalized(negate(mulTransposedVec(b.orientation, exitA->normal)));
  if (exitB) return normalized(mulTransposedVec(a.orientation, exitB->normal));
  return makeVec3(0, 1, 0);
}

// Sum of the face normals' lengths: twice the overlap's surface area.
float surfaceMeasure(const Box& overlap) {
  float sum = 0.0f;
  for (int f = 0; f < overlap.faceCount; f++) sum += std::sqrt(lengthSquared(overlap.faces[f].normal));
  return sum;
}

// R = A.orientation · B.orientationᵀ, which turns B's face normals into A's
// frame, kept by columns: column j is A's columns weighed by row j of B, so
// lane i is a[i][0]·b[j][0] + a[i][1]·b[j][1] + a[i][2]·b[j][2], the products
// and sums of mulTransposedLeft(transpose(B), transpose(A)) in the same order.
LaneColumns relativeFrame(const Mat3& a, const Mat3& b) {
  const LaneColumns columnsOfA = laneColumns(a);
  return LaneColumns{mulLanes(columnsOfA, lanes(row(b, 0))), mulLanes(columnsOfA, lanes(row(b, 1))),
                     mulLanes(columnsOfA, lanes(row(b, 2)))};
}

// mulVec(R, n).
Vec3 inFrameOfA(const LaneColumns& r, Vec3 n) { return toVec3(mulLanes(r, lanes(n))); }

// Clips A by B's face planes, the one most outside A's origin first. Returns
// the intersection in A's frame, null when there is none, or A itself when B
// has no faces.
Box* clipOverlap(Box& a, Box& b) {
  if (!stepScratch.clipBufferA.storage) reserveClipBuffers();
  // Relative frame: B's face planes expressed in A's local frame.
  LaneColumns relative = relativeFrame(a.orientation, b.orientation);
  Vec3 t = mulVec(b.orientation, sub(a.position, b.position));
  // Each face's key: how far A's origin lies inside the face's plane.
  int planeCount = b.faceCount < maxQueuedPlanes ? b.faceCount : maxQueuedPlanes;
  float keys[maxQueuedPlanes];
  int first = 0;
  bool ordered = true;  // no key is NaN
  for (int f = 0; f < planeCount; f++) {
    const Face& face = b.faces[f];
    keys[f] = dot(face.normal, t) - face.offset;
    ordered = ordered && keys[f] == keys[f];
    if (keys[f] < keys[first]) first = f;
  }
  // Without NaN keys the queue's root is the earliest face of the smallest
  // key: a later equal key never sifts past it. Separated pairs mostly end at
  // that first plane, with nothing of A above it, and seen before the queue
  // and the clipping are set up the answer is the same: null.
  if (planeCount > 0 && ordered && !keepsAnyVertex(a, inFrameOfA(relative, b.faces[first].normal), -keys[first]))
    return nullptr;
  // The queue holds face indices; a plane's normal in A's frame is computed
  // when its turn comes.
  PlaneQueue queue;
  for (int f = 0; f < planeCount; f++) queue.push(keys[f], f);
  Box* current = &a;
  Box* destination = &stepScratch.clipBufferA;
  int ownCopy = -1;  // isOwnClipCopy(*current), -1 until asked
  while (queue.count > 0) {
    float key = queue.keys[0];
    Vec3 normal = inFrameOfA(relative, b.faces[queue.payloads[0]].normal);
    queue.popMin();
    // Most planes of an overlapping pair keep all of the clipped part, and
    // the copy would equal it: go on with it as it is.
    if (current != &a && keepsEveryVertex(*current, normal, -key)) {
      if (ownCopy == -1) ownCopy = isOwnClipCopy(*current);
      if (ownCopy) continue;
    }
    clipPolyhedron(*destination, *current, normal, -key);
    if (destination->faceCount == 0) return nullptr;
    ownCopy = -1;
    current = destination;
    destination = current == &stepScratch.clipBufferA ? &stepScratch.clipBufferB : &stepScratch.clipBufferA;
  }
  return current;
}

const ContactCache* cachedGroup(const Box& a, const Box& b) {
  for (const ContactCache* cache = a.contactCache; cache; cache = cache->next)
    if (cache->other == &b) return cache;
  return nullptr;
}

// A plain pair: neither box is jointed. Such pairs (stacks and piles of
// loose boxes) get more solver iterations, warm starts that follow their
// points, and a position correction in place of the penalty force; pairs
// with a wrestler's limb keep the solver they were tuned with.
bool isPlainPair(const Box& a, const Box& b) { return !a.partners && !b.partners; }

// The face of `box` that meets the other box: the one whose inward normal is
// most nearly along `inward` (world, unit).
const Face* contactFace(const Box& box, Vec3 inward) {
  Vec3 local = mulVec(box.orientation, inward);
  const Face* best = nullptr;
  float bestAlong = 0.0f;
  for (int f = 0; f < box.faceCount; f++) {
    const Face& face = box.faces[f];
    float along = dot(face.normal, local) / std::sqrt(lengthSquared(face.normal));
    if (!best || along > bestAlong) best = &face, bestAlong = along;
  }
  return best;
}

// The normal of a plain pair: where one box's contact face lies nearly
// across n, that face's normal. The cut faces' sum leans a little towards
// the side faces of boxes whose sides line up, and in a stack that lean
// pushes every box sideways; a face's own normal has none.
constexpr float faceContactCosine = 0.95f;

Vec3 faceNormal(const Box& a, const Face* faceA, const Box& b, const Face* faceB, Vec3 n) {
  Vec3 best = n;
  float bestAlong = faceContactCosine;
  if (faceA) {
    Vec3 inward = normalized(mulTransposedVec(a.orientation, faceA->normal));  // into A, along n
    float along = dot(inward, n);
    if (along > bestAlong) best = inward, bestAlong = along;
  }
  if (faceB) {
    Vec3 outward = normalized(negate(mulTransposedVec(b.orientation, faceB->normal)));  // out of B, along n
    float along = dot(outward, n);
    if (along > bestAlong) best = outward, bestAlong = along;
  }
  return best;
}

// How deep the contact point p lies: a point of the overlap lies on one
// box's surface and below the other's contact face by this much.
float depthAt(const Box& a, const Face* faceA, const Box& b, const Face* faceB, Vec3 p) {
  float depth = 0.0f;
  if (faceA) depth += atLeastZero(depthBelowFace(a, *faceA, p));
  if (faceB) depth += atLeastZero(depthBelowFace(b, *faceB, p));
  return depth;
}

// A new point of a plain pair takes the impulse of the nearest unused cached
// point within this distance (in A's frame).
constexpr float anchorReach = 0.1f;

int nearestAnchor(const ContactCache& cache, Vec3 p, unsigned used) {
  int best = -1;
  float bestSquared = anchorReach * anchorReach;
  for (int k = 0; k < cache.count; k++) {
    if (used & (1u << k)) continue;
    float d = lengthSquared(sub(cache.anchors[k], p));
    if (d < bestSquared) best = k, bestSquared = d;
  }
  return best;
}

// A plain pair keeps at most four of its cut vertices, the corners of the
// largest patch they span: the one farthest from their centre, the one
// farthest from it, the one farthest from the line through those two, and
// the one farthest on the line's other side (all measured across the normal
// `n`, in A's frame). Points
// that nearly coincide (faces lying in one plane make them) thus count once,
// and the support stays symmetric. Marks the kept vertices in `keep`.
constexpr int maxPlainPoints = 4;

// The offset from p to q across n: the two faces of an overlap lie a depth
// apart along n, and only the spread over the contact patch counts.
Vec3 across(Vec3 p, Vec3 q, Vec3 n) {
  Vec3 d = sub(q, p);
  return sub(d, scale(n, dot(d, n)));
}

void choosePlainPoints(const Box& overlap, Vec3 nLocal, bool* keep) {
  int chosen[maxPlainPoints] = {-1, -1, -1, -1};
  float best[maxPlainPoints] = {-1, 0, 0, 0};
  // The first corner is the vertex farthest from the vertices' centre, a
  // corner of the patch whatever order the clip left them in: the clip's
  // first vertex can lie on an edge, and a patch spanned from there leaves a
  // corner out and tips a stack.
  Vec3 centre = makeVec3(0, 0, 0);
  int cuts = 0;
  for (int i = 0; i < overlap.vertexCount; i++) {
    keep[i] = false;
    if (overlap.vertices[i].fromCut == 1) addTo(centre, overlap.vertices[i].position), cuts += 1;
  }
  if (cuts == 0) return;
  centre = scale(centre, 1.0f / float(cuts));
  for (int i = 0; i < overlap.vertexCount; i++) {
    if (overlap.vertices[i].fromCut != 1) continue;
    float d = lengthSquared(across(centre, overlap.vertices[i].position, nLocal));
    if (d > best[0]) best[0] = d, chosen[0] = i;
  }
  Vec3 p0 = overlap.vertices[chosen[0]].position;
  for (int i = 0; i < overlap.vertexCount; i++) {
    if (overlap.vertices[i].fromCut != 1) continue;
    float d = lengthSquared(across(p0, overlap.vertices[i].position, nLocal));
    if (d > best[1]) best[1] = d, chosen[1] = i;
  }
  if (chosen[1] >= 0) {
    Vec3 line = sub(overlap.vertices[chosen[1]].position, p0);
    Vec3 side = makeVec3(0, 0, 0);
    for (int i = 0; i < overlap.vertexCount; i++) {
      if (overlap.vertices[i].fromCut != 1) continue;
      float d = dot(cross(line, sub(overlap.vertices[i].position, p0)), nLocal);
      if (std::fabs(d) > best[2]) best[2] = std::fabs(d), chosen[2] = i;
    }
    if (chosen[2] >= 0) side = cross(line, sub(overlap.vertices[chosen[2]].position, p0));
    for (int i = 0; chosen[2] >= 0 && i < overlap.vertexCount; i++) {
      if (overlap.vertices[i].fromCut != 1) continue;
      float d = -dot(cross(line, sub(overlap.vertices[i].position, p0)), side);
      if (d > best[3]) best[3] = d, chosen[3] = i;
    }
  }
  for (int k = 0; k < maxPlainPoints; k++)
    if (chosen[k] >= 0) keep[chosen[k]] = true;
}

// The overlap's cut vertices become contact points; a pair with more than
// `share` of them keeps an evenly spread selection, so one pair can never
// crowd out the support of the others.
void addContactPoints(Box& a, Box& b, const Box& overlap, Vec3 n, int share) {
  const ContactCache* cache = cachedGroup(a, b);
  int cachedLeft = cache ? cache->count : 0;
  int iterations = a.contactIterations > b.contactIterations ? a.contactIterations : b.contactIterations;
  bool plain = isPlainPair(a, b);
  // n points from B into A: A's contact face has its inward normal along n.
  const Face* faceA = nullptr;
  const Face* faceB = nullptr;
  if (plain) {
    if (iterations < plainContactIterations) iterations = plainContactIterations;
    faceA = contactFace(a, n);
    faceB = contactFace(b, negate(n));
    n = faceNormal(a, faceA, b, faceB, n);
  }
  bool keep[maxPolyVertices];
  // A plain pair's points all lie at one height along n, the middle of the
  // kept ones: a deep overlap has its cut vertices on two faces a depth
  // apart, and a patch at two heights lets friction turn the boxes.
  float level = 0.0f;
  Vec3 nLocal = makeVec3(0, 0, 0);
  if (plain) {
    nLocal = mulVec(a.orientation, n);
    choosePlainPoints(overlap, nLocal, keep);
    int kept = 0;
    for (int i = 0; i < overlap.vertexCount; i++)
      if (keep[i]) level += dot(overlap.vertices[i].position, nLocal), kept += 1;
    if (kept > 0) level /= float(kept);
  }
  bool byAnchor = plain && cache && cache->anchored;
  unsigned usedAnchors = 0;
  int cutCount = 0;  // a plain pair keeps its chosen points, however many cuts there are
  if (!plain)
    for (int i = 0; i < overlap.vertexCount; i++) cutCount += overlap.vertices[i].fromCut == 1;
  int seen = 0, taken = 0;
  for (int i = 0; i < overlap.vertexCount; i++) {
    const Vertex& v = overlap.vertices[i];
    if (v.fromCut != 1 || (plain && !keep[i])) continue;
    // The s-th cut vertex is taken when it opens the next of `share` equal shares.
    int s = seen++;
    if (!plain && cutCount > share && s * share / cutCount < taken) continue;
    taken += 1;
    if (stepScratch.contactCount == maxContactPoints) {
      physics.droppedContacts += 1;
      continue;
    }
    ContactPoint& c = stepScratch.contactPoints[stepScratch.contactCount++];
    Vec3 at = plain ? add(v.position, scale(nLocal, level - dot(v.position, nLocal))) : v.position;
    c.point = add(mulTransposedVec(a.orientation, at), a.position);
    c.normal = negate(n);
    c.impulse = makeVec3(0, 0, 0);
    c.boxA = &a;
    c.boxB = &b;
    c.iterationsLeft = iterations;
    c.warmStarted = 0;
    c.plain = plain;
    c.depth = plain ? depthAt(a, faceA, b, faceB, c.point) : 0.0f;
    c.anchor = at;
    if (byAnchor) {
      int k = nearestAnchor(*cache, at, usedAnchors);
      if (k >= 0) {
        usedAnchors |= 1u << k;
        c.impulse = cache->impulses[k];
        c.warmStarted = 1;
      }
    } else if (cachedLeft > 0) {
      c.impulse = cache->impulses[cache->count - cachedLeft];
      c.warmStarted = 1;
      cachedLeft -= 1;
    }
  }
}

// The match rule's ticks: `other` counts as ground when it is large and free-standing.
void stampGroundTicks(Box& box, const Box& other, Vec3 centre) {
  if (other.partners || !(other.volume6 > 200.0f)) return;
  box.lastGroundTick = physics.tickCount;
  float reach = physics.ringRadius + 1.0f;
  if (lengthSquared(sub(centre, physics.ringCentre)) > reach * reach) box.lastOutsideTick = physics.tickCount;
}

void recordPenetration(Box& a, Box& b, const Box& overlap, Vec3 n, bool deep) {
  Vec3 centre = add(mulTransposedVec(a.orientation, overlap.centroid), a.position);
  if (stepScratch.penaltyCount < maxPenaltyForces) {
    PenaltyForce& p = stepScratch.penaltyForces[stepScratch.penaltyCount++];
    p.point = centre;
    p.force = scale(n, overlap.volume6 / (a.invMass + b.invMass) * physics.penaltyStiffness);
    p.boxA = &a;
    p.boxB = &b;
    p.deep = deep;
    p.plain = isPlainPair(a, b);
  } else {
    physics.droppedPenalties += 1;
  }
  stampGroundTicks(a, b, centre);
  stampGroundTicks(b, a, centre);
  a.lastContactTick = b.lastContactTick = physics.tickCount;
  // Only a partner that moved wakes a box: boxes resting on each other leave
  // each other alone and fall asleep like a box on the ground.
  bool aMoves = isMoving(a), bMoves = isMoving(b);
  if (bMoves) wake(a);
  if (aMoves) wake(b);
}

}  // namespace

int collide(Box& a, Box& b) {
  if (arePartners(a, b)) return 0;
  Box* clipped = clipOverlap(a, b);
  if (!clipped) return 0;
  // B without faces queued no plane: nothing to measure (and A's own mass
  // properties must not be recomputed as if it were the overlap).
  if (clipped == &a) return 1;
  Box& overlap = *clipped;
  computeVolume(overlap);
  // The cut faces' normals sum to the contact direction; when they nearly
  // cancel, that sum is rounding noise and another normal must do.
  Vec3 n = mulTransposedVec(a.orientation, overlap.normalSum);
  float surface = surfaceMeasure(overlap);
  if (lengthSquared(n) < 1e-20f || lengthSquared(n) < (surface * 1e-3f) * (surface * 1e-3f))
    n = fallbackNormal(a, b);
  else
    normalize(n);
  // Boxes built into one another are parted mostly by the penalty force; a
  // few contact points suffice to keep them from closing in further.
  bool deep = overlap.volume6 > deepShare * std::fmin(a.volume6, b.volume6);
  addContactPoints(a, b, overlap, n, deep ? maxPointsPerDeepPair : maxPointsPerPair);
  if (overlap.volume6 > 1e-9f) recordPenetration(a, b, overlap, n, deep);
  return 1;
}

bool boxesOverlap(Box& a, Box& b) { return overlapPolyhedron(a, b) != nullptr; }

const Box* overlapPolyhedron(Box& a, Box& b) {
  Box* clipped = clipOverlap(a, b);
  return clipped == &a ? nullptr : clipped;
}

namespace {

CandidatePairs candidatePairs;

bool hasShareLeft(const Box& box, int slot) {
  return box.isStatic || (stepScratch.overlapCount[slot] < maxOverlapsPerBox && stepScratch.contactShare[slot] < maxPointsPerBox &&
                          stepScratch.deepCount[slot] < maxDeepPairsPerBox);
}

void chargePair(const Box& box, int slot, int points, bool deep) {
  if (box.isStatic) return;
  stepScratch.overlapCount[slot] += 1;
  stepScratch.contactShare[slot] = uint16_t(stepScratch.contactShare[slot] + points);
  stepScratch.deepCount[slot] += deep;
}

}  // namespace

// A movable box past its share of pairs or contact points (see
// maxOverlapsPerBox) is tested no further in this step. This bounds the work
// and the tables when many boxes are built into one another. Pairs are tried
// in table order (each box against the lower slots, ascending); the broad
// phase lists exactly the pairs that pass the distance test,
// lengthSquared(a − b) < (rA + rB)².
void findContacts() {
  for (int i = 0; i < physics.boxCount; i++) {
    stepScratch.overlapCount[i] = 0;
    stepScratch.contactShare[i] = 0;
    stepScratch.deepCount[i] = 0;
  }
  // A pair is tried only when one of its boxes is awake and movable, and only
  // a tried pair wakes a box: with no such box (a pile all asleep) no pair is.
  bool anyAwake = false;
  for (int i = 0; i < physics.boxCount && !anyAwake; i++)
    anyAwake = !physics.boxes[i].disabled && awakeAndMovable(physics.boxes[i]);
  if (!anyAwake) return;
  findCandidatePairs(physics.boxes, physics.boxCount, candidatePairs, true);
  for (int i = 0; i < physics.boxCount; i++) {
    Box& a = physics.boxes[i];
    if (a.disabled) continue;
    bool aMoves = awakeAndMovable(a);
    for (int k = candidatePairs.first[i]; k < candidatePairs.first[i + 1]; k++) {
      int j = candidatePairs.others[k];
      Box& b = physics.boxes[j];
      if (b.disabled || (!aMoves && !awakeAndMovable(b))) continue;
      // Only a tried pair charges A's share, so asking after the cheap tests
      // stops at the same pair as asking first.
      if (!hasShareLeft(a, i)) break;
      if (!hasShareLeft(b, j)) continue;
      int points = stepScratch.contactCount, penalties = stepScratch.penaltyCount;
      collide(a, b);
      if (stepScratch.contactCount == points && stepScratch.penaltyCount == penalties) continue;
      bool deep = stepScratch.penaltyCount > penalties && stepScratch.penaltyForces[penalties].deep;
      chargePair(a, i, stepScratch.contactCount - points, deep);
      chargePair(b, j, stepScratch.contactCount - points, deep);
    }
  }
}
