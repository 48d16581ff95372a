#pragma once
// Three-component vectors of 32-bit floats and their operations.
//
// Rotation sense: rotateAboutAxis adds cross(v, k)·sin θ, so a positive angle
// turns v the opposite way to the usual right-hand rule about k. Every
// orientation and angular-velocity formula of the physics relies on this.
#include <cmath>

struct Vec3 {
    float x; // world or box-local units, as the user says
    float y; // points up in world space
    float z;
};

// Returns the vector (x, y, z).
inline Vec3 makeVec3(float x, float y, float z) { return Vec3{x, y, z}; }
// Returns a + b.
inline Vec3 add(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
// Returns a − b.
inline Vec3 sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
// Returns v·s.
inline Vec3 scale(Vec3 v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }
// Returns −v.
inline Vec3 negate(Vec3 v) { return Vec3{-v.x, -v.y, -v.z}; }
// a += b in place.
inline void addTo(Vec3& a, Vec3 b) { a.x += b.x; a.y += b.y; a.z += b.z; }
// a −= b in place.
inline void subFrom(Vec3& a, Vec3 b) { a.x -= b.x; a.y -= b.y; a.z -= b.z; }
// Returns the dot product.
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Returns dot(v, v).
inline float lengthSquared(Vec3 v) { return dot(v, v); }
// Returns the cross product a × b.
inline Vec3 cross(Vec3 a, Vec3 b) {
    return Vec3{a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - a.y * b.x};
}

// Scales v to unit length in place; returns 1/length (0 for the zero vector, which stays zero).
inline float normalize(Vec3& v) {
    float length = std::sqrt(lengthSquared(v));
    if (length == 0.0f) return 0.0f;
    float inverse = 1.0f / length;
    v = scale(v, inverse);
    return inverse;
}

// Returns a unit-length copy of v (the zero vector stays zero).
inline Vec3 normalized(Vec3 v) {
    normalize(v);
    return v;
}

// Turns v about the unit axis k by the angle whose cosine is c and sine is s,
// in the sense fixed above; writes the result back into v and returns it.
inline Vec3 rotateAboutAxis(Vec3& v, Vec3 k, float c, float s) {
    Vec3 result = add(add(scale(v, c), scale(k, dot(k, v) * (1.0f - c))), scale(cross(v, k), s));
    v = result;
    return v;
}

// Turns v by the rotation vector w (axis w, angle |w|); a zero w leaves v
// unchanged. Writes the result back into v and returns it.
inline Vec3 rotateByVector(Vec3& v, Vec3 w) {
    float angle = std::sqrt(lengthSquared(w));
    if (angle == 0.0f) return v;
    return rotateAboutAxis(v, normalized(w), std::cos(angle), std::sin(angle));
}
