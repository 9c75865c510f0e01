#pragma once

// Quat: a rotation as a quaternion (x, y, z, w), w the real part. A plain
// value, the identity when default-constructed. Its matrix follows the row
// vector convention of Matrix.h: the rows are the rotated X, Y and Z axes.

#include "foundation/Matrix.h"
#include "foundation/Vector.h"

#include <cmath>

namespace vost {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr bool operator==(const Quat& o) const = default;

  float LengthSquared() const { return x * x + y * y + z * z + w * w; }

  /// The rotation whose axes are the rows of `axes` (orthonormal), with a
  /// non-negative w where the trace allows.
  static Quat FromMatrix(const Matrix33& axes);

  /// The rotation's axes as matrix rows.
  Matrix33 ToAxes() const {
    return {{{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y},
             {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x},
             {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y}}};
  }
};

inline Quat Quat::FromMatrix(const Matrix33& axes) {
  // m(i, j) of the column-vector form of the same rotation is row j's i.
  auto m = [&axes](int i, int j) {
    const Vec3& row = axes.rows[j];
    return i == 0 ? row.x : (i == 1 ? row.y : row.z);
  };
  Quat q;
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m(2, 1) - m(1, 2)) / s, (m(0, 2) - m(2, 0)) / s, (m(1, 0) - m(0, 1)) / s, 0.25f * s};
  } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
    const float s = std::sqrt(1.0f + m(0, 0) - m(1, 1) - m(2, 2)) * 2.0f;
    q = {0.25f * s, (m(0, 1) + m(1, 0)) / s, (m(0, 2) + m(2, 0)) / s, (m(2, 1) - m(1, 2)) / s};
  } else if (m(1, 1) > m(2, 2)) {
    const float s = std::sqrt(1.0f + m(1, 1) - m(0, 0) - m(2, 2)) * 2.0f;
    q = {(m(0, 1) + m(1, 0)) / s, 0.25f * s, (m(1, 2) + m(2, 1)) / s, (m(0, 2) - m(2, 0)) / s};
  } else {
    const float s = std::sqrt(1.0f + m(2, 2) - m(0, 0) - m(1, 1)) * 2.0f;
    q = {(m(0, 2) + m(2, 0)) / s, (m(1, 2) + m(2, 1)) / s, 0.25f * s, (m(1, 0) - m(0, 1)) / s};
  }
  return q;
}

/// The Hamilton product a b (w the real part).
inline Quat operator*(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

/// The sum of the squared differences of the four components.
inline float DistanceSquared(const Quat& a, const Quat& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
  return dx * dx + dy * dy + dz * dz + dw * dw;
}

/// `q` scaled to length 1; one too short to have a direction (length below
/// 1e-12) gives the identity.
inline Quat Normalise(const Quat& q) {
  const float length = std::sqrt(q.LengthSquared());
  if (!(length > 1e-12f)) return Quat{};
  const float s = 1.0f / length;
  return {q.x * s, q.y * s, q.z * s, q.w * s};
}

}  // namespace vost
