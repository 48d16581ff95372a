#pragma once
// A Vec3 in the first three lanes of a 16-byte vector, for the solver's inner
// loops. Every operation here is the scalar operation of vec3.h and mat3.h
// done lane by lane, in the same order and with the same operands, so the
// results are the same bits; only fewer instructions run. Sums across lanes
// keep vec3.h's order, (x + y) + z. The fourth lane carries no meaning and is
// never read into the first three.
#include "math/mat3.h"
#include "math/vec3.h"

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes lanes(Vec3 v) { return Lanes{v.x, v.y, v.z, 0.0f}; }
inline Vec3 toVec3(Lanes v) { return Vec3{v[0], v[1], v[2]}; }
inline Lanes splat(float s) { return Lanes{s, s, s, s}; }
inline Lanes zeroLanes() { return Lanes{0.0f, 0.0f, 0.0f, 0.0f}; }

// std::fmax(x, 0.0f) as the C library answers it (x when greater, else +0,
// also for −0 and NaN), in one instruction instead of a call.
inline float atLeastZero(float x) { return x > 0.0f ? x : 0.0f; }

// dot(a, b) of vec3.h.
inline float dotLanes(Lanes a, Lanes b) {
  Lanes m = a * b;
  return m[0] + m[1] + m[2];
}

// cross(a, b) of vec3.h: (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x).
inline Lanes crossLanes(Lanes a, Lanes b) {
  Lanes aYzx = __builtin_shufflevector(a, a, 1, 2, 0, 3);
  Lanes aZxy = __builtin_shufflevector(a, a, 2, 0, 1, 3);
  Lanes bYzx = __builtin_shufflevector(b, b, 1, 2, 0, 3);
  Lanes bZxy = __builtin_shufflevector(b, b, 2, 0, 1, 3);
  return aYzx * bZxy - aZxy * bYzx;
}

// A 3×3 matrix by its columns, for mulVec.
struct LaneColumns {
  Lanes c0, c1, c2;
};

inline LaneColumns laneColumns(const Mat3& M) {
  return LaneColumns{Lanes{M.m[0][0], M.m[1][0], M.m[2][0], 0.0f}, Lanes{M.m[0][1], M.m[1][1], M.m[2][1], 0.0f},
                     Lanes{M.m[0][2], M.m[1][2], M.m[2][2], 0.0f}};
}

// mulVec(M, v) of mat3.h: lane i is (M[i][0]·v.x + M[i][1]·v.y) + M[i][2]·v.z.
inline Lanes mulLanes(const LaneColumns& M, Lanes v) {
  return M.c0 * splat(v[0]) + M.c1 * splat(v[1]) + M.c2 * splat(v[2]);
}
