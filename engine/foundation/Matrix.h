#pragma once

// The engine's float matrices. Plain values, zero when default-constructed.
//
// Points are row vectors: p' = p.x * row0 + p.y * row1 + p.z * row2 (+ row3 for
// a Matrix43). Products therefore read left to right: a child's world matrix
// is its local matrix times its parent's world matrix.

#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

/// Three rows of three floats (36 bytes).
struct Matrix33 {
  Vec3 rows[3];

  Vec3& operator[](int i) { return rows[i]; }
  const Vec3& operator[](int i) const { return rows[i]; }
  constexpr bool operator==(const Matrix33& o) const = default;

  /// this = this * m. `m` may be this matrix.
  void MultiplyInPlace(const Matrix33& m);
  /// this = this * transpose(m): row r becomes (r.m0, r.m1, r.m2) for m's rows.
  /// `m` may be this matrix.
  void MultiplyTransposed(const Matrix33& m);
  /// v * this.
  Vec3 Transform(const Vec3& v) const { return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z; }
};

/// Four rows of three floats (48 bytes): rows 0 to 2 are the axes (right, up,
/// forward), row 3 the translation.
struct Matrix43 {
  Vec3 rows[4];

  Vec3& operator[](int i) { return rows[i]; }
  const Vec3& operator[](int i) const { return rows[i]; }
  constexpr bool operator==(const Matrix43& o) const = default;

  Vec3& Translation() { return rows[3]; }
  const Vec3& Translation() const { return rows[3]; }
  Matrix33 GetAxes() const { return {{rows[0], rows[1], rows[2]}}; }
  void SetAxes(const Matrix33& axes) {
    rows[0] = axes.rows[0];
    rows[1] = axes.rows[1];
    rows[2] = axes.rows[2];
  }

  /// p * this, translation included.
  Vec3 TransformPoint(const Vec3& p) const { return rows[0] * p.x + rows[1] * p.y + rows[2] * p.z + rows[3]; }
  /// v * this, axes only.
  Vec3 TransformVector(const Vec3& v) const { return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z; }

  /// Places `eye` looking at `target`: row 2 (forward) = normalise(target -
  /// eye), row 0 (right) = normalise(up x forward), row 1 = normalise(forward x
  /// right), translation = eye. A degenerate input still gives an orthonormal
  /// basis: when target equals eye the forward axis is +z, and when `up` is
  /// zero or parallel to forward the world axis least aligned with forward
  /// stands in for it.
  void LookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
};

/// A 4x4 float matrix in rows, 64 bytes in the order the render back ends
/// upload (m[0][0], m[0][1], ... m[3][3]). Row vectors as everywhere: a point
/// is (x, y, z, 1) times the matrix.
struct Mat44 {
  float m[4][4] = {};

  constexpr bool operator==(const Mat44& o) const = default;

  /// The 4x3 matrix widened with the column (0, 0, 0, 1): its axes get 0 as
  /// fourth element, its translation 1.
  static Mat44 FromMatrix43(const Matrix43& source);

  /// out = a * b: out[r][c] is the sum over k of a[r][k] * b[k][c]. In row
  /// vector order `a` applies first (world * view * projection). `out` may be
  /// `a` or `b`.
  static void Multiply(Mat44& out, const Mat44& a, const Mat44& b);

  /// The perspective projection from a camera's six terms: m0 = a0 (x scale),
  /// m5 = a1 (y scale), m10 = a2 and m14 = a3 (depth scale and offset), m8 =
  /// a4 and m9 = a5 (the x and y offsets of an off-centre volume), m11 = -1,
  /// everything else 0 (m0 to m15 in memory order).
  static Mat44 Perspective(float a0, float a1, float a2, float a3, float a4, float a5);
  /// The orthographic projection of a volume centred on the view axis: m0 =
  /// a0, m5 = a1, m10 = a2, m14 = a3, m15 = 1, everything else 0.
  static Mat44 Ortho(float a0, float a1, float a2, float a3);

  /// Undoes a rotation with per-axis scale and a translation without a
  /// general inverse: for each axis k, ((p - t) . rk) / |rk|^2, where rk is
  /// row k's first three elements and t row 3's. An axis whose squared
  /// length is below 0.0001 gives 0.
  Vec3 InverseTransformPoint(const Vec3& p) const;
  /// The same for a direction: no translation is taken off.
  Vec3 InverseTransformVector(const Vec3& v) const;
};

}  // namespace vost
