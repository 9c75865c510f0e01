#pragma once

// The text forms of values: the exact texts that variants print and that the
// database text writer stores. Each form is the C formatter's output for a
// fixed format, made in a local buffer of 128 characters (256 for matrices)
// and so cut after 127 (255). Floats print with "%.2f"; a 16.16 word prints
// as its float value (word * 1/65536 in single precision). The wide forms are
// the same texts with one 16-bit unit per character. Only the result string
// allocates. Reentrant.

#include "foundation/Color.h"
#include "foundation/Fixed.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

/// "%d" (8- and 16-bit values promote to this form, sign-extended).
String ToString(i32 value);
/// "%u" (8- and 16-bit unsigned values are zero-extended).
String ToString(u32 value);
/// "%lld".
String ToString(i64 value);
/// "%llu".
String ToString(u64 value);
/// "true" or "false".
String ToString(bool value);
/// "%.2f" of the value as a double.
String ToString(float value);

/// "%.2f %.2f": x, y.
String ToString(const Vec2& value);
String ToString(const Vec2x& value);
/// "%.2f %.2f %.2f": x, y, z.
String ToString(const Vec3& value);
String ToString(const Vec3x& value);
/// "{ x={%.2f, %.2f, %.2f} y={...} z={...} }": rows 0 to 2.
String ToString(const Matrix33& value);
String ToString(const Matrix33x& value);
/// "{ w={%.2f, %.2f, %.2f}, { x={...} y={...} z={...} } }": the translation
/// row first, then rows 0 to 2.
String ToString(const Matrix43& value);
String ToString(const Matrix43x& value);
/// "%.2f %.2f %.2f %.2f" in stored order: a, r, g, b.
String ToString(const Color4& value);
/// "%.2f %.2f %.2f %.2f": x, y, width, height.
String ToString(const Rect& value);

StringW ToStringW(i32 value);
StringW ToStringW(u32 value);
StringW ToStringW(i64 value);
StringW ToStringW(u64 value);
StringW ToStringW(bool value);
StringW ToStringW(float value);
StringW ToStringW(const Vec2& value);
StringW ToStringW(const Vec2x& value);
StringW ToStringW(const Vec3& value);
StringW ToStringW(const Vec3x& value);
StringW ToStringW(const Matrix33& value);
StringW ToStringW(const Matrix33x& value);
StringW ToStringW(const Matrix43& value);
StringW ToStringW(const Matrix43x& value);
StringW ToStringW(const Color4& value);
StringW ToStringW(const Rect& value);

}  // namespace vost
