/*
 * Supplies the stored forms of the value types that are not plain integers, plus the string order
 * and the fixed-point truncation the scalar kinds need. TVariantKind's Read and Write pick an
 * overload by value type, and nearly all of them just forward to the matching reader or writer
 * call and return its result. StringLess is reached through VariantLess, and FixedIntegerPart
 * through VariantAsInt.
 */
#include "foundation/VariantValue.h"

namespace vost::detail {

// Chosen over the integral template, which bool would also match: copying a stored byte such as 2
// straight into a bool would not give a valid value. A failed read leaves the value unchanged.
bool ReadVariantValue(CChunkReader& reader, bool& value) {
  u8 byte;
  if (!reader.Read(&byte, 1)) return false;
  value = byte != 0;
  return true;
}

bool WriteVariantValue(CChunkWriter& writer, const bool& value) {
  // Writes only 0 or 1, so a stored 2 reads as true and is written back as 1.
  const u8 byte = value ? 1 : 0;
  return writer.Write(&byte, 1);
}

// StoredValue in VariantKinds.cpp decodes Real32, Vec2, Vec3, Color4, Rect and bool on its own
// when an object is created from a stream, so a change to one of these forms has to be made there
// too.
bool ReadVariantValue(CChunkReader& reader, Real32& value) { return reader.ReadReal(value); }
bool WriteVariantValue(CChunkWriter& writer, const Real32& value) { return writer.WriteReal(value); }

bool ReadVariantValue(CChunkReader& reader, Fixed& value) { return reader.ReadFixed(value); }
bool WriteVariantValue(CChunkWriter& writer, const Fixed& value) { return writer.WriteFixed(value); }

bool ReadVariantValue(CChunkReader& reader, Vec2& value) { return reader.ReadVec2(value); }
bool WriteVariantValue(CChunkWriter& writer, const Vec2& value) { return writer.WriteVec2(value); }

bool ReadVariantValue(CChunkReader& reader, Vec3& value) { return reader.ReadVec3(value); }
bool WriteVariantValue(CChunkWriter& writer, const Vec3& value) { return writer.WriteVec3(value); }

bool ReadVariantValue(CChunkReader& reader, Vec2x& value) { return reader.ReadVec2x(value); }
bool WriteVariantValue(CChunkWriter& writer, const Vec2x& value) { return writer.WriteVec2x(value); }

bool ReadVariantValue(CChunkReader& reader, Vec3x& value) { return reader.ReadVec3x(value); }
bool WriteVariantValue(CChunkWriter& writer, const Vec3x& value) { return writer.WriteVec3x(value); }

bool ReadVariantValue(CChunkReader& reader, Color4& value) { return reader.ReadColor4(value); }
bool WriteVariantValue(CChunkWriter& writer, const Color4& value) { return writer.WriteColor4(value); }

bool ReadVariantValue(CChunkReader& reader, Rect& value) { return reader.ReadRect(value); }
bool WriteVariantValue(CChunkWriter& writer, const Rect& value) { return writer.WriteRect(value); }

bool ReadVariantValue(CChunkReader& reader, Matrix33& value) { return reader.ReadMatrix33(value); }
bool WriteVariantValue(CChunkWriter& writer, const Matrix33& value) { return writer.WriteMatrix33(value); }

// Both float 4x3 kinds read back the 16.16 words they write.
bool ReadVariantValue(CChunkReader& reader, Matrix43& value) { return reader.ReadMatrix43(value); }
bool WriteVariantValue(CChunkWriter& writer, const Matrix43& value) { return writer.WriteMatrix43(value); }

bool ReadVariantValue(CChunkReader& reader, Matrix33x& value) { return reader.ReadMatrix33x(value); }
bool WriteVariantValue(CChunkWriter& writer, const Matrix33x& value) { return writer.WriteMatrix33x(value); }

bool ReadVariantValue(CChunkReader& reader, Matrix43x& value) { return reader.ReadMatrix43x(value); }
bool WriteVariantValue(CChunkWriter& writer, const Matrix43x& value) { return writer.WriteMatrix43x(value); }

bool ReadVariantValue(CChunkReader& reader, String& value) { return reader.ReadString(value); }
bool WriteVariantValue(CChunkWriter& writer, const String& value) { return writer.WriteString(value); }

bool ReadVariantValue(CChunkReader& reader, StringW& value) { return reader.ReadString(value); }
bool WriteVariantValue(CChunkWriter& writer, const StringW& value) { return writer.WriteString(value); }

bool StringLess(const String& a, const String& b) {
  const char* x = a.GetCStr();
  const char* y = b.GetCStr();
  // Length of the shared part, and also the index of the longer text's first extra byte when the
  // lengths differ.
  const i32 n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  for (i32 i = 0; i < n; ++i) {
    // The cast fixes the order whatever the platform's plain char is: 0xE9 counts as -23 and sorts
    // before 'A' (65).
    const auto p = static_cast<signed char>(x[i]);
    const auto q = static_cast<signed char>(y[i]);
    if (p != q) return p < q;
  }
  // One text has ended: it comes first unless the other goes on with a
  // negative byte. A zero byte (a stored text may hold one) is not negative,
  // so the shorter text still comes first and the two never both sort after
  // each other.
  if (a.GetLength() == b.GetLength()) return false;
  // "ab" against "abc" looks at 'c' (99) and is less. Against "ab" followed by 0xE9 it looks at
  // -23 and is not; with the arguments swapped, the last line returns true.
  if (a.GetLength() < b.GetLength()) return static_cast<signed char>(y[n]) >= 0;
  return static_cast<signed char>(x[n]) < 0;
}

bool StringLess(const StringW& a, const StringW& b) {
  const char16_t* x = a.GetCStr();
  const char16_t* y = b.GetCStr();
  const i32 n = a.GetLength() < b.GetLength() ? a.GetLength() : b.GetLength();
  for (i32 i = 0; i < n; ++i) {
    // Units compare unsigned here, so 0x00E9 sorts after 'A', unlike in the narrow order.
    if (x[i] != y[i]) return x[i] < y[i];
  }
  // Equal texts give false both ways, as a strict order requires.
  return a.GetLength() < b.GetLength();
}

i32 FixedIntegerPart(Fixed value) {
  const i32 word = value.value;
  // The magnitude as unsigned, so that the lowest word has one too.
  const u32 magnitude = word < 0 ? 0u - static_cast<u32>(word) : static_cast<u32>(word);
  // Shifting the magnitude rounds toward zero: -1.5 is the word -98304, whose magnitude gives 1
  // and then -1, where shifting the negative word itself would give -2. The lowest word gives
  // 32768, so the negation below cannot overflow.
  const i32 whole = static_cast<i32>(magnitude >> 16);
  return word < 0 ? -whole : whole;
}

}  // namespace vost::detail
