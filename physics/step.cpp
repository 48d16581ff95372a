#include "physics/step.h"

#include <algorithm>
#include <cmath>

#include "physics/box_motion.h"
#include "physics/box_table.h"
#include "physics/break_box.h"
#include "physics/collision.h"
#include "physics/joint_motors.h"
#include "physics/joints.h"
#include "physics/lanes.h"
#include "physics/solver_bodies.h"
#include "physics/step_scratch.h"

namespace {

constexpr int solverIterations = 40;
constexpr float frictionCoefficient = 0.9f;
constexpr float frictionConeSquared = 0.81f;  // 0.9²
constexpr float impactSoundThreshold = 0.3f;
constexpr float sleepSpeedScale = 111111.109375f;  // 1 / the sleep threshold on v² + ω²
constexpr int quietStepsBeforeSleep = 30;
constexpr float impactDecay = 0.94f;
constexpr int debrisLimit = 90;
// Penalty forces push overlapping boxes apart at most this fast (units per
// step), so a box built deep inside another comes out slowly instead of flying.
constexpr float maxPenaltySpeed = 0.02f;
// A free box moving further than this share of its thickness in one step is
// advanced in short hops, and stops at the first box it would newly enter.
constexpr float sweepShare = 0.5f;
constexpr int maxSweepHops = 64;

// A free box (no joint, movable, present) counts towards the debris limit
// while it is awake and moved in its last step: boxes resting in a structure,
// asleep or quiet, cost little and never count. With more than 90 counted for
// longer than debrisPatience steps in a row, the lightest of them goes, one
// per step: a structure settling after it was built is left alone.
constexpr int debrisPatience = 120;

void applyDebrisLimit() {
  int freeCount = 0;
  Box* lightest = nullptr;
  for (int i = 0; i < physics.boxCount; i++) {
    Box& box = physics.boxes[i];
    if (box.partners || box.isStatic || box.disabled || box.asleep || box.sleepCounter > 0) continue;
    freeCount += 1;
    if (!lightest || box.mass < lightest->mass) lightest = &box;
  }
  if (freeCount <= debrisLimit) {
    physics.debrisCrowdedSteps = 0;
    return;
  }
  physics.debrisCrowdedSteps += 1;
  if (physics.debrisCrowdedSteps > debrisPatience) lightest->disabled = 1;
}

// One contact point as the iterations use it: everything that depends only on
// the poses is worked out once per step, in lanes.
struct ContactRow {
  LaneColumns inverseK;  // inverse of the summed response matrices at the point
  Lanes leverA, leverB;  // the point minus box A's (box B's) position
  Lanes normal;
  Lanes impulse;         // accumulated impulse, the warm start before iterating
  int32_t a, b;          // the boxes' slots
  int32_t iterationsLeft;
};

ContactRow contactRows[maxContactPoints];

// The position correction of plain pairs (split impulse): each pair's
// overlap beyond correctionSlop is taken back by correctionRate a step, at
// most maxPenaltySpeed, through separate velocities that move the boxes but
// are then forgotten. Resting boxes thus end on the surface, and the
// correction adds no speed: a heavy box on a light one cannot throw it. The
// correction only shifts boxes, never turns them: turning each box level
// with the one below let a column's tilt grow from box to box.
constexpr float correctionSlop = 0.004f;
constexpr float correctionRate = 0.2f;
constexpr int correctionIterations = 40;

// A box the correction moves further than this (squared, per step) is not
// yet at rest: it may not fall asleep inside another.
constexpr float correctionQuietSquared = 1e-8f;

struct CorrectionRow {
  Lanes leverA, leverB;
  Lanes normal;
  float normalMass;  // 1 / (the pair's response along the normal)
  float target;      // the parting speed wanted along the normal
  float impulse;     // accumulated
  int32_t a, b;
};

int plainCount = 0;  // this step's plain contact points (plainRows)
CorrectionRow correctionRows[maxContactPoints];
int correctionCount = 0;
SolverBody correctionBodies[maxBoxes];  // the boxes' correcting motion; asleep boxes do not move

float responseAlong(const SolverBody& body, Lanes r, Lanes n) {
  if (body.isStatic) return 0.0f;
  Lanes rn = crossLanes(r, n);
  return body.invMass + body.invInertia * dotLanes(rn, rn);
}

void prepareCorrections() {
  correctionCount = 0;
  if (plainCount == 0) return;  // only plain pairs are corrected
  for (int i = 0; i < physics.boxCount; i++) {
    const Box& box = physics.boxes[i];
    correctionBodies[i] = SolverBody{zeroLanes(), zeroLanes(), box.invMass, 0.0f,  // no turning
                                     int32_t(box.isStatic || box.asleep)};
  }
  for (int i = 0; i < stepScratch.contactCount; i++) {
    const ContactPoint& c = stepScratch.contactPoints[i];
    if (!c.plain || !(c.depth > correctionSlop)) continue;
    CorrectionRow& row = correctionRows[correctionCount];
    row.a = bodySlot(c.boxA);
    row.b = bodySlot(c.boxB);
    row.leverA = lanes(sub(c.point, c.boxA->position));
    row.leverB = lanes(sub(c.point, c.boxB->position));
    row.normal = lanes(c.normal);
    float k = responseAlong(correctionBodies[row.a], row.leverA, row.normal) +
              responseAlong(correctionBodies[row.b], row.leverB, row.normal);
    if (!(k > 0.0f)) continue;
    row.normalMass = 1.0f / k;
    row.target = std::fmin(correctionRate * (c.depth - correctionSlop), maxPenaltySpeed);
    row.impulse = 0.0f;
    correctionCount += 1;
  }
}

void solveCorrections() {
  for (int s = 0; s < correctionIterations; s++) {
    for (int i = 0; i < correctionCount; i++) {
      CorrectionRow& row = correctionRows[i];
      SolverBody& a = correctionBodies[row.a];
      SolverBody& b = correctionBodies[row.b];
      float parting = dotLanes(velocityAtLever(b, row.leverB) - velocityAtLever(a, row.leverA), row.normal);
      float total = atLeastZero(row.impulse + (row.target - parting) * row.normalMass);
      float delta = total - row.impulse;
      row.impulse = total;
      Lanes J = row.normal * splat(delta);
      applyImpulseAtLever(a, row.leverA, -J);
      applyImpulseAtLever(b, row.leverB, J);
    }
  }
}

// Moves the corrected boxes by their correcting motion of this step.
void applyCorrections(int boxCount) {
  if (correctionCount == 0) return;
  for (int i = 0; i < boxCount; i++) {
    Box& box = physics.boxes[i];
    const SolverBody& body = correctionBodies[i];
    if (body.isStatic || box.disabled) continue;
    Vec3 move = toVec3(body.velocity);
    if (lengthSquared(move) == 0.0f) continue;
    addTo(box.position, move);
    // A box still being lifted out of another is not yet at rest.
    if (lengthSquared(move) > correctionQuietSquared) box.sleepCounter = 0;
  }
}

// A box built into another this step: its contacts may pull against one
// another, and their impulses say nothing about how fast it should move.
bool isSqueezed(const Box& box) {
  return !box.isStatic && stepScratch.deepCount[&box - physics.boxes] > 0;
}

// A plain pair's contact point as the iterations use it: a normal impulse,
// solved with the pair's other points (PlainPair), and two friction rows,
// each with its own effective mass and held to the cone of the point's
// current normal impulse. Solved this way a stack's points share its weight
// without the pull between normal and friction that one 3 × 3 solve per
// point leaves in a tall stack.
struct PlainRow {
  Lanes leverA, leverB;
  Lanes normal, tangent1, tangent2;
  float tangentMass1, tangentMass2;
  float normalImpulse, tangentImpulse1, tangentImpulse2;
  int32_t a, b;
  int32_t iterationsLeft;
  int32_t contact;  // index in the contact table
};

PlainRow plainRows[maxContactPoints];

// 1 / the pair's response to a unit impulse along d at the levers.
float massAlong(const SolverBody& a, Lanes leverA, const SolverBody& b, Lanes leverB, Lanes d) {
  float k = responseAlong(a, leverA, d) + responseAlong(b, leverB, d);
  return k > 0.0f ? 1.0f / k : 0.0f;
}

// Two unit vectors across the unit normal n.
void tangentsOf(Vec3 n, Vec3& t1, Vec3& t2) {
  Vec3 axis = std::fabs(n.x) < 0.57735f ? makeVec3(1, 0, 0) : makeVec3(0, 1, 0);
  t1 = normalized(cross(n, axis));
  t2 = cross(n, t1);
}

// A plain box that touches one other box at most (a fragment on the floor)
// settles in a few iterations; only where a box touches more than one does a
// load have to travel through many boxes and need them all.
constexpr int plainLoneIterations = 6;  // the warm start and five solves

bool inStructure(const Box& box) {
  return !box.isStatic && stepScratch.overlapCount[&box - physics.boxes] > 1;
}

void preparePlainRow(int i) {
  const ContactPoint& c = stepScratch.contactPoints[i];
  PlainRow& row = plainRows[plainCount++];
  row.a = bodySlot(c.boxA);
  row.b = bodySlot(c.boxB);
  row.leverA = lanes(sub(c.point, c.boxA->position));
  row.leverB = lanes(sub(c.point, c.boxB->position));
  Vec3 t1, t2;
  tangentsOf(c.normal, t1, t2);
  row.normal = lanes(c.normal);
  row.tangent1 = lanes(t1);
  row.tangent2 = lanes(t2);
  const SolverBody& a = solverBodies[row.a];
  const SolverBody& b = solverBodies[row.b];
  row.tangentMass1 = massAlong(a, row.leverA, b, row.leverB, row.tangent1);
  row.tangentMass2 = massAlong(a, row.leverA, b, row.leverB, row.tangent2);
  // The warm start, split along the rows; a pull or friction beyond the cone is dropped.
  row.normalImpulse = atLeastZero(dot(c.impulse, c.normal));
  row.tangentImpulse1 = dot(c.impulse, t1);
  row.tangentImpulse2 = dot(c.impulse, t2);
  float most = frictionCoefficient * row.normalImpulse;
  float tangentSquared = row.tangentImpulse1 * row.tangentImpulse1 + row.tangentImpulse2 * row.tangentImpulse2;
  if (tangentSquared > most * most) {
    float share = most / std::sqrt(tangentSquared);
    row.tangentImpulse1 *= share;
    row.tangentImpulse2 *= share;
  }
  row.iterationsLeft = c.iterationsLeft;
  if (!inStructure(*c.boxA) && !inStructure(*c.boxB))
    row.iterationsLeft = std::min(row.iterationsLeft, plainLoneIterations);
  row.contact = i;
}

Lanes plainImpulse(const PlainRow& row) {
  return row.normal * splat(row.normalImpulse) + row.tangent1 * splat(row.tangentImpulse1) +
         row.tangent2 * splat(row.tangentImpulse2);
}

// The points of one plain pair (consecutive rows, at most four, one normal).
// Their normal impulses are solved together: W[i][j] is how fast point i's
// gap opens per unit of normal impulse at point j, and a few sweeps over
// this small matrix share the load between the points before the next pair
// is visited. One point at a time, each would tip the boxes against the
// others, and a stack would learn to lean.
constexpr int maxPairPoints = 4;
constexpr int pairSweeps = 4;

struct PlainPair {
  int32_t first, count;
  float W[maxPairPoints][maxPairPoints];
};

PlainPair plainPairs[maxContactPoints];
int plainPairCount = 0;

void preparePlainPairs() {
  plainPairCount = 0;
  for (int i = 0; i < plainCount;) {
    PlainPair& pair = plainPairs[plainPairCount++];
    pair.first = i;
    pair.count = 1;
    while (pair.count < maxPairPoints && i + pair.count < plainCount && plainRows[i + pair.count].a == plainRows[i].a &&
           plainRows[i + pair.count].b == plainRows[i].b)
      pair.count += 1;
    const SolverBody& a = solverBodies[plainRows[i].a];
    const SolverBody& b = solverBodies[plainRows[i].b];
    for (int r = 0; r < pair.count; r++) {
      const PlainRow& p = plainRows[i + r];
      Lanes armA = crossLanes(p.leverA, p.normal), armB = crossLanes(p.leverB, p.normal);
      for (int c = 0; c < pair.count; c++) {
        const PlainRow& q = plainRows[i + c];
        float w = 0.0f;
        if (!a.isStatic) w += a.invMass + a.invInertia * dotLanes(armA, crossLanes(q.leverA, q.normal));
        if (!b.isStatic) w += b.invMass + b.invInertia * dotLanes(armB, crossLanes(q.leverB, q.normal));
        pair.W[r][c] = w;
      }
    }
    i += pair.count;
  }
}

void solvePlainPair(const PlainPair& pair) {
  PlainRow* rows = plainRows + pair.first;
  SolverBody& a = solverBodies[rows[0].a];
  SolverBody& b = solverBodies[rows[0].b];
  // Normal: the boxes must not close at any point; the impulses stay pushes.
  float closing[maxPairPoints], total[maxPairPoints];
  for (int r = 0; r < pair.count; r++) {
    Lanes dv = velocityAtLever(b, rows[r].leverB) - velocityAtLever(a, rows[r].leverA);
    closing[r] = dotLanes(dv, rows[r].normal);
    total[r] = rows[r].normalImpulse;
  }
  for (int sweep = 0; sweep < pairSweeps; sweep++) {
    for (int r = 0; r < pair.count; r++) {
      if (!(pair.W[r][r] > 0.0f)) continue;
      float gap = closing[r];
      for (int c = 0; c < pair.count; c++) gap += pair.W[r][c] * (total[c] - rows[c].normalImpulse);
      total[r] = atLeastZero(total[r] - gap / pair.W[r][r]);
    }
  }
  for (int r = 0; r < pair.count; r++) {
    Lanes J = rows[r].normal * splat(total[r] - rows[r].normalImpulse);
    rows[r].normalImpulse = total[r];
    applyImpulseAtLever(a, rows[r].leverA, -J);
    applyImpulseAtLever(b, rows[r].leverB, J);
  }
  // Friction: stop the sliding at each point, within its cone.
  for (int r = 0; r < pair.count; r++) {
    PlainRow& row = rows[r];
    Lanes dv = velocityAtLever(b, row.leverB) - velocityAtLever(a, row.leverA);
    float t1 = row.tangentImpulse1 - dotLanes(dv, row.tangent1) * row.tangentMass1;
    float t2 = row.tangentImpulse2 - dotLanes(dv, row.tangent2) * row.tangentMass2;
    float most = frictionCoefficient * row.normalImpulse;
    float tangentSquared = t1 * t1 + t2 * t2;
    if (tangentSquared > most * most) {
      float share = tangentSquared > 0.0f ? most / std::sqrt(tangentSquared) : 0.0f;
      t1 *= share;
      t2 *= share;
    }
    Lanes J = row.tangent1 * splat(t1 - row.tangentImpulse1) + row.tangent2 * splat(t2 - row.tangentImpulse2);
    row.tangentImpulse1 = t1;
    row.tangentImpulse2 = t2;
    applyImpulseAtLever(a, row.leverA, -J);
    applyImpulseAtLever(b, row.leverB, J);
  }
}

void solvePlainContacts(int iteration) {
  for (int k = 0; k < plainPairCount; k++) {
    const PlainPair& pair = plainPairs[k];
    PlainRow* rows = plainRows + pair.first;
    if (rows[0].iterationsLeft <= 0) continue;
    for (int r = 0; r < pair.count; r++) rows[r].iterationsLeft -= 1;
    if (iteration == 0) {  // the warm start, applied whole
      for (int r = 0; r < pair.count; r++) {
        Lanes J = plainImpulse(rows[r]);
        applyImpulseAtLever(solverBodies[rows[r].a], rows[r].leverA, -J);
        applyImpulseAtLever(solverBodies[rows[r].b], rows[r].leverB, J);
      }
      continue;
    }
    solvePlainPair(pair);
  }
}

void prepareContacts() {
  for (int i = 0; i < stepScratch.contactCount; i++) {
    ContactPoint& c = stepScratch.contactPoints[i];
    // A squeezed pair's give-back reads it (takeBackQuarter), and a plain
    // pair's impact (plainImpact).
    c.closingSpeed = c.plain || isSqueezed(*c.boxA) || isSqueezed(*c.boxB)
                         ? dot(sub(velocityAt(*c.boxA, c.point), velocityAt(*c.boxB, c.point)), c.normal)
                         : 0.0f;
    if (c.plain) {  // solved by its own rows (listActiveContacts)
      contactRows[i] = ContactRow{LaneColumns{}, zeroLanes(), zeroLanes(), lanes(c.normal), lanes(c.impulse),
                                  bodySlot(c.boxA), bodySlot(c.boxB), 0};
      continue;
    }
    Mat3 inverseK = inverseSymmetric(addMat(responseMatrix(*c.boxA, c.point), responseMatrix(*c.boxB, c.point)));
    contactRows[i] = ContactRow{laneColumns(inverseK), lanes(sub(c.point, c.boxA->position)),
                                lanes(sub(c.point, c.boxB->position)), lanes(c.normal), lanes(c.impulse),
                                bodySlot(c.boxA), bodySlot(c.boxB), c.iterationsLeft};
  }
}

// The solved impulses go back to the contact table, for the cache and breaking.
void storeContactImpulses() {
  for (int i = 0; i < stepScratch.contactCount; i++) {
    stepScratch.contactPoints[i].impulse = toVec3(contactRows[i].impulse);
    stepScratch.contactPoints[i].iterationsLeft = contactRows[i].iterationsLeft;
  }
  for (int k = 0; k < plainCount; k++) {
    ContactPoint& c = stepScratch.contactPoints[plainRows[k].contact];
    c.impulse = toVec3(plainImpulse(plainRows[k]));
    c.iterationsLeft = plainRows[k].iterationsLeft;
  }
}

// The impulse a contact should carry now: no pull, friction within the cone.
Lanes solvedImpulse(const ContactRow& c) {
  Lanes dv = velocityAtLever(solverBodies[c.a], c.leverA) - velocityAtLever(solverBodies[c.b], c.leverB);
  Lanes T = mulLanes(c.inverseK, dv) + c.impulse;
  float pn = dotLanes(T, c.normal);
  if (pn < 0.0f) return zeroLanes();
  Lanes tangent = T - c.normal * splat(pn);
  float tangentSquared = dotLanes(tangent, tangent);
  if (tangentSquared != 0.0f && tangentSquared > frictionConeSquared * (pn * pn))
    tangent = tangent * splat(frictionCoefficient * pn / std::sqrt(tangentSquared));
  return tangent + c.normal * splat(pn);
}

// The contacts with solver iterations still due, in the order of
// orderByLevels. A contact leaves the list after its last iteration, so the
// many iterations after a plain box's three do not visit it again.
int contactOrder[maxContactPoints];
int activeContacts[maxContactPoints];
int activeContactCount = 0;

void listActiveContacts() {
  orderByLevels(contactRows, stepScratch.contactCount, contactOrder);
  activeContactCount = 0;
  for (int k = 0; k < stepScratch.contactCount; k++) {
    int i = contactOrder[k];
    if (contactRows[i].iterationsLeft > 0) activeContacts[activeContactCount++] = i;
  }
  plainCount = 0;
  for (int i = 0; i < stepScratch.contactCount; i++)
    if (stepScratch.contactPoints[i].plain) preparePlainRow(i);
  preparePlainPairs();
}

void solveContacts(int iteration) {
  int kept = 0;
  for (int k = 0; k < activeContactCount; k++) {
    int i = activeContacts[k];
    ContactRow& c = contactRows[i];
    c.iterationsLeft -= 1;
    if (c.iterationsLeft > 0) activeContacts[kept++] = i;
    Lanes delta = c.impulse;  // iteration 0 applies the warm start whole
    if (iteration != 0) {
      Lanes total = solvedImpulse(c);
      delta = total - c.impulse;
      c.impulse = total;
    }
    applyImpulseAtLever(solverBodies[c.a], c.leverA, -delta);
    applyImpulseAtLever(solverBodies[c.b], c.leverB, delta);
  }
  activeContactCount = kept;
}

// A free box built into another leaves it no faster than the push-apart
// allows: the solve may stop it, but what it adds to the speed the box had
// is cut to maxPenaltySpeed.
Vec3 velocityBeforeSolve[maxBoxes];

void keepSqueezedSpeeds() {
  for (int i = 0; i < physics.boxCount; i++) velocityBeforeSolve[i] = physics.boxes[i].velocity;
}

void limitSqueezedSpeeds() {
  for (int i = 0; i < physics.boxCount; i++) {
    Box& box = physics.boxes[i];
    if (box.partners || box.disabled || !isSqueezed(box)) continue;
    float before = std::sqrt(lengthSquared(velocityBeforeSolve[i]));
    float after = std::sqrt(lengthSquared(box.velocity));
    float most = before + maxPenaltySpeed;
    if (after > most) box.velocity = scale(box.velocity, most / after);
  }
}

// Gives back a quarter of the solved impulse of points [from, to) of a group:
// the box that breaks yields, and the pair meets as if the contact had pushed
// less. For a squeezed box, whose impulses run far beyond anything that
// stopped it, giving back lets the pair close at most a quarter as fast as it
// did before the solve, plus what the push-apart of an overlap allows, rather
// than hurl the box's fragments away.
void takeBackQuarter(int from, int to) {
  if (from >= to) return;
  const ContactPoint& f = stepScratch.contactPoints[from];
  float inverseMassSum = f.boxA->invMass + f.boxB->invMass;
  Vec3 total = makeVec3(0, 0, 0);
  float closing = 0.0f;
  for (int i = from; i < to; i++) {
    const ContactPoint& c = stepScratch.contactPoints[i];
    addTo(total, c.impulse);
    closing = std::fmax(closing, c.closingSpeed);
  }
  float share = 0.25f;
  float gain = share * std::sqrt(lengthSquared(total)) * inverseMassSum;
  float allowed = share * closing + maxPenaltySpeed;
  if (isSqueezed(*f.boxA) || isSqueezed(*f.boxB)) {
    if (gain > allowed) share *= allowed / gain;
  }
  for (int i = from; i < to; i++) {
    ContactPoint& c = stepScratch.contactPoints[i];
    applyImpulseAt(*c.boxA, c.point, scale(c.impulse, share));
    applyImpulseAt(*c.boxB, c.point, scale(c.impulse, -share));
  }
}

void playImpactSound(Box& box, float impulseSum) {
  if (0.04f * box.mass < impulseSum && box.soundId != 0 && 3.0f * box.impactLevel < impulseSum)
    recordStepSound(box.soundId, std::pow(box.volume6 / box.soundSize, -0.25f), impulseSum * box.soundVolume);
  if (impulseSum > box.impactLevel) box.impactLevel = impulseSum;
}

void cacheGroup(int first, int count) {
  const ContactPoint& f = stepScratch.contactPoints[first];
  if (physics.cacheCount == maxContactCaches) {
    physics.droppedCaches += 1;
    return;
  }
  ContactCache& cache = physics.cachePool[physics.cacheCount++];
  cache.other = f.boxB;
  cache.count = count;
  for (int k = 0; k < count; k++) cache.impulses[k] = stepScratch.contactPoints[first + k].impulse;
  cache.next = f.boxA->contactCache;
  cache.anchored = f.plain;
  if (f.plain)
    for (int k = 0; k < count; k++) cache.anchors[k] = stepScratch.contactPoints[first + k].anchor;
  f.boxA->contactCache = &cache;
}

// How hard a plain pair met: at each point, the impulse that stops its
// closing speed alone, summed. Their many iterations stop a landing box
// whole in one step, where a limb's few leave part of the fall to the next
// steps; read from the solved impulses, a fragment's landing would weigh more
// than the same fall ever did, and it would break again and again.
float plainImpact(int first, int count) {
  float impact = 0.0f;
  for (int k = 0; k < count; k++) {
    const ContactPoint& c = stepScratch.contactPoints[first + k];
    if (!(c.closingSpeed > 0.0f)) continue;
    auto responseOf = [&c](const Box& box) {
      Vec3 arm = cross(sub(c.point, box.position), c.normal);
      return box.isStatic ? 0.0f : box.invMass + box.invInertia * lengthSquared(arm);
    };
    float response = responseOf(*c.boxA) + responseOf(*c.boxB);
    if (response > 0.0f) impact += c.closingSpeed / response;
  }
  return impact;
}

// One group: consecutive points of the same pair, at most 16.
void finishGroup(int first, int count) {
  ContactPoint& f = stepScratch.contactPoints[first];
  Box& a = *f.boxA;
  Box& b = *f.boxB;
  float impulseSum = 0.0f;
  Vec3 centre = makeVec3(0, 0, 0);
  for (int k = 0; k < count; k++) {
    const ContactPoint& c = stepScratch.contactPoints[first + k];
    impulseSum += std::sqrt(lengthSquared(c.impulse));
    addTo(centre, c.point);
  }
  if (f.plain) impulseSum = plainImpact(first, count);
  centre = makeVec3(centre.x / float(count), centre.y / float(count), centre.z / float(count));

  if (impulseSum > impactSoundThreshold && f.warmStarted == 0) {
    playImpactSound(a, impulseSum);
    playImpactSound(b, impulseSum);
  }
  int last = first + count - 1;
  int handled = first;
  if (impulseSum > a.breakThreshold) {
    takeBackQuarter(first, last);
    handled = last;
    breakBox(a, centre);
  }
  if (impulseSum > b.breakThreshold) {
    takeBackQuarter(handled, last);
    breakBox(b, centre);
  }
  cacheGroup(first, count);
}

void groupAndCache() {
  for (int i = 0; i < physics.boxCount; i++) physics.boxes[i].contactCache = nullptr;
  physics.cacheCount = 0;
  int first = 0;
  while (first < stepScratch.contactCount) {
    const ContactPoint& f = stepScratch.contactPoints[first];
    int count = 1;
    while (count < maxCachedImpulses && first + count < stepScratch.contactCount &&
           stepScratch.contactPoints[first + count].boxA == f.boxA && stepScratch.contactPoints[first + count].boxB == f.boxB)
      count += 1;
    finishGroup(first, count);
    first += count;
  }
}

// The penalty impulse, cut down so that it never makes the pair separate
// faster than maxPenaltySpeed at the overlap's centre.
Vec3 cappedPenalty(const PenaltyForce& p) {
  float inverseMassSum = p.boxA->invMass + p.boxB->invMass;
  float length = std::sqrt(lengthSquared(p.force));
  if (!(length * inverseMassSum > 0.0f)) return p.force;
  Vec3 direction = scale(p.force, 1.0f / length);
  float separating = dot(sub(velocityAt(*p.boxA, p.point), velocityAt(*p.boxB, p.point)), direction);
  float room = maxPenaltySpeed - separating;
  if (length * inverseMassSum <= room) return p.force;
  if (!(room > 0.0f)) return makeVec3(0, 0, 0);
  return scale(direction, room / inverseMassSum);
}

void applyPenaltyForces() {
  for (int i = 0; i < stepScratch.penaltyCount; i++) {
    PenaltyForce& p = stepScratch.penaltyForces[i];
    if (p.plain) continue;
    Vec3 force = cappedPenalty(p);
    applyImpulseAt(*p.boxA, p.point, force);
    applyImpulseAt(*p.boxB, p.point, negate(force));
  }
}

// Roughly the half thickness of a box: three times its volume over its surface.
float thickness(const Box& box) {
  float surface = 0.0f;
  for (int f = 0; f < box.faceCount; f++) surface += std::sqrt(lengthSquared(box.faces[f].normal));
  return surface > 0.0f ? box.volume6 / surface : 0.0f;
}

bool isFast(const Box& box) {
  float reach = sweepShare * thickness(box);
  return !box.partners && box.faceCount > 0 && lengthSquared(box.velocity) > reach * reach;
}

// Squared distance from p to the segment from `start` along `move`.
float distanceToMoveSquared(Vec3 p, Vec3 start, Vec3 move) {
  float along = lengthSquared(move);
  float t = along > 0.0f ? dot(sub(p, start), move) / along : 0.0f;
  t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  return lengthSquared(sub(p, add(start, scale(move, t))));
}

// Moves a fast free box along its velocity in hops no longer than half the
// thinnest box in its way, stopping at the first hop that enters a box it did
// not already touch: a contact there catches it in the next step instead of
// letting it pass through slabs and the ground.
void sweepFastBox(Box& box) {
  Box* inWay[maxBoxes];
  int count = 0;
  Vec3 start = box.position;
  Vec3 move = box.velocity;
  float thinnest = thickness(box);
  for (int i = 0; i < physics.boxCount; i++) {
    Box& other = physics.boxes[i];
    if (&other == &box || other.disabled || other.faceCount == 0) continue;
    float reach = box.radius + other.radius;
    if (!(distanceToMoveSquared(other.position, start, move) < reach * reach)) continue;
    if (boxesOverlap(box, other)) continue;
    inWay[count++] = &other;
    float t = thickness(other);
    if (t < thinnest) thinnest = t;
  }
  int hops = 1;
  float hopLength = sweepShare * thinnest;
  if (hopLength > 0.0f) {
    float needed = std::ceil(std::sqrt(lengthSquared(move)) / hopLength);
    hops = needed < float(maxSweepHops) ? int(needed) : maxSweepHops;
  }
  for (int h = 1; h <= hops; h++) {
    box.position = add(start, scale(move, float(h) / float(hops)));
    for (int k = 0; k < count; k++)
      if (boxesOverlap(box, *inWay[k])) return;
  }
}

}  // namespace

void reserveClipBuffers() {
  attachStorage(stepScratch.clipBufferA, clipStorage(0));
  attachStorage(stepScratch.clipBufferB, clipStorage(1));
}

void solve(MotorSource motors) {
  stepScratch.contactCount = 0;
  stepScratch.penaltyCount = 0;
  findContacts();
  for (int i = 0; i < physics.jointCount; i++) prepareJoint(physics.joints[i]);
  prepareContacts();
  loadSolverBodies();
  listActiveContacts();
  clearMotorRows();
  if (motors) motors();
  orderMotorRows();
  prepareJointRows();
  for (int s = 0; s < solverIterations; s++) {
    solveContacts(s);
    if (plainCount > 0) solvePlainContacts(s);
    solveJointRows();
    driveMotorRows();
  }
  prepareCorrections();
  solveCorrections();
  int boxCount = physics.boxCount;
  keepSqueezedSpeeds();
  storeSolverBodies();
  limitSqueezedSpeeds();
  storeContactImpulses();
  storeJointImpulses();
  groupAndCache();
  applyPenaltyForces();
  applyCorrections(boxCount);
}

void integrate(Box& box) {
  if (box.disabled || box.isStatic) return;
  if (!box.asleep) {
    if (isFast(box)) {
      rotateRowsByVector(box.orientation, box.angularVelocity);
      orthonormalize(box.orientation);
      sweepFastBox(box);
    } else {
      integratePose(box);
    }
    if (!box.partners) {
      float q = (lengthSquared(box.velocity) + lengthSquared(box.angularVelocity)) * sleepSpeedScale;
      if (q < 1.0f) {
        box.sleepCounter += 1;
        if (box.sleepCounter > quietStepsBeforeSleep) box.asleep = 1;
      } else {
        box.sleepCounter = 0;
      }
    }
    if (!box.asleep) box.velocity.y += physics.gravity;
    if (box.position.y < worldBottom) {
      box.position.y = worldBottom;
      box.velocity = makeVec3(0, 0, 0);
      box.angularVelocity = makeVec3(0, 0, 0);
    }
  }
  box.impactLevel *= impactDecay;
}

void physicsStep(MotorSource motors) {
  stepScratch.events = PhysicsEvents{};
  applyDebrisLimit();
  solve(motors);
  for (int i = 0; i < physics.boxCount; i++) integrate(physics.boxes[i]);
  physics.fragmentsHarden = 1;
}
