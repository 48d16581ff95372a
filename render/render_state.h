#pragma once
// Render fields of the World: scene brightness, lights and render buffers.

struct RenderState {};
