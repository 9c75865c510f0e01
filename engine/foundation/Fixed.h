#pragma once

// Signed 16.16 fixed-point values (the word is value * 65536) and the shapes
// built from them: Vec2x, Vec3x, Matrix33x, Matrix43x. Stored files and
// network messages carry every real in this form (see ChunkWriter.h).
//
// Float to fixed multiplies by 65536 in single precision and truncates toward
// zero; results outside the i32 range clamp to its ends and NaN gives 0, with
// no reliance on what the processor does for out-of-range conversions. Fixed
// to float multiplies the word by 1/65536 in single precision, so words above
// 256.0 lose low bits to the float's 24-bit mantissa.

#include "foundation/Matrix.h"
#include "foundation/Saturate.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

/// A 32-bit float kept as a value kind of its own name (stored as 16.16).
using Real32 = float;

constexpr i32 FloatToFixed(float value) { return SaturatingCast<i32>(value * 65536.0f); }

constexpr float FixedToFloat(i32 word) { return static_cast<float>(word) * (1.0f / 65536.0f); }

/// A 16.16 number. Distinct from i32 so that typed code can tell a fixed word
/// from a plain integer.
struct Fixed {
  i32 value = 0;

  static constexpr Fixed FromFloat(float f) { return Fixed{FloatToFixed(f)}; }
  constexpr float ToFloat() const { return FixedToFloat(value); }
  constexpr bool operator==(const Fixed& o) const = default;
};

struct Vec2x {
  Fixed x, y;
  constexpr bool operator==(const Vec2x& o) const = default;
};

struct Vec3x {
  Fixed x, y, z;
  constexpr bool operator==(const Vec3x& o) const = default;
};

struct Matrix33x {
  Vec3x rows[3];
  constexpr bool operator==(const Matrix33x& o) const = default;
};

struct Matrix43x {
  Vec3x rows[4];
  constexpr bool operator==(const Matrix43x& o) const = default;
};

static_assert(sizeof(Fixed) == 4 && sizeof(Vec2x) == 8 && sizeof(Vec3x) == 12, "fixed layouts are stored raw");
static_assert(sizeof(Matrix33x) == 36 && sizeof(Matrix43x) == 48, "fixed layouts are stored raw");

constexpr Vec2x ToFixed(const Vec2& v) { return {Fixed::FromFloat(v.x), Fixed::FromFloat(v.y)}; }
constexpr Vec3x ToFixed(const Vec3& v) { return {Fixed::FromFloat(v.x), Fixed::FromFloat(v.y), Fixed::FromFloat(v.z)}; }
constexpr Vec2 ToFloat(const Vec2x& v) { return {v.x.ToFloat(), v.y.ToFloat()}; }
constexpr Vec3 ToFloat(const Vec3x& v) { return {v.x.ToFloat(), v.y.ToFloat(), v.z.ToFloat()}; }

constexpr Matrix33x ToFixed(const Matrix33& m) {
  return {{ToFixed(m.rows[0]), ToFixed(m.rows[1]), ToFixed(m.rows[2])}};
}
constexpr Matrix43x ToFixed(const Matrix43& m) {
  return {{ToFixed(m.rows[0]), ToFixed(m.rows[1]), ToFixed(m.rows[2]), ToFixed(m.rows[3])}};
}
constexpr Matrix33 ToFloat(const Matrix33x& m) {
  return {{ToFloat(m.rows[0]), ToFloat(m.rows[1]), ToFloat(m.rows[2])}};
}
constexpr Matrix43 ToFloat(const Matrix43x& m) {
  return {{ToFloat(m.rows[0]), ToFloat(m.rows[1]), ToFloat(m.rows[2]), ToFloat(m.rows[3])}};
}

}  // namespace vost
