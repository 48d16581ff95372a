/*
 * Builds and prepares the convex polyhedra of rigid boxes in fixed storage. buildPolyhedron fills
 * vertices, corners, faces and each face's plane. computeVolume derives volume6, centroid and
 * normalSum from the faces, and buildEdges pairs each edge with its two faces. resetMotion turns
 * the shape into mass, inertia and bounding radius and resets the motion and game fields.
 * finishBox runs this again on a cut box around its new centroid while keeping orientation, break
 * threshold and static state.
 */
#include "physics/box.h"

#include <cmath>

void attachStorage(Box& box, PolyhedronStorage* storage) {
  box.storage = storage;
  box.vertices = storage ? storage->vertices : nullptr;
  box.corners = storage ? storage->corners : nullptr;
  box.faces = storage ? storage->faces : nullptr;
  box.edges = storage ? storage->edges : nullptr;
  box.vertexCount = box.cornerCount = box.faceCount = box.edgeCount = 0;
}

void buildPolyhedron(Box& box, const Vec3* points, int nPoints, const int* faceList, int nList) {
  // Reattaching the box's own storage clears all fill counts, so a rebuild starts empty; with no
  // storage or too many points it stays empty.
  attachStorage(box, box.storage);
  if (!box.storage || nPoints > maxPolyVertices) return;
  for (int i = 0; i < nPoints; i++) box.vertices[i] = Vertex{points[i], 0, 0, -1};
  box.vertexCount = nPoints;
  Face* face = nullptr;
  for (int i = 0; i < nList; i++) {
    if (!face) {
      if (box.faceCount == maxPolyFaces) return;
      face = &box.faces[box.faceCount];
      *face = Face{};
      face->corners = &box.corners[box.cornerCount];
    }
    int index = faceList[i];
    // A non-negative entry adds a corner to the open face and -1 closes it. Building stops at an
    // index beyond the points or when corners or faces run out, and indices after the last -1
    // never become a face.
    if (index >= 0) {
      if (index >= nPoints || box.cornerCount == maxPolyCorners) return;
      box.corners[box.cornerCount++] = FaceCorner{&box.vertices[index], index};
      face->count += 1;
      continue;
    }
    face->cutMark = 1.0f;
    computeFacePlane(*face);
    box.faceCount += 1;
    face = nullptr;
  }
}

void computeFacePlane(Face& face) {
  Vec3 p0 = face.corners[0].vertex->position;
  Vec3 normal = makeVec3(0, 0, 0);
  // Sums the cross products of a triangle fan from corner 0; for a planar face the length is twice
  // its area. A face with fewer than three corners gets a zero normal and offset.
  for (int k = 2; k < face.count; k++) {
    Vec3 pk = face.corners[k].vertex->position;
    Vec3 previous = face.corners[k - 1].vertex->position;
    addTo(normal, cross(sub(pk, p0), sub(previous, p0)));
  }
  face.normal = normal;
  face.offset = dot(normal, p0);
}

void buildEdges(Box& box) {
  box.edgeCount = 0;
  for (int f = 0; f < box.faceCount; f++) {
    Face& face = box.faces[f];
    for (int k = 0; k < face.count; k++) {
      int current = face.corners[k].index;
      int previous = face.corners[k == 0 ? face.count - 1 : k - 1].index;
      // Each edge is stored once, from the corner walk whose previous index is lower, so a > b;
      // the second pass finds the face walking the same edge the other way.
      if (previous < current && box.edgeCount < maxPolyEdges)
        box.edges[box.edgeCount++] = Edge{current, previous, &face, nullptr};
    }
  }
  for (int f = 0; f < box.faceCount; f++) {
    Face& face = box.faces[f];
    for (int k = 0; k < face.count; k++) {
      int current = face.corners[k].index;
      int previous = face.corners[k == 0 ? face.count - 1 : k - 1].index;
      if (current >= previous) continue;
      for (int e = 0; e < box.edgeCount; e++) {
        if (box.edges[e].a == previous && box.edges[e].b == current) {
          box.edges[e].face2 = &face;
          break;
        }
      }
    }
  }
}

namespace {
Vec3 flattened(Vec3 v) { return makeVec3(v.x, v.y, 0.0f); }
Vec3 quarterOfSum(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return scale(add(add(add(a, b), c), d), 0.25f); }
}  // namespace

void computeVolume(Box& box) {
  float volume = 0.0f;
  Vec3 moment = makeVec3(0, 0, 0);
  Vec3 normalSum = makeVec3(0, 0, 0);
  for (int f = 0; f < box.faceCount; f++) {
    const Face& face = box.faces[f];
    normalSum = add(normalSum, scale(face.normal, face.cutMark));
    if (face.count <= 2) continue;
    Vec3 A = face.corners[0].vertex->position;
    for (int k = 1; k + 1 < face.count; k++) {
      Vec3 B = face.corners[k].vertex->position;
      Vec3 C = face.corners[k + 1].vertex->position;
      Vec3 A1 = flattened(A), B1 = flattened(B), C1 = flattened(C);
      // Three tetrahedra between the triangle and its shadow on z = 0.
      float w1 = dot(sub(A1, B), cross(sub(C1, B), sub(B1, B)));
      volume += w1;
      addTo(moment, scale(quarterOfSum(A1, B1, C1, B), w1));
      float w2 = dot(sub(A1, B), cross(sub(A, B), sub(C1, B)));
      volume += w2;
      addTo(moment, scale(quarterOfSum(A, B, C1, A1), w2));
      float w3 = dot(sub(C1, B), cross(sub(A, B), sub(C, B)));
      volume += w3;
      addTo(moment, scale(quarterOfSum(A, B, C1, C), w3));
    }
  }
  box.volume6 = volume;
  // An empty shape (every face cut away) has no centre; keep it at the origin.
  box.centroid = volume != 0.0f ? makeVec3(moment.x / volume, moment.y / volume, moment.z / volume)
                                : makeVec3(0, 0, 0);
  box.normalSum = normalSum;
}

void recentre(Box& box) {
  for (int i = 0; i < box.vertexCount; i++) subFrom(box.vertices[i].position, box.centroid);
  for (int f = 0; f < box.faceCount; f++) {
    box.faces[f].cutMark = 1.0f;
    computeFacePlane(box.faces[f]);
  }
}

void resetMotion(Box& box) {
  computeVolume(box);
  buildEdges(box);
  float largest = 0.0f;
  for (int i = 0; i < box.vertexCount; i++) {
    float d = lengthSquared(box.vertices[i].position);
    if (d > largest) largest = d;
  }
  box.radius = std::sqrt(largest);
  box.densityFactor = 1.0f;
  box.tag = 0;
  box.mass = box.volume6;
  // With radius 10, r is 4 and inertia is 16 times the mass, and mass here is volume6.
  float r = 0.4f * box.radius;
  box.inertia = box.mass * (r * r);
  box.invMass = 1.0f / box.mass;
  box.invInertia = 1.0f / box.inertia;
  box.velocity = box.angularVelocity = makeVec3(0, 0, 0);
  box.orientation = identity();
  box.isStatic = 0;
  box.disabled = 0;
  box.contactCache = nullptr;
  box.partners = nullptr;
  box.breakThreshold = 100000.0f;
  box.soundId = 0;
  box.soundVolume = 0.0f;
  box.soundSize = 170.0f;
  box.textureOrigin = makeVec3(0, 0, 0);
  box.contactIterations = 3;
  // The negated test also catches a NaN volume.
  if (box.faceCount == 0 || !(box.volume6 > 0.0f)) {
    // Cut away entirely: kept in the table, but massless, never collided,
    // integrated or drawn, and never a source of infinite inverse masses.
    box.mass = box.inertia = box.invMass = box.invInertia = 0.0f;
    box.disabled = 1;
  }
}

bool containsPoint(const Box& box, Vec3 p) {
  for (int f = 0; f < box.faceCount; f++)
    if (!(dot(box.faces[f].normal, p) >= box.faces[f].offset)) return false;
  return true;
}

void makeStatic(Box& box) {
  box.isStatic = 1;
  box.invMass = 0.0f;
  box.mass = 1e36f;
  box.invInertia = 0.0f;
  box.inertia = 1e36f;
}

void setBreakThreshold(Box& box, float n) { box.breakThreshold = n > 10.0f ? n : 10.0f; }

void scaleDensity(Box& box, float f) {
  // Example: f = 2 doubles mass and inertia and halves both inverses.
  box.mass *= f;
  box.invMass *= 1.0f / f;
  box.densityFactor *= f;
  box.inertia *= f;
  box.invInertia *= 1.0f / f;
}

void finishBox(Box& box) {
  Mat3 orientation = box.orientation;
  float breakThreshold = box.breakThreshold;
  uint8_t wasStatic = box.isStatic;
  recentre(box);
  computeVolume(box);
  // recentre shifts by the centroid stored before; the volume is then measured on the current
  // shape and the vertices are shifted by that fresh centroid, so the origin ends at its centre.
  for (int i = 0; i < box.vertexCount; i++) subFrom(box.vertices[i].position, box.centroid);
  box.centroid = makeVec3(0, 0, 0);
  for (int f = 0; f < box.faceCount; f++) computeFacePlane(box.faces[f]);
  resetMotion(box);
  box.orientation = orientation;
  box.breakThreshold = breakThreshold;
  if (wasStatic) makeStatic(box);
}
