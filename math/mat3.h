#pragma once
// 3×3 matrices of 32-bit floats stored by rows. For an orientation, row i is
// the body's local axis i in world coordinates: local = M·(p − x), world =
// Mᵀ·local + x.
#include "math/vec3.h"

struct Mat3 {
    float m[3][3]; // m[row][column]
};

// Returns the identity matrix.
inline Mat3 identity() {
    return Mat3{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// Returns row i as a vector.
inline Vec3 row(const Mat3& M, int i) { return Vec3{M.m[i][0], M.m[i][1], M.m[i][2]}; }

// Replaces row i.
inline void setRow(Mat3& M, int i, Vec3 v) {
    M.m[i][0] = v.x;
    M.m[i][1] = v.y;
    M.m[i][2] = v.z;
}

// Returns Mᵀ.
inline Mat3 transpose(const Mat3& M) {
    Mat3 T;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) T.m[i][j] = M.m[j][i];
    return T;
}

// Returns M·v (component i = dot(row i, v)).
inline Vec3 mulVec(const Mat3& M, Vec3 v) {
    return Vec3{dot(row(M, 0), v), dot(row(M, 1), v), dot(row(M, 2), v)};
}

// Returns Mᵀ·v (= Σ v_i · row i).
inline Vec3 mulTransposedVec(const Mat3& M, Vec3 v) {
    return add(add(scale(row(M, 0), v.x), scale(row(M, 1), v.y)), scale(row(M, 2), v.z));
}

// Returns Qᵀ·P.
inline Mat3 mulTransposedLeft(const Mat3& P, const Mat3& Q) {
    Mat3 R;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            R.m[i][j] = Q.m[0][i] * P.m[0][j] + Q.m[1][i] * P.m[1][j] + Q.m[2][i] * P.m[2][j];
    return R;
}

// Returns the element-wise sum P + Q.
inline Mat3 addMat(const Mat3& P, const Mat3& Q) {
    Mat3 R;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) R.m[i][j] = P.m[i][j] + Q.m[i][j];
    return R;
}

// Returns the cofactor matrix of M divided by its determinant: the inverse for
// the symmetric matrices the solver uses. No singularity test.
inline Mat3 inverseSymmetric(const Mat3& M) {
    const float(*a)[3] = M.m;
    Mat3 C;
    C.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    C.m[0][1] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    C.m[0][2] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    C.m[1][0] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    C.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    C.m[1][2] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    C.m[2][0] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    C.m[2][1] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    C.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    float det = a[0][0] * C.m[0][0] + a[0][1] * C.m[0][1] + a[0][2] * C.m[0][2];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) C.m[i][j] /= det;
    return C;
}

// Turns every row by the rotation vector w (rotateByVector), in place. The
// axis, cosine and sine are the same for the three rows, so they are worked
// out once.
inline void rotateRowsByVector(Mat3& M, Vec3 w) {
    float angle = std::sqrt(lengthSquared(w));
    if (angle == 0.0f) return;
    Vec3 k = normalized(w);
    float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; i++) {
        Vec3 r = row(M, i);
        rotateAboutAxis(r, k, c, s);
        setRow(M, i, r);
    }
}

// Re-orthogonalises in place: r0, r1 normalised; r2 = r0 × r1; r1 = r2 × r0
// (r2 and the new r1 are not normalised again).
inline void orthonormalize(Mat3& M) {
    Vec3 r0 = normalized(row(M, 0));
    Vec3 r1 = normalized(row(M, 1));
    Vec3 r2 = cross(r0, r1);
    r1 = cross(r2, r0);
    setRow(M, 0, r0);
    setRow(M, 1, r1);
    setRow(M, 2, r2);
}

// Mixes rows p and q column by column by the angle a, in place:
// row q = c·row q + s·row p; row p = c·row p − s·row q (old values on the right).
inline void rotateRowPair(Mat3& M, int p, int q, float a) {
    float c = std::cos(a), s = std::sin(a);
    for (int j = 0; j < 3; j++) {
        float oldP = M.m[p][j], oldQ = M.m[q][j];
        M.m[q][j] = c * oldQ + s * oldP;
        M.m[p][j] = c * oldP - s * oldQ;
    }
}

// Mixes columns p and q row by row by the angle a, in place (same rule as rows).
inline void rotateColumnPair(Mat3& M, int p, int q, float a) {
    float c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 3; i++) {
        float oldP = M.m[i][p], oldQ = M.m[i][q];
        M.m[i][q] = c * oldQ + s * oldP;
        M.m[i][p] = c * oldP - s * oldQ;
    }
}

// row 2 = c·row 2 + s·row 0; row 0 = c·row 0 − s·row 2.
inline void rotateRows02(Mat3& M, float a) { rotateRowPair(M, 0, 2, a); }
// row 2 = c·row 2 − s·row 1; row 1 = s·row 2 + c·row 1.
inline void rotateRows12(Mat3& M, float a) { rotateRowPair(M, 2, 1, a); }
// row 1 = c·row 1 − s·row 0; row 0 = s·row 1 + c·row 0.
inline void rotateRows01(Mat3& M, float a) { rotateRowPair(M, 1, 0, a); }
// column 2 = c·column 2 + s·column 0; column 0 = c·column 0 − s·column 2.
inline void rotateColumns02(Mat3& M, float a) { rotateColumnPair(M, 0, 2, a); }
// column 2 = c·column 2 − s·column 1; column 1 = s·column 2 + c·column 1.
inline void rotateColumns12(Mat3& M, float a) { rotateColumnPair(M, 2, 1, a); }
// column 1 = c·column 1 − s·column 0; column 0 = s·column 1 + c·column 0.
inline void rotateColumns01(Mat3& M, float a) { rotateColumnPair(M, 1, 0, a); }
