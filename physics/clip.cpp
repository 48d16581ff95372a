#include "physics/clip.h"

namespace {

constexpr int maxClipSourceSize = 256;  // keeps the 16-bit halves of an edge key unambiguous
constexpr int maxEdgeMapEntries = 1024;

// A crossing point of the plane with one edge, shared by the two faces of the edge.
struct EdgeMapEntry {
  int32_t key;     // lower vertex index · 65536 + higher, in the order the first face walked it
  int32_t vertex;  // index of the crossing vertex in dst; -1 once on the cap
  int32_t link;    // entry that follows on the cap, -1 = none
};

struct ClipOutput {
  Box& dst;
  bool overflow = false;

  int addVertex(Vertex v) {
    if (dst.vertexCount == maxPolyVertices) {
      overflow = true;
      return 0;
    }
    dst.vertices[dst.vertexCount] = v;
    return dst.vertexCount++;
  }
  void addCorner(int index) {
    if (dst.cornerCount == maxPolyCorners) {
      overflow = true;
      return;
    }
    dst.corners[dst.cornerCount++] = FaceCorner{&dst.vertices[index], index};
  }
};

void makeEmpty(Box& box) { box.vertexCount = box.cornerCount = box.faceCount = box.edgeCount = 0; }

int findEntry(const EdgeMapEntry* map, int count, int32_t key) {
  for (int i = 0; i < count; i++)
    if (map[i].key == key) return i;
  return -1;
}

// Walks the crossing loops into one cap face; false when a walk does not close.
bool buildCap(ClipOutput& out, EdgeMapEntry* map, int mapCount, Vec3 n) {
  Box& dst = out.dst;
  if (dst.faceCount == maxPolyFaces) return false;
  Face& cap = dst.faces[dst.faceCount];
  cap = Face{};
  cap.corners = &dst.corners[dst.cornerCount];
  int first = dst.cornerCount;
  for (int start = 0; start < mapCount; start++) {
    if (map[start].vertex == -1) continue;
    int entry = start;
    for (;;) {
      out.addCorner(map[entry].vertex);
      map[entry].vertex = -1;
      entry = map[entry].link;
      if (entry == start) break;
      // No link, or a link into a loop already walked: the crossings do not close.
      if (entry == -1 || map[entry].vertex == -1) return false;
    }
  }
  if (out.overflow) return false;
  cap.count = dst.cornerCount - first;
  computeFacePlane(cap);
  cap.cutMark = -1.0f;
  (void)n;  // the cap's winding makes its normal point along +n, into the kept part
  dst.faceCount += 1;
  return true;
}

}  // namespace

void clipPolyhedron(Box& dst, Box& src, Vec3 n, float d) {
  makeEmpty(dst);
  if (!dst.storage || src.vertexCount > maxClipSourceSize || src.faceCount > maxClipSourceSize) return;

  bool anyKept = false;
  for (int i = 0; i < src.vertexCount; i++) {
    Vertex& v = src.vertices[i];
    v.side = keptByPlane(v.position, n, d) ? 1 : 0;
    v.newIndex = -1;
    anyKept = anyKept || v.side;
  }
  if (!anyKept) return;

  EdgeMapEntry map[maxEdgeMapEntries];
  int mapCount = 0;
  ClipOutput out{dst};
  for (int f = 0; f < src.faceCount; f++) {
    const Face& face = src.faces[f];
    if (dst.faceCount == maxPolyFaces) {
      makeEmpty(dst);
      return;
    }
    Face& result = dst.faces[dst.faceCount];
    int firstCorner = dst.cornerCount;
    int enter = -1, exit = -1;
    Vertex* previous = face.corners[face.count - 1].vertex;
    int previousIndex = face.corners[face.count - 1].index;
    for (int k = 0; k < face.count; k++) {
      Vertex* current = face.corners[k].vertex;
      int currentIndex = face.corners[k].index;
      if (previous->side != current->side) {
        int entry = findEntry(map, mapCount, currentIndex * 65536 + previousIndex);
        if (entry == -1) {
          if (mapCount == maxEdgeMapEntries) {
            makeEmpty(dst);
            return;
          }
          float pn = dot(previous->position, n);
          float t = (pn - d) / (pn - dot(current->position, n));
          Vec3 p = add(previous->position, scale(sub(current->position, previous->position), t));
          entry = mapCount++;
          map[entry] = EdgeMapEntry{previousIndex * 65536 + currentIndex, out.addVertex(Vertex{p, 0, 1, -1}), -1};
        }
        if (current->side) enter = entry;
        else exit = entry;
        out.addCorner(map[entry].vertex);
      }
      if (current->side) {
        if (current->newIndex == -1)
          current->newIndex = int16_t(out.addVertex(Vertex{current->position, current->side, current->fromCut, -1}));
        out.addCorner(current->newIndex);
      }
      previous = current;
      previousIndex = currentIndex;
    }
    if (out.overflow) {
      makeEmpty(dst);
      return;
    }
    int count = dst.cornerCount - firstCorner;
    if (count < 3) continue;  // dropped; its corners stay unreferenced
    result = Face{};
    result.corners = &dst.corners[firstCorner];
    result.normal = face.normal;
    result.offset = face.offset;
    result.cutMark = face.cutMark;
    result.count = count;
    if (enter != -1) {
      map[enter].link = exit;
      computeFacePlane(result);
    }
    dst.faceCount += 1;
  }
  if (mapCount == 0) return;
  if (!buildCap(out, map, mapCount, n)) makeEmpty(dst);
}

bool keepsEveryVertex(const Box& src, Vec3 n, float d) {
  for (int i = 0; i < src.vertexCount; i++)
    if (!keptByPlane(src.vertices[i].position, n, d)) return false;
  return true;
}

bool keepsAnyVertex(const Box& src, Vec3 n, float d) {
  for (int i = 0; i < src.vertexCount; i++)
    if (keptByPlane(src.vertices[i].position, n, d)) return true;
  return false;
}

bool isOwnClipCopy(const Box& src) {
  if (src.vertexCount == 0 || src.vertexCount > maxClipSourceSize || src.faceCount > maxClipSourceSize) return false;
  // With every vertex kept, the clipper copies the faces in order, each with
  // at least 3 corners, and numbers the vertices by first appearance in that
  // walk; corners between faces would be left out.
  int corner = 0, next = 0;
  for (int f = 0; f < src.faceCount; f++) {
    const Face& face = src.faces[f];
    if (face.count < 3 || face.corners != src.corners + corner) return false;
    for (int k = 0; k < face.count; k++) {
      int index = face.corners[k].index;
      if (index < 0 || index > next || face.corners[k].vertex != src.vertices + index) return false;
      if (index == next) next += 1;
    }
    corner += face.count;
  }
  return corner == src.cornerCount && next == src.vertexCount;
}
