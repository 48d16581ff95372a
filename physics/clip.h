#pragma once
// Clipping a convex polyhedron by a plane.
#include "physics/box.h"

// Writes into dst the part of src where dot(n, p) > d (p in src's local
// frame), closing the cut with a cap face (cutMark -1, normal along +n).
// Sources over 256 vertices or faces, planes that keep nothing, crossings
// that do not close into a loop, and results that would not fit dst's
// storage all leave dst without faces. Uses src's vertex scratch fields.
void clipPolyhedron(Box& dst, Box& src, Vec3 n, float d);
