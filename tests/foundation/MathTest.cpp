/*
 * Checks the engine's float matrix, bounding volume, fixed point and conversion code against
 * answers obtained some other way. In the random matrix tests, Random draws the inputs, the engine
 * works on them in floats, ToD widens the same inputs for the double reference functions, and
 * ExpectNear compares the two results entry by entry. The tests of the faster compose paths
 * instead hold them to a plainer engine path and compare raw bytes, because there even the sign of
 * a zero counts. The remaining tests use small tables or inputs whose results can be worked out by
 * hand.
 */
#include "foundation/Bounds.h"
#include "foundation/FastMath.h"
#include "foundation/Fixed.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/Saturate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace vost;

namespace {

// Reference arithmetic in doubles, written out element by element with no use
// of the engine's own operations.
struct D3 {
  double v[3];
};
struct D43 {
  double m[4][3];  // rows; a 4x4 with the fourth column (0, 0, 0, 1)
};

// Widening a float to a double is exact, so the reference starts from the very values the engine
// was given and any difference comes from the arithmetic.
D43 ToD(const Matrix43& m) {
  D43 d;
  for (int r = 0; r < 4; ++r) {
    d.m[r][0] = m.rows[r].x;
    d.m[r][1] = m.rows[r].y;
    d.m[r][2] = m.rows[r].z;
  }
  return d;
}

// a * b for 3x3 (the first three rows of each).
D43 Product33(const D43& a, const D43& b) {
  // The braces zero the sums before += adds to them. Row 3 is left at zero here; Product43 fills
  // it afterwards.
  D43 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out.m[r][c] += a.m[r][k] * b.m[k][c];
  return out;
}

// a * transpose(b) for 3x3.
D43 ProductTransposed33(const D43& a, const D43& b) {
  // Entry [r][c] is the dot product of row r of a and row c of b. When b has orthonormal rows its
  // transpose is its inverse, which the billboard test relies on.
  D43 out{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) out.m[r][c] += a.m[r][k] * b.m[c][k];
  return out;
}

// a * b as affine 4x4 matrices.
D43 Product43(const D43& a, const D43& b) {
  // With row vectors a acts first and b second. The axes multiply as 3x3; the translation of a
  // goes through the axes of b and then gains the translation of b. For a moving by (1, 0, 0) and
  // b doubling and moving by (10, 20, 30), row 3 becomes (12, 20, 30).
  D43 out = Product33(a, b);
  for (int c = 0; c < 3; ++c) {
    out.m[3][c] = b.m[3][c];
    for (int k = 0; k < 3; ++k) out.m[3][c] += a.m[3][k] * b.m[k][c];
  }
  return out;
}

D3 Sub(D3 a, D3 b) { return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}}; }
D3 CrossD(D3 a, D3 b) {
  return {{a.v[1] * b.v[2] - a.v[2] * b.v[1], a.v[2] * b.v[0] - a.v[0] * b.v[2], a.v[0] * b.v[1] - a.v[1] * b.v[0]}};
}
// Divides by the length without a test for zero, so the input must not be the zero vector.
D3 Unit(D3 a) {
  double n = std::sqrt(a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2]);
  return {{a.v[0] / n, a.v[1] / n, a.v[2] / n}};
}
D3 ToD(const Vec3& v) { return {{v.x, v.y, v.z}}; }

// Builds forward, then right as up x forward, then up again as forward x right, so the second axis
// is square to the others even if the given up was not. For eye (0, 0, 0), target (0, 0, 5) and up
// (0, 1, 0) this gives (0, 0, 1), (1, 0, 0) and (0, 1, 0). There is no fallback: the target must
// differ from the eye, and up must not be zero or parallel to the direction.
D43 LookAtD(D3 eye, D3 target, D3 up) {
  D3 f = Unit(Sub(target, eye));
  D3 r = Unit(CrossD(up, f));
  D3 u = Unit(CrossD(f, r));
  D43 out;
  for (int c = 0; c < 3; ++c) {
    out.m[0][c] = r.v[c];
    out.m[1][c] = u.v[c];
    out.m[2][c] = f.v[c];
    out.m[3][c] = eye.v[c];
  }
  return out;
}

// Pass 3 for rows to compare the axes alone and 4 to include the translation. EXPECT rather than
// ASSERT lets one failure list all the entries that are off.
void ExpectNear(const D43& want, const Matrix43& got, int rows, double tolerance) {
  for (int r = 0; r < rows; ++r) {
    const float g[3] = {got.rows[r].x, got.rows[r].y, got.rows[r].z};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(g[c], want.m[r][c], tolerance) << "row " << r << " column " << c;
  }
}

// Pads a 3x3 with a zero translation so that it can go through ExpectNear, with 3 for its row
// count.
Matrix43 From33(const Matrix33& m) { return Matrix43{{m.rows[0], m.rows[1], m.rows[2], Vec3{}}}; }

// The seed is a constant, so each new Random repeats the same sequence and a failing round can be
// run again.
class Random {
 public:
  float Next() { return m_dist(m_engine); }
  // A braced list is evaluated from left to right, so x, y and z take successive draws in that
  // order. A call with ordinary parentheses would not promise this.
  Vec3 NextVec3() { return Vec3{Next(), Next(), Next()}; }
  Matrix43 NextMatrix43() { return Matrix43{{NextVec3(), NextVec3(), NextVec3(), NextVec3()}}; }
  // A rotation (orthonormal rows) with a random translation.
  Matrix43 NextRigid() {
    Matrix43 m;
    m.LookAt(NextVec3(), NextVec3(), NextVec3());
    return m;
  }

 private:
  std::mt19937 m_engine{12345};
  std::uniform_real_distribution<float> m_dist{-4.0f, 4.0f};
};

// Needs unit length for each axis and a dot product near zero for the three distinct pairs.
// Handedness and the translation are not looked at.
bool IsOrthonormal(const Matrix43& m) {
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(m.rows[i].Length() - 1) > 1e-5f) return false;
    for (int j = i + 1; j < 3; ++j)
      if (std::fabs(Dot(m.rows[i], m.rows[j])) > 1e-5f) return false;
  }
  return true;
}

}  // namespace

TEST(Matrix33, ProductsMatchAReferenceForRandomInputs) {
  Random random;
  for (int i = 0; i < 50; ++i) {
    const Matrix43 a = random.NextMatrix43(), b = random.NextMatrix43();
    Matrix33 product = a.GetAxes();
    product.MultiplyInPlace(b.GetAxes());
    // Entries are drawn from -4 to 4, so a sum of three products stays within 48, where
    // neighbouring floats are about 4e-6 apart. The tolerance leaves room for several roundings
    // but not for a wrong term.
    ExpectNear(Product33(ToD(a), ToD(b)), From33(product), 3, 1e-4);

    Matrix33 transposed = a.GetAxes();
    transposed.MultiplyTransposed(b.GetAxes());
    ExpectNear(ProductTransposed33(ToD(a), ToD(b)), From33(transposed), 3, 1e-4);
  }
}

TEST(Matrix33, ProductsWithItself) {
  const Matrix43 a{{{1, 2, 3}, {-1, 0.5f, 2}, {0, 4, -2}, {}}};
  Matrix33 square = a.GetAxes();
  // The matrix is its own right operand, so the product must not overwrite a row that later rows
  // still read. Row 0 of the square is 1 * (1, 2, 3) + 2 * (-1, 0.5, 2) + 3 * (0, 4, -2) = (-1,
  // 15, 1); were it stored at once, row 1 would be summed from it instead of from (1, 2, 3).
  square.MultiplyInPlace(square);
  ExpectNear(Product33(ToD(a), ToD(a)), From33(square), 3, 1e-5);

  Matrix33 gram = a.GetAxes();
  // The same aliasing for the transposed product. Each entry is a dot product of two rows of a,
  // such as 1 + 4 + 9 = 14 at [0][0], so both rows must still be the old ones when it is summed.
  gram.MultiplyTransposed(gram);
  ExpectNear(ProductTransposed33(ToD(a), ToD(a)), From33(gram), 3, 1e-5);
}

TEST(Matrix43, LookAtMatchesAReferenceForRandomInputs) {
  Random random;
  for (int i = 0; i < 50; ++i) {
    const Vec3 eye = random.NextVec3(), target = random.NextVec3(), up = random.NextVec3();
    Matrix43 m;
    m.LookAt(eye, target, up);
    ExpectNear(LookAtD(ToD(eye), ToD(target), ToD(up)), m, 4, 1e-4);
  }
}

TEST(Matrix43, LookAtAlongZ) {
  Matrix43 m;
  m.LookAt(Vec3{0, 0, 0}, Vec3{0, 0, 5}, Vec3{0, 1, 0});
  EXPECT_EQ(m, kMatrix43Identity);
}

// LookAtD cannot serve as a reference here, as it would divide by zero, so the test checks the
// properties the result must have instead.
TEST(Matrix43, DegenerateLookAtStillGivesABasis) {
  const Vec3 eye{1, 2, 3};
  struct Case {
    Vec3 target, up;
  };
  const Case cases[] = {
      {eye, Vec3{0, 1, 0}},            // no direction
      {Vec3{1, 7, 3}, Vec3{0, 1, 0}},  // up along the direction
      {Vec3{4, 2, 3}, Vec3{}},         // no up
  };
  for (const Case& c : cases) {
    Matrix43 m;
    m.LookAt(eye, c.target, c.up);
    EXPECT_TRUE(IsOrthonormal(m));
    EXPECT_EQ(m.Translation(), eye);
    // With the target at the eye there is no direction to compare with. In the other two cases
    // only up is unusable, so the forward row must still point at the target.
    if (!(c.target == eye)) {
      EXPECT_NEAR(Dot(m.rows[2], Normalise(c.target - eye)), 1, 1e-6);
    }
  }
}

TEST(Matrix43, TransformsRowVectors) {
  // A vector is a row on the left: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 2) = (-2, 1, 6),
  // and a point adds (10, 20, 30) to reach (8, 21, 36). Treating it as a column would give (2, -1,
  // 6), so the test tells the two conventions apart.
  const Matrix43 m{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}, {10, 20, 30}}};
  EXPECT_EQ(m.TransformPoint(Vec3{1, 2, 3}), (Vec3{8, 21, 36}));
  EXPECT_EQ(m.TransformVector(Vec3{1, 2, 3}), (Vec3{-2, 1, 6}));
}

TEST(SaturatingCast, TruncatesInRangeAndStopsAtTheEndsOutside) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // The largest float below 2^31 converts; 2^31 itself is past the end.
  static_assert(SaturatingCast<i32>(2147483520.0f) == 2147483520);
  // These being static_asserts, the function has to work in a constant expression. A raw cast of
  // an out-of-range value is undefined and would not compile there, so the range test must come
  // before the cast.
  static_assert(SaturatingCast<i32>(2147483648.0f) == INT32_MAX);
  static_assert(SaturatingCast<i32>(-2147483648.0f) == INT32_MIN);
  // Rounds toward zero on both sides; a floor would turn -2.9 into -3.
  static_assert(SaturatingCast<i32>(-2.9f) == -2 && SaturatingCast<i32>(2.9f) == 2);
  static_assert(SaturatingCast<i32>(2147483647.0) == INT32_MAX);  // exact in a double
  static_assert(SaturatingCast<i32>(2147483647.5) == INT32_MAX);
  static_assert(SaturatingCast<i32>(-2147483648.5) == INT32_MIN);
  // One float with its expected result in each target type. A value may fit one type and stop at
  // the end of another: 256 is itself as i32 but 255 as u8, and -1 becomes 0 in both unsigned
  // types. NaN gives 0 in all four.
  const struct {
    float value;
    i32 i;
    u32 u;
    u8 byte;
    i64 wide;
  } cases[] = {
      {0.0f, 0, 0, 0, 0},
      {-0.5f, 0, 0, 0, 0},
      {-1.0f, -1, 0, 0, -1},
      {255.9f, 255, 255, 255, 255},
      {256.0f, 256, 256, 255, 256},
      {3.7e34f, INT32_MAX, UINT32_MAX, 255, INT64_MAX},  // a font's scaled spacing
      {-3.7e34f, INT32_MIN, 0, 0, INT64_MIN},
      {4294967040.0f, INT32_MAX, 4294967040u, 255, 4294967040},
      {inf, INT32_MAX, UINT32_MAX, 255, INT64_MAX},
      {-inf, INT32_MIN, 0, 0, INT64_MIN},
      {nan, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaturatingCast<i32>(c.value), c.i) << c.value;
    EXPECT_EQ(SaturatingCast<u32>(c.value), c.u) << c.value;
    EXPECT_EQ(SaturatingCast<u8>(c.value), c.byte) << c.value;
    EXPECT_EQ(SaturatingCast<i64>(c.value), c.wide) << c.value;
  }
}

TEST(Fixed, ConversionsAreDefinedForEveryFloat) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    // The value times 65536, cut toward zero and held within the i32 range, with NaN as 0. So
    // 3.99999 * 65536 = 262143.3 gives 262143. The float nearest 32767.99 is 32767 + 507/512,
    // hence 2147418112 + 64896 = 2147483008. The lowest word is spelled -0x7FFFFFFF - 1 because
    // 0x80000000 would be an unsigned literal.
    i32 word;
  };
  const Case cases[] = {
      {1.0f, 65536},
      {-2.5f, -163840},
      {3.99999f, 262143},
      {-0.00001f, 0},
      {32767.99f, 2147483008},
      {32768.0f, 0x7FFFFFFF},
      {-32768.0f, -0x7FFFFFFF - 1},
      {1e30f, 0x7FFFFFFF},
      {-1e30f, -0x7FFFFFFF - 1},
      {inf, 0x7FFFFFFF},
      {-inf, -0x7FFFFFFF - 1},
      {nan, 0},
      {-nan, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToFixed(c.value), c.word) << c.value;
  // Dividing by a power of two is exact here, so plain equality is right.
  EXPECT_EQ(FixedToFloat(-1), -1.0f / 65536.0f);
  EXPECT_EQ(FixedToFloat(kFixedPi.value), 3.14149475f);  // 205881 / 65536, not float pi
}

TEST(BoundSphere, MergeTable) {
  struct Case {
    CBoundSphere a, b, result;
  };
  // For spheres that do not enclose one another the radius is half of the distance plus both
  // radii, and the centre moves from the first toward the second by the growth in radius. In the
  // last row the centres are 5 apart, the radius is (5 + 1 + 2) / 2 = 4, and the centre moves 3
  // along (0, 0.8, 0.6) to (0, 2.4, 1.8).
  const Case cases[] = {
      {{{0, 0, 0}, 1}, {{0.5f, 0, 0}, 0.5f}, {{0, 0, 0}, 1}},  // already enclosed
      {{{0, 0, 0}, 1}, {{3, 0, 0}, 1}, {{1.5f, 0, 0}, 2.5f}},  // smallest enclosing sphere
      {{{0, 0, 0}, 0}, {{1, 2, 3}, 4}, {{1, 2, 3}, 4}},        // empty this takes the other
      {{{1, 2, 3}, 4}, {{9, 9, 9}, 0}, {{1, 2, 3}, 4}},        // empty other adds nothing
      {{{1, 2, 3}, 4}, {{9, 9, 9}, -1}, {{1, 2, 3}, 4}},
      {{{0, 0, 0}, 0.5f}, {{0.2f, 0, 0}, 2}, {{0.2f, 0, 0}, 2}},  // the other encloses this
      {{{0, 0, 0}, 1}, {{0, 0, 0}, 1.00005f}, {{0, 0, 0}, 1}},    // within the tolerance
      {{{0, 0, 0}, 1}, {{0, 0, 0}, 1.5f}, {{0, 0, 0}, 1.5f}},     // concentric
      {{{0, 0, 0}, 1}, {{0, 4, 3}, 2}, {{0, 2.4f, 1.8f}, 4}},
  };
  for (const Case& c : cases) {
    CBoundSphere s = c.a;
    s.Merge(c.b);
    EXPECT_NEAR(s.m_vCentre.x, c.result.m_vCentre.x, 1e-6);
    EXPECT_NEAR(s.m_vCentre.y, c.result.m_vCentre.y, 1e-6);
    EXPECT_NEAR(s.m_vCentre.z, c.result.m_vCentre.z, 1e-6);
    // Much finer than the 0.00005 excess in the tolerance row, so that row really shows that the
    // radius stayed at 1.
    EXPECT_NEAR(s.m_fRadius, c.result.m_fRadius, 1e-6);
  }
}

TEST(BoundVolume, SetBoundMovesTheCentreButNotTheRadius) {
  // The last argument is the identity flag; false makes SetBound use the matrix. The centre
  // becomes 2 * (1, 2, 3) + (1, 1, 1) = (3, 5, 7), while the radius stays 5 despite the scale.
  CBoundVolume scaled(Matrix43{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 1}}}, Vec3{}, false);
  scaled.SetBound(CBoundSphere(Vec3{1, 2, 3}, 5));
  EXPECT_EQ(scaled.m_Sphere.m_vCentre, (Vec3{3, 5, 7}));
  EXPECT_EQ(scaled.m_Sphere.m_fRadius, 5);

  // The identity flag skips the matrix, whatever it holds.
  CBoundVolume flagged(scaled.m_Transform, Vec3{}, true);
  flagged.SetBound(CBoundSphere(Vec3{1, 2, 3}, 5));
  EXPECT_EQ(flagged.m_Sphere.m_vCentre, (Vec3{1, 2, 3}));
}

TEST(BoundVolume, ComposeWithIdentityBlocks) {
  Random random;
  const CBoundSphere untouched(Vec3{7, 7, 7}, 3);

  CBoundVolume parent;  // the identity block
  CBoundVolume local(random.NextMatrix43(), Vec3{}, false);
  // Starts with an unrelated matrix and a set flag, so the checks below can only pass if Compose
  // writes both.
  CBoundVolume out(random.NextMatrix43(), Vec3{}, true);
  out.m_Sphere = untouched;
  parent.Compose(local, out);
  EXPECT_EQ(out.m_Transform, local.m_Transform);
  EXPECT_FALSE(out.IsIdentity());
  // Only the flag changes; the random matrix stays in place. The result must be marked as identity
  // from the flags, not from the matrix contents.
  local.m_bIdentity = true;
  parent.Compose(local, out);
  EXPECT_TRUE(out.IsIdentity());

  CBoundVolume moved(random.NextMatrix43(), Vec3{}, false);
  CBoundVolume identityLocal;
  out.m_bIdentity = true;
  moved.Compose(identityLocal, out);
  EXPECT_EQ(out.m_Transform, moved.m_Transform);
  EXPECT_FALSE(out.IsIdentity());
  // Compose writes the matrix and the flag only. The sphere set before the first of the three
  // calls has to survive them all.
  EXPECT_EQ(out.m_Sphere.m_vCentre, untouched.m_vCentre);
  EXPECT_EQ(out.m_Sphere.m_fRadius, untouched.m_fRadius);
}

TEST(BoundVolume, ComposeMatchesTheAffineProduct) {
  Random random;
  for (int i = 0; i < 50; ++i) {
    const CBoundVolume parent(random.NextMatrix43(), Vec3{}, false);
    // Not const, because Compose can write to the child: the billboard mode replaces its axes.
    CBoundVolume local(random.NextMatrix43(), Vec3{}, false);
    CBoundVolume out;
    parent.Compose(local, out);
    EXPECT_FALSE(out.IsIdentity());
    ExpectNear(Product43(ToD(local.m_Transform), ToD(parent.m_Transform)), out.m_Transform, 4, 1e-3);

    // Any mode but the billboard one, or no camera, composes the same way.
    const D43 want = Product43(ToD(local.m_Transform), ToD(parent.m_Transform));
    const SBillboardCamera camera{Vec3{1, 2, 3}, Vec3{0, 1, 0}};
    parent.Compose(local, out, 0, &camera);
    ExpectNear(want, out.m_Transform, 4, 1e-3);
    parent.Compose(local, out, CBoundVolume::kModeBillboard, nullptr);
    ExpectNear(want, out.m_Transform, 4, 1e-3);

    // In place: the child's block becomes its own world block.
    parent.Compose(local, local);
    // The expected product was taken before this call overwrote the child, so it still describes
    // the original pair.
    ExpectNear(want, local.m_Transform, 4, 1e-3);
  }
}

TEST(ComposeTransform, SumsAsTheAxesProductAndThePointTransformDo) {
  // Bit for bit the scalar sums, in place or not: a local block's axes
  // through Matrix33's product and its translation through TransformPoint,
  // with signed zeros (0 * -x is -0 and -0 + 0 is 0), an infinity (and the
  // NaN of infinity times zero), overflow and subnormal values among the
  // entries.
  Random random;
  const float specials[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            std::numeric_limits<float>::infinity(),
                            3e38f,
                            std::numeric_limits<float>::denorm_min(),
                            -1e-39f};
  std::mt19937 pick(7);
  for (int i = 0; i < 400; ++i) {
    Matrix43 parent = random.NextMatrix43();
    Matrix43 local = random.NextMatrix43();
    // Some matrices plain axes (a skeleton's), some entries special.
    if (i % 4 == 1) local.SetAxes(kMatrix43Identity.GetAxes());
    if (i % 4 == 2) parent.SetAxes(kMatrix43Identity.GetAxes());
    // Replaces none to five entries, and does so after SetAxes, so that special values also land
    // among the plain axes.
    for (int k = 0; k < i % 6; ++k) {
      float* target = &(pick() % 2 ? parent : local).rows[pick() % 4].x + pick() % 3;
      *target = specials[pick() % 8];
    }
    // The expected result, built the long way: the local axes times the parent's, in that order,
    // and the local translation sent through the parent as a point.
    Matrix33 axes = local.GetAxes();
    axes.MultiplyInPlace(parent.GetAxes());
    Matrix43 want;
    want.SetAxes(axes);
    want.rows[3] = parent.TransformPoint(local.rows[3]);
    // Filled with unrelated values, so that an entry ComposeTransform failed to write would show
    // up.
    Matrix43 out = random.NextMatrix43();
    ComposeTransform(parent, local, out);
    // Bytes rather than ==, since a float comparison takes 0 and -0 as equal and a NaN as
    // different from itself.
    EXPECT_EQ(std::memcmp(&out, &want, sizeof(Matrix43)), 0) << i;
    Matrix43 inLocal = local;
    ComposeTransform(parent, inLocal, inLocal);
    EXPECT_EQ(std::memcmp(&inLocal, &want, sizeof(Matrix43)), 0) << i;
    // The output may also be the parent. Its rows are needed for each row of the result, so they
    // must be read before any of them is overwritten.
    Matrix43 inParent = parent;
    ComposeTransform(inParent, local, inParent);
    EXPECT_EQ(std::memcmp(&inParent, &want, sizeof(Matrix43)), 0) << i;
  }
}

TEST(BoundVolume, ComposePlainAxesGivesComposesBits) {
  // A local block with the identity's axes through parents whose entries
  // include signed zeros (-0 + 0 is 0), infinities (times 0 a NaN),
  // overflow and subnormals: the same bits as Compose, in place or not, and
  // the same identity flags. No NaN goes in: which of two NaNs a sum passes
  // on follows the compiler's operand order, in either compose.
  Random random;
  const float specials[] = {0.0f,
                            -0.0f,
                            -1.0f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            3e38f,
                            std::numeric_limits<float>::denorm_min(),
                            -1e-39f};
  constexpr int kSpecials = sizeof(specials) / sizeof(specials[0]);
  std::mt19937 pick(11);
  for (int i = 0; i < 400; ++i) {
    // Sixteen of the 400 rounds flag the parent as identity and another sixteen the local block,
    // so the handling of the flags is compared as well as the sums.
    CBoundVolume parent(random.NextMatrix43(), Vec3{}, i % 25 == 3);
    CBoundVolume local(kMatrix43Identity, Vec3{}, i % 25 == 7);
    // Only the translation is varied. ComposePlainAxes expects a local block with the identity's
    // axes, and for the same reason the special values below reach the local block only in its
    // translation.
    local.m_Transform.Translation() = random.NextMatrix43().Translation();
    for (int k = 0; k < i % 8; ++k) {
      float* target = pick() % 4 ? &parent.m_Transform.rows[pick() % 4].x + pick() % 3
                                 : &local.m_Transform.Translation().x + pick() % 3;
      *target = specials[pick() % kSpecials];
    }
    // The two outputs start with different random matrices and a set flag, so an entry or flag
    // left unwritten on one side would not match the other.
    CBoundVolume want(random.NextMatrix43(), Vec3{}, true);
    parent.Compose(local, want);
    CBoundVolume out(random.NextMatrix43(), Vec3{}, true);
    parent.ComposePlainAxes(local, out);
    EXPECT_EQ(std::memcmp(&out.m_Transform, &want.m_Transform, sizeof(Matrix43)), 0) << i;
    EXPECT_EQ(out.IsIdentity(), want.IsIdentity()) << i;
    CBoundVolume inLocal = local;
    parent.ComposePlainAxes(inLocal, inLocal);
    EXPECT_EQ(std::memcmp(&inLocal.m_Transform, &want.m_Transform, sizeof(Matrix43)), 0) << i;
    CBoundVolume inParent = parent;
    inParent.ComposePlainAxes(local, inParent);
    EXPECT_EQ(std::memcmp(&inParent.m_Transform, &want.m_Transform, sizeof(Matrix43)), 0) << i;
  }
}

TEST(ComposeTransform, AxesKeptBelowAParentGiveTheComposesBits) {
  // Parents whose axes a plain child's compose keeps (turns, scales with a
  // negative, subnormal and huge entries) and ones whose it does not (a
  // minus zero that the sums make plus, an infinity that times zero is a
  // NaN). Below each, children with plain axes and translations that are
  // odd, negative, minus zero, subnormal or infinite: PlainAxesBelow gives
  // their axes; where they are the parent's own, a child and its child
  // composed from the parent's kept axes and each one's translation row
  // have ComposeTransform's bits, and keep those axes in turn.
  const float inf = std::numeric_limits<float>::infinity();
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  const Vec3 place{3.5f, -1.25f, 0.1f};
  // The first five keep their axes below a plain child and the last five do not; the counts at the
  // end of the test depend on this split.
  const Matrix43 parents[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, place}},
      {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}, place}},
      {{{-c, s, 0}, {s, c, 0}, {0, 0, -1}, {-2, 0, 1e-38f}}},
      {{{2, 0, 0}, {0, -0.5f, 0}, {0, 0, 3e38f}, place}},
      {{{tiny, 1, 0}, {-1, tiny, 0}, {0, 0, -tiny}, place}},
      {{{1, 0, 0}, {-0.0f, 1, 0}, {0, 0, 1}, place}},
      {{{-0.0f, -1, 0}, {1, -0.0f, 0}, {0, 0, 1}, place}},
      {{{c, -0.0f, -s}, {-0.0f, 1, -0.0f}, {s, -0.0f, c}, place}},
      {{{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}, place}},
      {{{1, 0, 0}, {0, 1, 0}, {0, -inf, 1}, place}},
  };
  const Vec3 translations[] = {
      {0, 0, 0}, {-0.0f, 0, -0.0f}, {0.3f, -1.7f, 2.9f}, {1e-39f, -tiny, 5}, {3e38f, 3e38f, -3e38f}, {0, inf, 1},
  };
  int kept = 0;
  int notKept = 0;
  for (const Matrix43& parent : parents) {
    for (const Vec3& t : translations) {
      for (const Vec3& u : translations) {
        Matrix43 local = kMatrix43Identity;
        local.Translation() = t;
        Matrix43 grandLocal = kMatrix43Identity;
        grandLocal.Translation() = u;
        Matrix43 want;
        ComposeTransform(parent, local, want);
        const Matrix43 below = PlainAxesBelow(parent);
        // A parent with an infinity gives NaN axes and must still match here, while a minus zero
        // turned plus must count as a change below. SameAxes therefore has to tell bit patterns
        // apart, not float values.
        EXPECT_TRUE(SameAxes(below, want));
        if (!SameAxes(below, parent)) {
          ++notKept;
          continue;
        }
        ++kept;
        // Loaded once and used for two generations, which is valid only because the child's axes
        // have just been found equal to the parent's.
        const SKeptAxes axes = LoadKeptAxes(parent);
        Matrix43 out = parents[1];
        // The returned row is the child's composed translation. It goes straight into the
        // grandchild's compose below as the parent translation, without being loaded again from
        // out.
        const SKeptRow row = ComposeKeptRows(axes, LoadKeptTranslation(parent), local, out);
        EXPECT_EQ(std::memcmp(&out, &want, sizeof(Matrix43)), 0);
        EXPECT_TRUE(SameAxes(PlainAxesBelow(want), want));
        Matrix43 grandWant;
        ComposeTransform(want, grandLocal, grandWant);
        Matrix43 grand = parents[2];
        ComposeKeptRows(axes, row, grandLocal, grand);
        EXPECT_EQ(std::memcmp(&grand, &grandWant, sizeof(Matrix43)), 0);
      }
    }
  }
  // Whether axes are kept depends on the parent alone, so five parents each count for all 6 * 6
  // translation pairs. The totals also show that neither branch was skipped.
  EXPECT_EQ(kept, 5 * 36);
  EXPECT_EQ(notKept, 5 * 36);
}

TEST(BoundVolume, BillboardFacesTheCameraAndRewritesTheLocalAxes) {
  Random random;
  for (int i = 0; i < 50; ++i) {
    // The parent must be rigid: the local axes are checked below with the transpose of the
    // parent's axes, which undoes them only when they are orthonormal.
    const CBoundVolume parent(random.NextRigid(), Vec3{}, false);
    CBoundVolume local(random.NextMatrix43(), Vec3{}, false);
    const Vec3 localPosition = local.m_Transform.Translation();
    const SBillboardCamera camera{random.NextVec3(), random.NextVec3()};
    CBoundVolume out;
    // Alternates the flag so that the check after Compose sees both values left alone.
    out.m_bIdentity = (i % 2) == 0;

    parent.Compose(local, out, CBoundVolume::kModeBillboard, &camera);
    EXPECT_EQ(out.IsIdentity(), (i % 2) == 0);  // left as it was

    // Billboarding changes the axes only; the position still goes through the parent as in a plain
    // compose, and the facing is measured from that world position.
    const D3 eye = ToD(parent.m_Transform.TransformPoint(localPosition));
    const D43 facing = LookAtD(eye, ToD(camera.position), ToD(camera.up));
    ExpectNear(facing, out.m_Transform, 4, 1e-3);

    // The new local axes, composed with the parent, give the facing axes.
    EXPECT_EQ(local.m_Transform.Translation(), localPosition);
    ExpectNear(facing, From33([&] {
                 Matrix33 axes = local.m_Transform.GetAxes();
                 axes.MultiplyInPlace(parent.m_Transform.GetAxes());
                 return axes;
               }()),
               3, 1e-4);
    // The same relation solved for the local axes: if local * parent = facing, then local = facing
    // * transpose(parent).
    ExpectNear(ProductTransposed33(ToD(out.m_Transform), ToD(parent.m_Transform)), local.m_Transform, 3, 1e-4);
  }
}

TEST(BoundVolume, BillboardUnderAnIdentityParent) {
  CBoundVolume parent;
  // The scale of 5 has to vanish, since the billboard mode replaces the axes. From (0, 0, -2) the
  // camera at (0, 0, 3) lies along +z with y up, so the facing axes are exactly the identity, and
  // under an identity parent the local axes are the same.
  CBoundVolume local(Matrix43{{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}, {0, 0, -2}}}, Vec3{}, false);
  const SBillboardCamera camera{Vec3{0, 0, 3}, Vec3{0, 1, 0}};
  CBoundVolume out;
  parent.Compose(local, out, CBoundVolume::kModeBillboard, &camera);
  EXPECT_EQ(out.m_Transform, (Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -2}}}));
  EXPECT_EQ(local.m_Transform.GetAxes(), kMatrix33Identity);
}

TEST(BoundVolume, ClearKeepsTheMatrix) {
  const Matrix43 m{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}}};
  CBoundVolume v(m, Vec3{4, 5, 6}, true);
  EXPECT_EQ(v.m_Sphere.m_vCentre, (Vec3{4, 5, 6}));
  EXPECT_EQ(v.m_Sphere.m_fRadius, 0);
  v.m_Sphere.m_fRadius = 3;
  // Clear empties the sphere and drops the identity flag, so afterwards the matrix that was
  // ignored while the flag was set counts again.
  v.Clear();
  EXPECT_EQ(v.m_Sphere.m_fRadius, 0);
  EXPECT_EQ(v.m_Sphere.m_vCentre, Vec3{});
  EXPECT_FALSE(v.IsIdentity());
  EXPECT_EQ(v.m_Transform, m);

  EXPECT_TRUE(kBoundVolumeIdentity.IsIdentity());
  EXPECT_EQ(kBoundVolumeIdentity.m_Transform, kMatrix43Identity);
}

TEST(FastRSqrt, StaysWithinItsErrorBoundFromAHundredthToAHundred) {
  // The classic estimate's published value at 1 after its Newton step.
  EXPECT_FLOAT_EQ(FastRSqrt(1.0f), 0.99830717f);
  double worst = 0;
  for (int k = 0; k <= 200000; ++k) {
    // Steps evenly in the exponent, 50000 samples to each factor of ten: k = 0 gives 0.01, k =
    // 100000 gives 1 and k = 200000 gives 100.
    const float s = static_cast<float>(0.01 * std::pow(10.0, 4.0 * k / 200000));
    // An exact result times the square root is 1, so this is the relative error. At 1 it is about
    // 0.00169, just under the lower limit checked below, so the sweep has to find a worse point
    // elsewhere.
    worst = std::max(worst, std::fabs(FastRSqrt(s) * std::sqrt(static_cast<double>(s)) - 1.0));
  }
  EXPECT_LE(worst, 0.00176);
  EXPECT_GT(worst, 0.0017);  // one Newton step, not two
}
