#pragma once
// Clipping a convex polyhedron by a plane.
#include "physics/box.h"

// The clipper's test: the point p (in src's local frame) is kept by the plane.
// The shortcuts below must decide exactly as the clipper does, so they use it too.
inline bool keptByPlane(Vec3 p, Vec3 n, float d) { return dot(n, p) > d; }

// Writes into dst the part of src where dot(n, p) > d (p in src's local
// frame), closing the cut with a cap face (cutMark -1, normal along +n).
// Sources over 256 vertices or faces, planes that keep nothing, crossings
// that do not close into a loop, and results that would not fit dst's
// storage all leave dst without faces. Uses src's vertex scratch fields.
void clipPolyhedron(Box& dst, Box& src, Vec3 n, float d);

// True when every vertex of src lies where dot(n, p) > d (the clipper's own
// test): a clip of src by that plane cuts nothing off.
bool keepsEveryVertex(const Box& src, Vec3 n, float d);
// True when some vertex of src lies where dot(n, p) > d: when none does, a
// clip of src by that plane keeps nothing.
bool keepsAnyVertex(const Box& src, Vec3 n, float d);
// True when a clip of src that cuts nothing off writes a copy equal to src in
// every vertex position and fromCut flag, corner and face (scratch fields
// aside): src is within the clipper's limits and already numbered as the
// clipper numbers its copies, as its own results mostly are. Checking once is
// much cheaper than copying for every such plane.
bool isOwnClipCopy(const Box& src);
