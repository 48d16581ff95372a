/*
 * Draws the lit scene as one set of passes per light. lightPasses starts a pass for each
 * lightOfPass direction, rebuilds every box's triangles and shadow quads, uploads both lists, then
 * runs basePass, shadowVolumes and litPass in that order. Pass 0 lays down ambient colour and
 * depth, and later passes test against that depth without writing it. With shadows on, each pass
 * also marks the stencil, and the shadow volumes count into it before the bump-lit light is added.
 * Every light adds the same passColour.
 */
#include "render/shadows.h"

#include "platform/gl_backend.h"
#include "render/box_geometry.h"
#include "render/render_settings.h"
#include "render/render_state.h"
#include "render/scene.h"
#include "sim/simulation.h"


namespace {

void appendShadowTriangle(Vec3 a, Vec3 b, Vec3 c) {
  RenderState& r = renderState;
  // The check comes before any write, so a triangle is either stored whole or dropped and counted.
  if (r.shadowVertexCount + 3 > maxShadowVertices) {
    ++r.droppedTriangles;
    return;
  }
  r.shadowVertices[r.shadowVertexCount++] = a;
  r.shadowVertices[r.shadowVertexCount++] = b;
  r.shadowVertices[r.shadowVertexCount++] = c;
}

// Ambient colour and depth in the first pass; later passes only mark the
// stencil with 8 wherever geometry lies (or, without shadows, skip it).
void basePass(int pass, int vertexCount) {
  // Without shadows, only pass 0 draws here: the depth is already laid, and later passes need no
  // stencil marks.
  if (!shadowsOn && pass > 0) return;
  GpuDrawState s;
  s.shade = GpuShade::Flat;
  s.stencil = shadowsOn ? GpuStencil::Mark : GpuStencil::Off;
  s.textureFactor = pass == 0 ? ambientColour : 0;
  // Later passes blend Add with a factor of 0, so they leave the colour unchanged and only set the
  // stencil.
  s.depthWrite = pass == 0;
  s.blend = pass == 0 ? GpuBlend::Off : GpuBlend::Add;
  gpuDrawScene(s, 0, vertexCount);
}

// Depth-pass counting: +1 through faces seen from behind, −1 through faces seen from the front.
void shadowVolumes() {
  if (!shadowsOn) return;
  GpuDrawState s;
  // Colour and depth writes are off, so the two volume draws change only the stencil.
  s.depthWrite = false;
  s.colourWrite = false;
  s.stencil = GpuStencil::CountUp;
  s.cull = GpuCull::Clockwise;
  gpuDrawShadows(s, renderState.shadowVertexCount);
  s.stencil = GpuStencil::CountDown;
  s.cull = GpuCull::CounterClockwise;
  gpuDrawShadows(s, renderState.shadowVertexCount);
}

void litPass(int lights) {
  GpuDrawState s;
  s.shade = GpuShade::Bump;
  s.blend = GpuBlend::Add;
  s.depthWrite = false;
  s.stencil = shadowsOn ? GpuStencil::LitTest : GpuStencil::Off;
  s.textureFactor = passColour(lights);
  for (int m = 0; m < materialSlots; ++m) {
    if (renderState.materialCount[m] == 0) continue;
    s.texture = materialNormalMap(m);
    gpuDrawScene(s, 3 * renderState.materialFirst[m], 3 * renderState.materialCount[m]);
  }
}

}  // namespace

Vec3 lightOfPass(int i, int n) {
  Vec3 light = makeVec3(0.3f, 1.0f, 0.5f);
  // The rotation vector along y is 5.2·i/n; for example, with n = 4, pass 2 uses 2.6, and pass 0's
  // vector is zero.
  rotateByVector(light, makeVec3(0, 5.2f * static_cast<float>(i) / static_cast<float>(n), 0));
  return normalized(light);
}

uint32_t passColour(int lightCount) {
  // Fewer lights make each pass brighter: 12 lights give k = 1 (0x080706); 4 lights give k = 4; 2
  // lights give k = 6; 1 light gives k = 9 (0x483F36).
  uint32_t k = static_cast<uint32_t>((288 / (lightCount + 1) + 8) / 16);
  return (8 * k) << 16 | (7 * k) << 8 | 6 * k;
}

void appendShadowQuads(const Box& box) {
  // lightDirection points towards the light, so the negative scale pushes the far ends away from
  // it by shadowLength.
  const Vec3 ext = scale(renderState.lightDirection, -world.shadowLength);
  for (int e = 0; e < box.edgeCount; ++e) {
    const Edge& edge = box.edges[e];
    if (!edge.face1 || !edge.face2) continue;  // an open edge has no silhouette
    bool away1 = edge.face1->awayFromLight != 0, away2 = edge.face2->awayFromLight != 0;
    // An edge is on the silhouette only when exactly one of its faces is turned away from the
    // light.
    if (away1 == away2) continue;
    // Expects worldScratch to hold this box's world positions, and each face's awayFromLight to be
    // set for the current light.
    Vec3 a = renderState.worldScratch[edge.a], b = renderState.worldScratch[edge.b];
    Vec3 aFar = add(a, ext), bFar = add(b, ext);
    // The vertex order flips with the lit face, so the quad's front side is chosen consistently
    // for the front and back counting in shadowVolumes.
    if (!away1) {
      appendShadowTriangle(b, a, aFar);
      appendShadowTriangle(b, aFar, bFar);
    } else {
      appendShadowTriangle(a, b, bFar);
      appendShadowTriangle(a, bFar, aFar);
    }
  }
}

void lightPasses(Box* boxes, int count) {
  const int n = lightCount;
  for (int pass = 0; pass < n; ++pass) {
    beginPass(lightOfPass(pass, n));
    for (int b = 0; b < count; ++b) buildBoxGeometry(boxes[b]);
    gpuUploadShadows(renderState.shadowVertices, renderState.shadowVertexCount);
    // Sorting comes before the scene upload, which sends triangles in sortedTriangles order;
    // litPass then draws per-material ranges starting at materialFirst.
    sortPassTriangles();
    gpuUploadScene(renderState.passVertices, renderState.sortedTriangles, renderState.passTriangleCount);
    const int vertexCount = 3 * renderState.passTriangleCount;
    basePass(pass, vertexCount);
    shadowVolumes();
    litPass(n);
  }
}
