/*
 * Builds the printed text of numbers, vectors, matrices, colours and rectangles. Each public
 * overload picks a buffer size and calls NarrowText or WideText, which choose the matching Print
 * overload by the value's type and make a string from the buffer. Both widths share the same Print
 * functions, so a format changed there changes the narrow and the wide text together. Nothing is
 * kept between calls.
 */
#include "foundation/ValueText.h"

#include "foundation/Runtime.h"

namespace vost {

namespace {

// Buffers of the forms: 127 characters and the terminator, 255 for matrices.
constexpr size_t kShortText = 128;
constexpr size_t kMatrixText = 256;

// The two overloads let one template print float and fixed-point members alike. The formatter
// takes variable arguments, where "%f" needs a double, so a Fixed must be converted before it is
// passed.
double AsDouble(float value) { return static_cast<double>(value); }
// A word of 98304 is 98304 / 65536 = 1.5 and prints as "1.50".
double AsDouble(Fixed value) { return static_cast<double>(value.ToFloat()); }

void Print(char* buffer, size_t size, i32 value) { SNPrintf(buffer, size, "%d", value); }
// Kept apart from the signed form so that 4294967295 prints as such and not as -1.
void Print(char* buffer, size_t size, u32 value) { SNPrintf(buffer, size, "%u", value); }
// The cast makes the argument match "%lld" on platforms where the 64-bit type is long rather than
// long long.
void Print(char* buffer, size_t size, i64 value) { SNPrintf(buffer, size, "%lld", static_cast<long long>(value)); }
void Print(char* buffer, size_t size, u64 value) {
  SNPrintf(buffer, size, "%llu", static_cast<unsigned long long>(value));
}
// Without this overload a bool would promote to i32 and print as 1 or 0.
void Print(char* buffer, size_t size, bool value) { StrCopy(buffer, size, value ? "true" : "false"); }
// Two decimals lose detail: 0.999 becomes "1.00", and -0.001 becomes "-0.00" with its sign kept,
// so the text does not always read back as the same value.
void Print(char* buffer, size_t size, float value) { SNPrintf(buffer, size, "%.2f", AsDouble(value)); }

template <typename V2>
void PrintVec2(char* buffer, size_t size, const V2& v) {
  SNPrintf(buffer, size, "%.2f %.2f", AsDouble(v.x), AsDouble(v.y));
}
void Print(char* buffer, size_t size, const Vec2& v) { PrintVec2(buffer, size, v); }
void Print(char* buffer, size_t size, const Vec2x& v) { PrintVec2(buffer, size, v); }

template <typename V3>
void PrintVec3(char* buffer, size_t size, const V3& v) {
  // Very large components can fill the buffer: the greatest float takes 39 digits, a point and 2
  // decimals, so three of them with two spaces need 128 characters and the last one is cut.
  SNPrintf(buffer, size, "%.2f %.2f %.2f", AsDouble(v.x), AsDouble(v.y), AsDouble(v.z));
}
void Print(char* buffer, size_t size, const Vec3& v) { PrintVec3(buffer, size, v); }
void Print(char* buffer, size_t size, const Vec3x& v) { PrintVec3(buffer, size, v); }

template <typename M>
void PrintMatrix33(char* buffer, size_t size, const M& m) {
  // The rows are bound with auto because their type differs between the float and the fixed-point
  // matrix.
  const auto& x = m.rows[0];
  const auto& y = m.rows[1];
  const auto& z = m.rows[2];
  SNPrintf(buffer, size, "{ x={%.2f, %.2f, %.2f} y={%.2f, %.2f, %.2f} z={%.2f, %.2f, %.2f} }", AsDouble(x.x),
           AsDouble(x.y), AsDouble(x.z), AsDouble(y.x), AsDouble(y.y), AsDouble(y.z), AsDouble(z.x), AsDouble(z.y),
           AsDouble(z.z));
}
void Print(char* buffer, size_t size, const Matrix33& m) { PrintMatrix33(buffer, size, m); }
void Print(char* buffer, size_t size, const Matrix33x& m) { PrintMatrix33(buffer, size, m); }

template <typename M>
void PrintMatrix43(char* buffer, size_t size, const M& m) {
  const auto& x = m.rows[0];
  const auto& y = m.rows[1];
  const auto& z = m.rows[2];
  const auto& w = m.rows[3];
  // The arguments follow the format, with row 3 ahead of rows 0 to 2. The fixed characters take 44
  // of the 255, leaving 211 for twelve numbers, so a matrix whose numbers need at most 17
  // characters each is printed whole.
  SNPrintf(buffer, size, "{ w={%.2f, %.2f, %.2f}, { x={%.2f, %.2f, %.2f} y={%.2f, %.2f, %.2f} z={%.2f, %.2f, %.2f} } }",
           AsDouble(w.x), AsDouble(w.y), AsDouble(w.z), AsDouble(x.x), AsDouble(x.y), AsDouble(x.z), AsDouble(y.x),
           AsDouble(y.y), AsDouble(y.z), AsDouble(z.x), AsDouble(z.y), AsDouble(z.z));
}
void Print(char* buffer, size_t size, const Matrix43& m) { PrintMatrix43(buffer, size, m); }
void Print(char* buffer, size_t size, const Matrix43x& m) { PrintMatrix43(buffer, size, m); }

void Print(char* buffer, size_t size, const Color4& c) {
  // Alpha leads: a = 1, r = 0.5, g = 0, b = 0 gives "1.00 0.50 0.00 0.00".
  SNPrintf(buffer, size, "%.2f %.2f %.2f %.2f", AsDouble(c.a), AsDouble(c.r), AsDouble(c.g), AsDouble(c.b));
}
void Print(char* buffer, size_t size, const Rect& r) {
  // The last two numbers are sizes, not the far corner: x = 10 with width = 30 prints 10.00 and
  // 30.00, never 40.00.
  SNPrintf(buffer, size, "%.2f %.2f %.2f %.2f", AsDouble(r.x), AsDouble(r.y), AsDouble(r.width), AsDouble(r.height));
}

template <size_t kSize, typename V>
String NarrowText(const V& value) {
  char buffer[kSize];
  // Keeps the length measurement below valid if the formatter stores nothing.
  buffer[0] = 0;
  Print(buffer, kSize, value);
  // The length is measured in the buffer, so a cut text counts only the characters that were kept.
  return String(buffer, static_cast<i32>(StrLen(buffer)));
}

// The texts are ASCII, so widening each byte gives the same characters.
template <size_t kSize, typename V>
StringW WideText(const V& value) {
  char buffer[kSize];
  buffer[0] = 0;
  Print(buffer, kSize, value);
  return StringW(buffer, static_cast<i32>(StrLen(buffer)));
}

}  // namespace

String ToString(i32 value) { return NarrowText<kShortText>(value); }
String ToString(u32 value) { return NarrowText<kShortText>(value); }
String ToString(i64 value) { return NarrowText<kShortText>(value); }
String ToString(u64 value) { return NarrowText<kShortText>(value); }
String ToString(bool value) { return NarrowText<kShortText>(value); }
String ToString(float value) { return NarrowText<kShortText>(value); }

String ToString(const Vec2& value) { return NarrowText<kShortText>(value); }
String ToString(const Vec2x& value) { return NarrowText<kShortText>(value); }
String ToString(const Vec3& value) { return NarrowText<kShortText>(value); }
String ToString(const Vec3x& value) { return NarrowText<kShortText>(value); }
// Matrices take the larger buffer; nine or twelve numbers with their braces could easily pass 127
// characters.
String ToString(const Matrix33& value) { return NarrowText<kMatrixText>(value); }
String ToString(const Matrix33x& value) { return NarrowText<kMatrixText>(value); }
String ToString(const Matrix43& value) { return NarrowText<kMatrixText>(value); }
String ToString(const Matrix43x& value) { return NarrowText<kMatrixText>(value); }
String ToString(const Color4& value) { return NarrowText<kShortText>(value); }
String ToString(const Rect& value) { return NarrowText<kShortText>(value); }

StringW ToStringW(i32 value) { return WideText<kShortText>(value); }
StringW ToStringW(u32 value) { return WideText<kShortText>(value); }
StringW ToStringW(i64 value) { return WideText<kShortText>(value); }
StringW ToStringW(u64 value) { return WideText<kShortText>(value); }
StringW ToStringW(bool value) { return WideText<kShortText>(value); }
StringW ToStringW(float value) { return WideText<kShortText>(value); }

StringW ToStringW(const Vec2& value) { return WideText<kShortText>(value); }
StringW ToStringW(const Vec2x& value) { return WideText<kShortText>(value); }
StringW ToStringW(const Vec3& value) { return WideText<kShortText>(value); }
StringW ToStringW(const Vec3x& value) { return WideText<kShortText>(value); }
StringW ToStringW(const Matrix33& value) { return WideText<kMatrixText>(value); }
StringW ToStringW(const Matrix33x& value) { return WideText<kMatrixText>(value); }
StringW ToStringW(const Matrix43& value) { return WideText<kMatrixText>(value); }
StringW ToStringW(const Matrix43x& value) { return WideText<kMatrixText>(value); }
StringW ToStringW(const Color4& value) { return WideText<kShortText>(value); }
StringW ToStringW(const Rect& value) { return WideText<kShortText>(value); }

}  // namespace vost
