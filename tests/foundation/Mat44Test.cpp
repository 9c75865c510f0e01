// Mat44 against GLM. GLM's matrices act on column vectors and are stored by
// column; the engine's act on row vectors and are stored by row. The two
// conventions describe the same 16 floats in the same memory order, so a GLM
// matrix and the engine's matrix for the same transform compare float for
// float, and the engine's a * b is GLM's b * a.

#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <random>

using namespace vost;

namespace {

Mat44 FromGlm(const glm::mat4& g) {
  Mat44 out;
  std::memcpy(out.m, glm::value_ptr(g), sizeof out.m);
  return out;
}

glm::mat4 ToGlm(const Mat44& m) { return glm::make_mat4(&m.m[0][0]); }

void ExpectNear(const Mat44& want, const Mat44& got, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tolerance) << "m" << r * 4 + c;
}

Mat44 RandomMat44(std::mt19937& engine) {
  std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
  Mat44 m;
  for (auto& row : m.m)
    for (float& v : row) v = dist(engine);
  return m;
}

}  // namespace

TEST(Mat44, MultiplyMatchesGlmInRowVectorOrder) {
  std::mt19937 engine(7);
  for (int i = 0; i < 50; ++i) {
    const Mat44 a = RandomMat44(engine), b = RandomMat44(engine);
    Mat44 product;
    Mat44::Multiply(product, a, b);
    ExpectNear(FromGlm(ToGlm(b) * ToGlm(a)), product, 1e-4f);

    // The output may be an input.
    Mat44 inPlace = a;
    Mat44::Multiply(inPlace, inPlace, b);
    EXPECT_EQ(inPlace, product);
    inPlace = b;
    Mat44::Multiply(inPlace, a, inPlace);
    EXPECT_EQ(inPlace, product);
  }
}

TEST(Mat44, WidensA4x3AndAppliesItsTranslationLast) {
  const Matrix43 m{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {10, 20, 30}}};
  const Mat44 wide = Mat44::FromMatrix43(m);
  const Mat44 want{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {10, 20, 30, 1}}};
  EXPECT_EQ(wide, want);
  EXPECT_EQ(Mat44::FromMatrix43(kMatrix43Identity), kMat44Identity);
}

TEST(Mat44, PerspectiveEqualsGlmForTheSameTerms) {
  // The camera's terms for a symmetric volume, in both depth conventions.
  const float fovy = 1.1f, aspect = 1.5f, n = 0.5f, f = 200.0f;
  const float ys = 1.0f / std::tan(fovy / 2), xs = ys / aspect;
  ExpectNear(FromGlm(glm::perspectiveRH_NO(fovy, aspect, n, f)),
             Mat44::Perspective(xs, ys, -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0), 1e-6f);
  ExpectNear(FromGlm(glm::perspectiveRH_ZO(fovy, aspect, n, f)),
             Mat44::Perspective(xs, ys, f / (n - f), -f * n / (f - n), 0, 0), 1e-6f);

  // An off-centre volume puts its x and y offsets in m8 and m9.
  const float l = -0.3f, r = 0.5f, b = -0.2f, t = 0.4f;
  ExpectNear(FromGlm(glm::frustumRH_NO(l, r, b, t, n, f)),
             Mat44::Perspective(2 * n / (r - l), 2 * n / (t - b), -(f + n) / (f - n), -2 * f * n / (f - n),
                                (r + l) / (r - l), (t + b) / (t - b)),
             1e-6f);
}

TEST(Mat44, OrthoEqualsGlmForACentredVolume) {
  const float w = 320, h = 240, n = -1, f = 100;
  ExpectNear(FromGlm(glm::orthoRH_NO(-w / 2, w / 2, -h / 2, h / 2, n, f)),
             Mat44::Ortho(2 / w, 2 / h, -2 / (f - n), -(f + n) / (f - n)), 1e-7f);
  ExpectNear(FromGlm(glm::orthoRH_ZO(-w / 2, w / 2, -h / 2, h / 2, n, f)),
             Mat44::Ortho(2 / w, 2 / h, -1 / (f - n), -n / (f - n)), 1e-7f);
}

TEST(Mat44, InverseTransformUndoesRotationScaleAndTranslation) {
  // A rotation about y with the axes scaled 2, 0.5 and 3, moved to (4, -5, 6).
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const Matrix43 m{{Vec3{c, 0, -s} * 2.0f, Vec3{0, 1, 0} * 0.5f, Vec3{s, 0, c} * 3.0f, Vec3{4, -5, 6}}};
  const Mat44 wide = Mat44::FromMatrix43(m);
  const Vec3 local{1.5f, -2.0f, 0.25f};

  const Vec3 point = wide.InverseTransformPoint(m.TransformPoint(local));
  EXPECT_NEAR(point.x, local.x, 1e-5f);
  EXPECT_NEAR(point.y, local.y, 1e-5f);
  EXPECT_NEAR(point.z, local.z, 1e-5f);

  const Vec3 direction = wide.InverseTransformVector(m.TransformVector(local));
  EXPECT_NEAR(direction.x, local.x, 1e-5f);
  EXPECT_NEAR(direction.y, local.y, 1e-5f);
  EXPECT_NEAR(direction.z, local.z, 1e-5f);
}

TEST(Mat44, InverseTransformGivesZeroForAnAxisTooShortToUndo) {
  // Squared lengths 0.00009 (below the 0.0001 limit) and 0.0004.
  Mat44 m = kMat44Identity;
  m.m[0][0] = 0.0094868f;
  m.m[1][1] = 0.02f;
  m.m[3][0] = 1;
  const Vec3 point = m.InverseTransformPoint(Vec3{3, 0.01f, 5});
  EXPECT_EQ(point.x, 0.0f);
  EXPECT_NEAR(point.y, 0.5f, 1e-5f);
  EXPECT_EQ(point.z, 5.0f);
}
