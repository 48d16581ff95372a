/*
 * Turns boxes into one light pass's triangle lists in the shared renderState. beginPass must come
 * first: it clears the counters. buildBoxGeometry then runs once per box, moving the vertices into
 * world space and fanning each face into triangles. Each triangle records its order within its
 * material. sortPassTriangles comes last and uses those orders to place the triangle indices
 * grouped by material.
 */
#include "render/box_geometry.h"

#include <cstring>

#include "math/mat3.h"
#include "render/render_state.h"
#include "render/shadows.h"
#include "sim/simulation.h"

namespace {

// Truncates and then clamps: 255.9 gives 255, and -3.2 gives -3 and then 0.
int colourByte(float value) {
  int b = static_cast<int>(value);
  return b < 0 ? 0 : (b > 255 ? 255 : b);
}

int clampMaterial(int material) {
  return material < 0 ? 0 : (material >= materialSlots ? materialSlots - 1 : material);
}

void appendTriangle(const Box& box, const Face& face, int k, int material, uint32_t colour,
                    Vec3 s, Vec3 t) {
  RenderState& r = renderState;
  // A triangle that is dropped leaves materialCount unchanged, so the sorted slots stay dense.
  if (r.passTriangleCount >= maxPassTriangles || r.passVertexCount + 3 > maxPassVertices) {
    ++r.droppedTriangles;
    return;
  }
  // The order is this triangle's rank within its material; sortPassTriangles adds it to
  // materialFirst.
  r.passTriangles[r.passTriangleCount++] = {r.materialCount[material], static_cast<uint16_t>(material)};
  ++r.materialCount[material];
  // A fan from corner 0: a face with four corners gives (0,1,2) and (0,2,3).
  const int corners[3] = {0, k - 1, k};
  for (int corner : corners) {
    int index = face.corners[corner].index;
    Vec3 textured = add(box.vertices[index].position, box.textureOrigin);
    r.passVertices[r.passVertexCount++] = {r.worldScratch[index], colour, dot(s, textured), dot(t, textured)};
  }
}

}  // namespace

void beginPass(Vec3 lightDirection) {
  renderState.lightDirection = lightDirection;
  std::memset(renderState.materialCount, 0, sizeof renderState.materialCount);
  renderState.passVertexCount = 0;
  renderState.passTriangleCount = 0;
  renderState.shadowVertexCount = 0;
  renderState.droppedTriangles = 0;
}

uint32_t faceLightColour(Vec3 light, Vec3 normal, Vec3* tangent1, Vec3* tangent2) {
  Vec3 n = normalized(normal);
  bool mostlyVertical = n.y * n.y >= n.x * n.x && n.y * n.y >= n.z * n.z;
  // The reference axis is the one least parallel to the normal, so the cross product never nears
  // zero.
  Vec3 reference = mostlyVertical ? makeVec3(1, 0, 0) : makeVec3(0, 1, 0);
  Vec3 t1 = normalized(cross(reference, n));
  Vec3 t2 = cross(t1, n);
  if (tangent1) *tangent1 = t1;
  if (tangent2) *tangent2 = t2;
  // A dot of 1 gives 1, 0 gives 128 and -1 gives 255.
  int red = colourByte(128.0f - 127.0f * dot(light, n));
  int green = colourByte(128.0f - 127.0f * dot(light, t2));
  int blue = colourByte(128.0f - 127.0f * dot(light, t1));
  return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

void buildBoxGeometry(Box& box) {
  if (box.disabled) return;
  if (box.vertexCount > maxScratchVertices) return;  // no box is built that large
  for (int k = 0; k < box.vertexCount; ++k)
    renderState.worldScratch[k] = add(mulTransposedVec(box.orientation, box.vertices[k].position), box.position);
  // The light is carried into box coordinates, where the face normals live.
  const Vec3 light = mulVec(box.orientation, renderState.lightDirection);
  const int material = clampMaterial(box.material);
  for (int f = 0; f < box.faceCount; ++f) {
    Face& face = box.faces[f];
    face.awayFromLight = dot(light, face.normal) > 0 ? 1 : 0;
    Vec3 t1, t2;
    uint32_t colour = faceLightColour(light, face.normal, &t1, &t2);
    Vec3 s = scale(t1, box.textureScale), t = scale(t2, box.textureScale);
    for (int k = 2; k < face.count; ++k) appendTriangle(box, face, k, material, colour, s, t);
  }
  appendShadowQuads(box);
}

void sortPassTriangles() {
  RenderState& r = renderState;
  int first = 0;
  for (int m = 0; m < materialSlots; ++m) {
    // Prefix sums: counts [2,0,3] give firsts [0,2,2], so order 1 of material 2 lands in slot 3.
    r.materialFirst[m] = static_cast<uint16_t>(first);
    first += r.materialCount[m];
  }
  for (int t = 0; t < r.passTriangleCount; ++t) {
    const PassTriangle& p = r.passTriangles[t];
    r.sortedTriangles[r.materialFirst[p.material] + p.order] = static_cast<uint16_t>(t);
  }
}
