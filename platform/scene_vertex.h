#pragma once
// The vertex every box face and every text glyph is drawn with.
#include <cstdint>

#include "math/vec3.h"

struct SceneVertex {
  Vec3 position;    // world units
  uint32_t colour;  // 0xAARRGGBB; boxes: the light in the face's tangent frame, alpha 0
  float u, v;       // texture coordinates, 1 = one texture width
};
static_assert(sizeof(SceneVertex) == 24, "the vertex buffer layout is 24 bytes a vertex");
