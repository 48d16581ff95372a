#pragma once
// Physics fields of the simulation: boxes and their polyhedra, joints, the
// contact impulses kept for the next step, random generators.
#include <cstdint>

#include "physics/box.h"
#include "physics/contact.h"
#include "physics/joint.h"
#include "physics/random_generator.h"

constexpr int maxBoxes = 512;
constexpr int maxJoints = 256;
constexpr int maxPartnerNodes = 2 * maxJoints;
// A pair yields at most maxPointsPerPair contact points, and a movable box is
// tested against no further boxes in a step once it takes part in
// maxOverlapsPerBox overlapping pairs or maxPointsPerBox contact points
// (ordinary matches stay well below both), or in maxDeepPairsPerBox deep
// overlaps (boxes built into one another, which cost the most). Every pair and point is charged to
// at least one movable box, so the tables below hold the worst case of a full
// box table.
constexpr int maxPointsPerPair = 16;
constexpr int maxOverlapsPerBox = 24;
constexpr int maxPointsPerBox = 256;
constexpr int maxDeepPairsPerBox = 4;
constexpr int maxPenaltyForces = maxBoxes * maxOverlapsPerBox;
constexpr int maxContactPoints = maxBoxes * (maxPointsPerBox + maxPointsPerPair);
constexpr int maxContactCaches = maxPenaltyForces;
// Solver iterations of a contact between two unjointed boxes: enough for a
// stack or pyramid of them to hold (a limb's contacts keep the limb's 40).
constexpr int plainContactIterations = 20;

struct PhysicsState {
  int tickCount = 0;         // the game's tick, incremented at the start of every tick; stamps contacts
  Box boxes[maxBoxes];       // the box table; removed boxes are only disabled
  int boxCount = 0;          // slots in use

  Joint joints[maxJoints];   // the joint table
  int jointCount = 0;
  PartnerNode partnerPool[maxPartnerNodes];  // two nodes per joint, filled by linkJoints
  int partnerCount = 0;

  ContactCache cachePool[maxContactCaches];      // impulses kept for the next step
  int cacheCount = 0;
  int droppedContacts = 0;   // contacts, forces and cache records that did not fit, ever
  int droppedPenalties = 0;
  int droppedCaches = 0;
  int refusedBoxes = 0;      // createBox calls refused because the table was full
  int refusedJoints = 0;     // addJoint calls refused because the table was full

  RandomGenerator physicsRandom{17985, 21338};    // fracture points, the script's random
  RandomGenerator variationRandom{17985, 21338};  // the wrestler builder's variation

  float gravity = -0.0098f;                      // velocity change along y per step
  float penaltyStiffness = -0.05f * -0.0098f;    // -0.05 × gravity
  uint8_t fragmentsHarden = 0;                   // 1 after the first completed step
  int32_t debrisCrowdedSteps = 0;                // consecutive steps with too many free boxes moving
  float ringRadius = 27.0f;                      // ring of the match rule, world units
  Vec3 ringCentre = {0.0f, 5.0f, 0.0f};

  // Each slot's polyhedron room, fixed for the whole run (box i's arrays live
  // in polyhedra[i]), so building and clipping never allocate. Last, so that
  // the fields above stay close together; pages are only touched when a slot
  // is used.
  PolyhedronStorage polyhedra[maxBoxes];
};

// The physics of the one simulation the game runs (part of its Simulation).
extern PhysicsState& physics;
