#pragma once
// Shadows and lights: a ring of directional lights from above, each drawn as
// its own additive pass, each casting stencil-counted shadow volumes.
#include <cstdint>

#include "physics/box.h"

// Colour of the unlit scene, 0x00RRGGBB.
constexpr uint32_t ambientColour = 0x203040;

// Light of pass i of n (unit vector towards the light): all at one elevation,
// spread over 5.2 radians of azimuth.
Vec3 lightOfPass(int i, int n);
// What one light adds where it falls straight on a face, 0x00RRGGBB.
uint32_t passColour(int lightCount);

// Appends the box's shadow-volume quads for the current light: one quad,
// extruded away from the light, on every edge between a face turned to the
// light and one turned away. Needs the faces' awayFromLight of this light.
void appendShadowQuads(const Box& box);

// The light passes of a frame over `count` boxes of `boxes` (lightCount of
// them, shadows as shadowsOn says): ambient base, shadow volumes, lit pass.
void lightPasses(Box* boxes, int count);
