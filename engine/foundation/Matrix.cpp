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

// --- Mat44 -------------------------------------------------------------------

Mat44 Mat44::FromMatrix43(const Matrix43& source) {
  Mat44 out;
  for (int r = 0; r < 4; ++r) {
    out.m[r][0] = source.rows[r].x;
    out.m[r][1] = source.rows[r].y;
    out.m[r][2] = source.rows[r].z;
  }
  out.m[3][3] = 1.0f;
  return out;
}

void Mat44::Multiply(Mat44& out, const Mat44& a, const Mat44& b) {
  // Built aside: `out` may be one of the inputs.
  Mat44 product;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      product.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    }
  }
  out = product;
}

Mat44 Mat44::Perspective(float a0, float a1, float a2, float a3, float a4, float a5) {
  Mat44 out;
  out.m[0][0] = a0;
  out.m[1][1] = a1;
  out.m[2][0] = a4;
  out.m[2][1] = a5;
  out.m[2][2] = a2;
  out.m[2][3] = -1.0f;
  out.m[3][2] = a3;
  return out;
}

Mat44 Mat44::Ortho(float a0, float a1, float a2, float a3) {
  Mat44 out;
  out.m[0][0] = a0;
  out.m[1][1] = a1;
  out.m[2][2] = a2;
  out.m[3][2] = a3;
  out.m[3][3] = 1.0f;
  return out;
}

namespace {

// 1 / |row|^2 of one axis row, 0 for an axis too short to undo.
float InverseSquaredLength(const float* row) {
  const float lengthSquared = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
  return lengthSquared < 0.0001f ? 0.0f : 1.0f / lengthSquared;
}

}  // namespace

Vec3 Mat44::InverseTransformVector(const Vec3& v) const {
  float out[3];
  for (int k = 0; k < 3; ++k) {
    const float* row = m[k];
    out[k] = (v.x * row[0] + v.y * row[1] + v.z * row[2]) * InverseSquaredLength(row);
  }
  return Vec3{out[0], out[1], out[2]};
}

Vec3 Mat44::InverseTransformPoint(const Vec3& p) const {
  return InverseTransformVector(p - Vec3{m[3][0], m[3][1], m[3][2]});
}

}  // namespace vost
