/*
 * Compares the text forms of scalars, vectors, colours, rectangles and matrices with what the C
 * formatter prints for the same numbers. Each check goes through ExpectText, which tests the
 * narrow and the wide conversion against one expected string. Fixed tables cover the edge values,
 * and seeded random runs cover arbitrary bit patterns, with the expected text cut to the same
 * limits as the conversions.
 */
#include "foundation/ValueText.h"

#include "foundation/MathConstants.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace vost;

namespace {

// The buffer must hold the longest uncut text, since the callers cut it themselves: twelve numbers
// of up to 43 characters plus the matrix punctuation stay below 1024.
template <typename... A>
std::string C(const char* format, A... args) {
  char buffer[1024];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

// Both forms of a value against the expected narrow text.
template <typename V>
void ExpectText(V value, const std::string& expected) {
  const String narrow = ToString(value);
  EXPECT_EQ(std::string(narrow.GetCStr(), narrow.GetLength()), expected);
  const StringW wide = ToStringW(value);
  // Stops here on a wrong length, so the loop below never indexes past the end of the wide text.
  ASSERT_EQ(wide.GetLength(), static_cast<i32>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wide[static_cast<i32>(i)], static_cast<char16_t>(expected[i]));
}

float RandomFloat(std::mt19937_64& random) {
  const u32 word = static_cast<u32>(random());
  float f;
  std::memcpy(&f, &word, sizeof(f));  // every pattern: tiny, huge, inf, nan
  return f;
}

double D(float f) { return static_cast<double>(f); }

// Row w, the translation, is printed first although it is stored last, so the arguments go in the
// order rows[3], rows[0], rows[1], rows[2].
constexpr const char* kMatrix43Format =
    "{ w={%.2f, %.2f, %.2f}, { x={%.2f, %.2f, %.2f} y={%.2f, %.2f, %.2f} z={%.2f, %.2f, %.2f} } }";

}  // namespace

TEST(ValueText, ScalarTable) {
  ExpectText(-5, "-5");
  ExpectText(42, "42");
  ExpectText(4294967295u, "4294967295");
  ExpectText(static_cast<i8>(-128), "-128");  // sign-extended
  ExpectText(static_cast<u8>(200), "200");
  ExpectText(static_cast<i16>(-32768), "-32768");
  ExpectText(static_cast<u16>(65535), "65535");
  ExpectText(static_cast<i64>(INT64_MIN), "-9223372036854775808");
  ExpectText(static_cast<u64>(UINT64_MAX), "18446744073709551615");
  ExpectText(true, "true");
  ExpectText(false, "false");
  ExpectText(1.005f, "1.00");  // the float lies just below 1.005
  ExpectText(-0.0f, "-0.00");
  ExpectText(3.0f, "3.00");
  ExpectText(FLT_MAX, C("%.2f", static_cast<double>(FLT_MAX)));
}

TEST(ValueText, RandomValuesMatchTheCFormatter) {
  // The fixed seed yields the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(99);
  for (int i = 0; i < 2000; ++i) {
    const u64 bits = random();
    ExpectText(static_cast<i64>(bits), C("%lld", static_cast<long long>(bits)));
    ExpectText(bits, C("%llu", static_cast<unsigned long long>(bits)));
    ExpectText(static_cast<i32>(bits), C("%d", static_cast<i32>(bits)));
    ExpectText(static_cast<u32>(bits), C("%u", static_cast<u32>(bits)));
    const float f = RandomFloat(random);
    ExpectText(f, C("%.2f", D(f)));
  }
}

TEST(ValueText, MathTable) {
  ExpectText(Vec2{1.5f, -2.25f}, "1.50 -2.25");
  ExpectText(Vec3{1, 2, 3}, "1.00 2.00 3.00");
  // A fixed word is worth word / 65536: 98304 gives 1.5 and -32768 gives -0.5. In the next check,
  // 0x7FFFFFFF rounds up to 2^31 as a float and prints 32768.00, while -1 is a tiny negative
  // number that keeps its sign as -0.00.
  ExpectText(Vec2x{Fixed{98304}, Fixed{-32768}}, "1.50 -0.50");
  ExpectText(Vec3x{Fixed{65536}, Fixed{0x7FFFFFFF}, Fixed{-1}}, "1.00 32768.00 -0.00");
  ExpectText(Color4{0.5f, 1, 0.25f, 0}, "0.50 1.00 0.25 0.00");  // stored order a, r, g, b
  ExpectText(Rect{1, 2, 3, 4}, "1.00 2.00 3.00 4.00");
  ExpectText(kMatrix33Identity, "{ x={1.00, 0.00, 0.00} y={0.00, 1.00, 0.00} z={0.00, 0.00, 1.00} }");
  ExpectText(kMatrix33xIdentity, "{ x={1.00, 0.00, 0.00} y={0.00, 1.00, 0.00} z={0.00, 0.00, 1.00} }");

  Matrix43 placed = kMatrix43Identity;
  placed.Translation() = Vec3{5, 6, 7};
  const char* placedText =
      "{ w={5.00, 6.00, 7.00}, { x={1.00, 0.00, 0.00} y={0.00, 1.00, 0.00} z={0.00, 0.00, 1.00} } }";
  ExpectText(placed, placedText);
  ExpectText(ToFixed(placed), placedText);
}

TEST(ValueText, LongTextsAreCutAt127Or255Characters) {
  // Three float maxima need 128 characters: one too many.
  const Vec3 huge{FLT_MAX, FLT_MAX, FLT_MAX};
  const std::string vectorText = C("%.2f %.2f %.2f", D(FLT_MAX), D(FLT_MAX), D(FLT_MAX));
  // FLT_MAX prints as 39 digits plus ".00", 42 characters; three of them and two spaces make 128.
  ASSERT_EQ(vectorText.size(), 128u);
  ExpectText(huge, vectorText.substr(0, 127));

  Matrix43 big;
  for (Vec3& row : big.rows) row = huge;
  const std::string matrixText = C(kMatrix43Format, D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX),
                                   D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX), D(FLT_MAX));
  ASSERT_GT(matrixText.size(), 255u);
  ExpectText(big, matrixText.substr(0, 255));
}

TEST(ValueText, RandomMathValuesMatchTheCFormatter) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 500; ++i) {
    Matrix43 m;
    for (Vec3& row : m.rows) row = Vec3{RandomFloat(random), RandomFloat(random), RandomFloat(random)};
    const Vec3 &x = m.rows[0], &y = m.rows[1], &z = m.rows[2], &w = m.rows[3];
    const std::string full = C(kMatrix43Format, D(w.x), D(w.y), D(w.z), D(x.x), D(x.y), D(x.z), D(y.x), D(y.y), D(y.z),
                               D(z.x), D(z.y), D(z.z));
    // Most random floats give short or very long texts by chance; substr leaves a text below the
    // limit whole, so one check serves both.
    ExpectText(m, full.substr(0, 255));

    const Color4 c{RandomFloat(random), RandomFloat(random), RandomFloat(random), RandomFloat(random)};
    ExpectText(c, C("%.2f %.2f %.2f %.2f", D(c.a), D(c.r), D(c.g), D(c.b)).substr(0, 127));

    // Fixed words print as word * 1/65536 in single precision.
    const i32 wx = static_cast<i32>(random()), wy = static_cast<i32>(random());
    // The expected value must take the same float step. Words from 2^30 up are rounded to
    // multiples of 128, an error of up to 64 / 65536, about 0.001, which can change the second
    // decimal compared with exact division.
    const float fx = static_cast<float>(wx) * (1.0f / 65536.0f), fy = static_cast<float>(wy) * (1.0f / 65536.0f);
    ExpectText(Vec2x{Fixed{wx}, Fixed{wy}}, C("%.2f %.2f", D(fx), D(fy)));
  }
}
