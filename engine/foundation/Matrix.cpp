#include "foundation/Matrix.h"

#include <cmath>

namespace vost {

void Matrix33::MultiplyInPlace(const Matrix33& m) {
  // Each result row depends only on the same row of this, but `m` may alias
  // this: read all of it before writing.
  const Matrix33 right = m;
  for (Vec3& row : rows) row = right.Transform(row);
}

void Matrix33::MultiplyTransposed(const Matrix33& m) {
  const Matrix33 right = m;
  for (Vec3& row : rows) row = Vec3{Dot(row, right.rows[0]), Dot(row, right.rows[1]), Dot(row, right.rows[2])};
}

namespace {

// The unit axis that is furthest from being parallel to `forward`.
Vec3 LeastAlignedAxis(const Vec3& forward) {
  float ax = std::fabs(forward.x), ay = std::fabs(forward.y), az = std::fabs(forward.z);
  if (ay <= ax && ay <= az) return Vec3{0, 1, 0};
  if (ax <= az) return Vec3{1, 0, 0};
  return Vec3{0, 0, 1};
}

}  // namespace

void Matrix43::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  Vec3 forward = Normalise(target - eye);
  if (forward == Vec3{}) forward = Vec3{0, 0, 1};
  Vec3 right = Normalise(Cross(up, forward));
  if (right == Vec3{}) right = Normalise(Cross(LeastAlignedAxis(forward), forward));
  rows[0] = right;
  rows[1] = Normalise(Cross(forward, right));
  rows[2] = forward;
  rows[3] = eye;
}

}  // namespace vost
