#pragma once
// Physics fields of the World: boxes, joints, contacts, random generators.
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

struct PhysicsState {
  Box boxes[maxBoxes];       // the box table; removed boxes are only disabled
  int boxCount = 0;          // slots in use
  Box clipBufferA;           // the clipper's two scratch polyhedra
  Box clipBufferB;

  Joint joints[maxJoints];   // the joint table
  int jointCount = 0;
  PartnerNode partnerPool[maxPartnerNodes];  // two nodes per joint, filled by linkJoints
  int partnerCount = 0;

  ContactPoint contactPoints[maxContactPoints];  // this step's contacts
  int contactCount = 0;
  PenaltyForce penaltyForces[maxPenaltyForces];  // this step's penetration forces
  int penaltyCount = 0;
  ContactCache cachePool[maxContactCaches];      // impulses kept for the next step
  int cacheCount = 0;
  uint8_t overlapCount[maxBoxes];                // this step's overlapping pairs per box slot
  uint16_t contactShare[maxBoxes];               // this step's contact points per box slot
  uint8_t deepCount[maxBoxes];                   // this step's deep overlaps per box slot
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
  float ringRadius = 27.0f;                      // ring of the match rule, world units
  Vec3 ringCentre = {0.0f, 5.0f, 0.0f};
};
