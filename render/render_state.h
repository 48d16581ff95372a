#pragma once
// Render fields of the World: scene brightness, lights and render buffers.
#include <cstdint>

struct RenderState {
  uint32_t sceneBrightness = 0xFFFFFF;  // 0x00RRGGBB the picture is multiplied by
};
