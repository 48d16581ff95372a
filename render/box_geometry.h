#pragma once
// The front end of one light pass: every box's faces as triangles whose
// vertex colour carries the pass's light in the face's tangent frame, and
// the counting sort that groups the triangles by material.
#include <cstdint>

#include "physics/box.h"

// Starts a pass lit from `lightDirection` (unit, towards the light): empties
// the pass lists and the material counts.
void beginPass(Vec3 lightDirection);

// Appends the box's triangles and its shadow-volume quads for the current
// light; marks each face's awayFromLight. Disabled boxes add nothing.
// Triangles that do not fit the pass lists are dropped and counted.
void buildBoxGeometry(Box& box);

// The light `light` (box coordinates) encoded for the face with inward normal
// `normal`: 0x00RRGGBB with red for the normal, green and blue for its two
// tangents, 128 meaning at right angles.
uint32_t faceLightColour(Vec3 light, Vec3 normal, Vec3* tangent1, Vec3* tangent2);

// Counting sort: materialFirst from materialCount, then sortedTriangles
// (ascending material, creation order within a material).
void sortPassTriangles();
