#pragma once
// A rigid convex polyhedron with mass, a scalar moment of inertia, a pose,
// velocities and the game's fields. Velocities are per simulation step.
#include <cstdint>

#include "math/mat3.h"
#include "math/vec3.h"

struct ContactCache;
struct PartnerNode;

struct Vertex {
  Vec3 position;     // box-local; relative to the centroid once the box is finished
  uint8_t side;      // clipper scratch: 1 = on the kept side of the plane
  uint8_t fromCut;   // 1 if a clipping plane created this vertex, 0 for a block corner
  int16_t newIndex;  // clipper scratch: index of the copy in the output, -1 = not copied
};

struct FaceCorner {
  Vertex* vertex;  // a vertex of the same polyhedron
  int32_t index;   // that vertex's index in the vertex array
};

struct Face {
  Vec3 normal;            // unnormalised (length = twice the area), points into the body
  float offset;           // dot(normal, any corner)
  FaceCorner* corners;    // first corner; the face's corners are consecutive
  float cutMark;          // 1.0, or -1.0 for a face made by a clipping plane until finished
  int32_t count;          // number of corners
  uint8_t awayFromLight;  // scratch flag of the scene drawing
};

struct Edge {
  int32_t a, b;  // vertex indices, a > b
  Face* face1;   // the face that walks the edge from b to a
  Face* face2;   // the face on the other side; null until found
};

// Room of one polyhedron: every slot of the box table and each clip buffer has
// one, fixed for the whole run, so building and clipping never allocate. Every
// append is checked against these sizes; a result that would not fit is empty.
constexpr int maxPolyVertices = 512;
constexpr int maxPolyCorners = 2048;
constexpr int maxPolyFaces = 512;
constexpr int maxPolyEdges = maxPolyCorners;  // one edge per face corner at most

struct PolyhedronStorage {
  Vertex vertices[maxPolyVertices];
  FaceCorner corners[maxPolyCorners];
  Face faces[maxPolyFaces];
  Edge edges[maxPolyEdges];
};

struct Box {
  // Polyhedron: arrays in this box's storage and their fill counts.
  Vertex* vertices;      // box-local corner positions
  int32_t vertexCount;
  FaceCorner* corners;   // corner lists of all faces, face after face
  int32_t cornerCount;
  Face* faces;
  int32_t faceCount;
  Edge* edges;           // built by buildEdges
  int32_t edgeCount;
  PolyhedronStorage* storage;  // where the arrays live; null = no room reserved

  Vec3 textureOrigin;    // added to local positions before texturing, world units
  float radius;          // bounding-sphere radius about the box position
  int32_t material;      // material / colour index
  float textureScale;    // texture coordinates per world unit
  float volume6;         // six times the enclosed volume
  Vec3 centroid;         // centre of volume, box-local
  Vec3 normalSum;        // sum over faces of normal·cutMark (collision)
  float breakThreshold;  // impulse sum of one step above which the box breaks
  uint8_t disabled;      // 1 = removed from simulation and drawing
  uint8_t asleep;        // 1 = resting: no integration, no gravity
  int32_t sleepCounter;  // consecutive quiet steps
  Mat3 orientation;      // rows = local axes in world coordinates
  Vec3 position;         // world position of the box-local origin
  Vec3 angularVelocity;  // rotation vector per step (rotateByVector's sense)
  Vec3 velocity;         // displacement per step
  float densityFactor;   // product of the scaleDensity factors; 1 after resetMotion
  float mass, invMass;   // mass = volume6·densityFactor; static: 1e36 and 0
  float inertia, invInertia;  // scalar moment of inertia; static: 1e36 and 0
  int32_t tag;           // menu item code of a menu sign, 0 = none
  int32_t soundId;       // impact sound, 0 = silent
  float soundVolume;     // impact sound loudness per unit impulse
  float soundSize;       // reference volume6 for the impact sound's pitch
  float impactLevel;     // largest recent impact impulse sum, decays by 0.94 per step
  uint8_t isStatic;      // 1 = immovable
  int32_t lastContactTick;    // tickCount at the last penetrating contact
  int32_t lastGroundTick;     // tickCount at the last contact with a large free box
  int32_t lastOutsideTick;    // the same, outside the ring
  int32_t contactIterations;  // solver iterations of a contact with this box: 3, 40 for limbs
  ContactCache* contactCache; // cached impulses of the last step, keyed by the other box
  PartnerNode* partners;      // boxes joined to this one; jointed pairs never collide
};

// Attaches fixed storage to a box and empties its polyhedron.
void attachStorage(Box& box, PolyhedronStorage* storage);

// Fills the polyhedron from points and a face list (runs of vertex indices,
// each ended by -1); computes each face's plane.
void buildPolyhedron(Box& box, const Vec3* points, int nPoints, const int* faceList, int nList);
// Sets the face's inward normal (twice the area) and offset from its corners.
void computeFacePlane(Face& face);
// Builds the edge list from the faces (each edge once, with both faces).
void buildEdges(Box& box);
// Sets volume6, centroid and normalSum from the faces.
void computeVolume(Box& box);
// Moves the vertices so the centroid is the origin; cutMarks back to 1, planes recomputed.
void recentre(Box& box);
// Mass properties, edges and radius from the shape; motion and game fields to defaults.
void resetMotion(Box& box);
// True when the box-local point p is inside or on the polyhedron.
bool containsPoint(const Box& box, Vec3 p);

// Turns the box into an immovable one.
void makeStatic(Box& box);
// breakThreshold = max(n, 10).
void setBreakThreshold(Box& box, float n);
// Multiplies mass and inertia by f.
void scaleDensity(Box& box, float f);
// Recomputes the mass properties of a (cut) box around its new centroid,
// keeping position, orientation, breakThreshold and the static state.
void finishBox(Box& box);
