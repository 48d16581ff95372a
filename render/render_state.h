#pragma once
// What the renderer works with: the light of the pass being
// built, and the per-pass lists the front end fills for the device. It reads
// the simulation and is never read by it.
#include <cstdint>

#include "math/vec3.h"
#include "platform/scene_vertex.h"

constexpr int maxPassVertices = 98304;   // three per triangle
constexpr int maxPassTriangles = 32768;  // triangle numbers are 16-bit
constexpr int materialSlots = 128;
constexpr int maxShadowVertices = 98304;
constexpr int maxScratchVertices = 512;  // one box's vertices in world space
constexpr int maxTextVertices = 18 * 2048;  // 2048 characters a frame

// One triangle of a pass: its place among its material's triangles and the material.
struct PassTriangle {
  uint16_t order;     // 0 for a material's first triangle of the pass, 1 for its second, ...
  uint16_t material;  // 0 .. materialSlots − 1
};

struct RenderState {
  Vec3 lightDirection = {0, 1, 0};      // unit vector towards this pass's light

  SceneVertex passVertices[maxPassVertices];  // the pass's triangles in creation order
  int passVertexCount = 0;
  PassTriangle passTriangles[maxPassTriangles];
  int passTriangleCount = 0;
  uint16_t materialCount[materialSlots] = {};  // triangles of each material this pass
  uint16_t materialFirst[materialSlots] = {};  // prefix sums of materialCount
  uint16_t sortedTriangles[maxPassTriangles];  // triangle numbers in material order
  Vec3 worldScratch[maxScratchVertices];       // the box being built, world positions
  Vec3 shadowVertices[maxShadowVertices];      // shadow-volume triangles of the pass
  int shadowVertexCount = 0;
  int droppedTriangles = 0;  // scene and shadow triangles of this pass that did not fit

  SceneVertex textVertices[maxTextVertices];  // this frame's glyph quads
  int textVertexCount = 0;
  int droppedCharacters = 0;  // characters this frame that did not fit
  int pictureTextsFrom = -1;  // where drawScene's own texts (notes, caption) begin; -1 after beginText
};

extern RenderState renderState;
