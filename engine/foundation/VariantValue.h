#pragma once

// TVariant<T>: the variant layer that holds a value of type T. There is one per
// value type; kinds that share a value type ("real" and "float", "vec3" and
// "vec3f" ...) derive from the same TVariant<T> and so accept each other.
//
// The value lives in m_value, but every operation goes through m_pValue, which
// a creator may bind to storage outside the variant (a field of some object):
// assigning a bound variant then writes that field, and destroying it leaves
// the field alone. The variant owns m_value (a string's character block
// included) and never the outside storage, which must outlive it.
//
// This layer answers assignment, equality, the relation test and the texts.
// The stored form, Clone, order and the numeric views belong to the concrete
// kinds (VariantKinds.h); here they are still the base's. The per-type
// operations below (detail::) are what the kinds are made of.

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Color.h"
#include "foundation/Fixed.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/Saturate.h"
#include "foundation/String.h"
#include "foundation/ValueText.h"
#include "foundation/Variant.h"
#include "foundation/Vector.h"

#include <concepts>
#include <type_traits>

namespace vost {

/// The display name of TVariant<T>'s type record.
template <typename T>
struct TVariantValueName;

#define VOST_VARIANT_VALUE_NAME(Type, name)                    \
  template <>                                                  \
  struct TVariantValueName<Type> {                             \
    static constexpr const char* kName = "TVariant<" name ">"; \
  }
VOST_VARIANT_VALUE_NAME(i8, "I8");
VOST_VARIANT_VALUE_NAME(u8, "UI8");
VOST_VARIANT_VALUE_NAME(i16, "I16");
VOST_VARIANT_VALUE_NAME(u16, "UI16");
VOST_VARIANT_VALUE_NAME(i32, "I32");
VOST_VARIANT_VALUE_NAME(u32, "UI32");
VOST_VARIANT_VALUE_NAME(i64, "I64");
VOST_VARIANT_VALUE_NAME(u64, "UI64");
VOST_VARIANT_VALUE_NAME(bool, "bool");
VOST_VARIANT_VALUE_NAME(Real32, "Real32");
VOST_VARIANT_VALUE_NAME(Fixed, "Fixed");
VOST_VARIANT_VALUE_NAME(Vec2, "Vec2f");
VOST_VARIANT_VALUE_NAME(Vec3, "Vec3f");
VOST_VARIANT_VALUE_NAME(Vec2x, "Vec2x");
VOST_VARIANT_VALUE_NAME(Vec3x, "Vec3x");
VOST_VARIANT_VALUE_NAME(Color4, "Color4");
VOST_VARIANT_VALUE_NAME(Rect, "Rect");
VOST_VARIANT_VALUE_NAME(Matrix33, "Matrix33f");
VOST_VARIANT_VALUE_NAME(Matrix43, "Matrix43f");
VOST_VARIANT_VALUE_NAME(Matrix33x, "Matrix33x");
VOST_VARIANT_VALUE_NAME(Matrix43x, "Matrix43x");
VOST_VARIANT_VALUE_NAME(String, "vost::String");
VOST_VARIANT_VALUE_NAME(StringW, "vost::StringW");
#undef VOST_VARIANT_VALUE_NAME

namespace detail {

// Stored forms. Integers are their raw little-endian bytes; bool is one byte
// (any non-zero byte reads as true); floats and float shapes are 16.16 words;
// fixed shapes are their words unchanged; strings are counted.
template <std::integral I>
bool ReadVariantValue(CChunkReader& reader, I& value) {
  return reader.Read(&value, sizeof value);
}
template <std::integral I>
bool WriteVariantValue(CChunkWriter& writer, const I& value) {
  return writer.Write(&value, sizeof value);
}
bool ReadVariantValue(CChunkReader& reader, bool& value);
bool WriteVariantValue(CChunkWriter& writer, const bool& value);

#define VOST_VARIANT_STORED_FORM(Type)                      \
  bool ReadVariantValue(CChunkReader& reader, Type& value); \
  bool WriteVariantValue(CChunkWriter& writer, const Type& value)
VOST_VARIANT_STORED_FORM(Real32);
VOST_VARIANT_STORED_FORM(Fixed);
VOST_VARIANT_STORED_FORM(Vec2);
VOST_VARIANT_STORED_FORM(Vec3);
VOST_VARIANT_STORED_FORM(Vec2x);
VOST_VARIANT_STORED_FORM(Vec3x);
VOST_VARIANT_STORED_FORM(Color4);
VOST_VARIANT_STORED_FORM(Rect);
VOST_VARIANT_STORED_FORM(Matrix33);
VOST_VARIANT_STORED_FORM(Matrix43);
VOST_VARIANT_STORED_FORM(Matrix33x);
VOST_VARIANT_STORED_FORM(Matrix43x);
VOST_VARIANT_STORED_FORM(String);
VOST_VARIANT_STORED_FORM(StringW);
#undef VOST_VARIANT_STORED_FORM

/// Narrow text: signed bytes, and a text that ends first sorts first unless
/// the other goes on with a byte of 0x80 to 0xFF, which counts as negative.
bool StringLess(const String& a, const String& b);
/// Wide text: unsigned units; a text that ends first sorts first.
bool StringLess(const StringW& a, const StringW& b);

/// The integer part of a 16.16 word toward zero, sign kept: -1.5 gives -1.
i32 FixedIntegerPart(Fixed value);

template <typename T>
inline constexpr bool kIsOrderedValue =
    std::is_arithmetic_v<T> || std::same_as<T, Fixed> || std::same_as<T, String> || std::same_as<T, StringW>;

template <typename T>
bool VariantLess(const T& a, const T& b) {
  static_assert(kIsOrderedValue<T>, "only ordered value types sort");
  if constexpr (std::same_as<T, Fixed>) {
    return a.value < b.value;
  } else if constexpr (std::same_as<T, String> || std::same_as<T, StringW>) {
    return StringLess(a, b);
  } else {
    return a < b;  // bool: false before true; floats: false when a NaN takes part
  }
}

template <typename T>
float VariantAsFloat(const T& value) {
  if constexpr (std::same_as<T, bool>) {
    return value ? 1.0f : 0.0f;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<float>(value);
  } else if constexpr (std::same_as<T, Fixed>) {
    return value.ToFloat();
  } else {
    return 0.0f;
  }
}

template <typename T>
i32 VariantAsInt(const T& value) {
  if constexpr (std::same_as<T, bool>) {
    return value ? 1 : 0;
  } else if constexpr (std::integral<T>) {
    // Wider values keep their low 32 bits; unsigned ones read as signed.
    return static_cast<i32>(static_cast<u32>(value));
  } else if constexpr (std::same_as<T, Real32>) {
    return SaturatingCast<i32>(value);
  } else if constexpr (std::same_as<T, Fixed>) {
    return FixedIntegerPart(value);
  } else {
    return 0;
  }
}

/// 8- and 16-bit integers print as their 32-bit forms ("%d" or "%u").
template <typename T>
using TPromoted = std::conditional_t<std::is_signed_v<T>, i32, u32>;

template <typename T>
String VariantText(const T& value) {
  if constexpr (std::same_as<T, String>) {
    return value;
  } else if constexpr (std::same_as<T, StringW>) {
    return String(value.GetCStr(), value.GetLength());  // each unit cut to 8 bits
  } else if constexpr (std::same_as<T, Fixed>) {
    return ToString(value.value);  // the raw word, not converted
  } else if constexpr (std::integral<T> && !std::same_as<T, bool> && sizeof(T) < 4) {
    return ToString(static_cast<TPromoted<T>>(value));
  } else {
    return ToString(value);
  }
}

template <typename T>
StringW VariantTextW(const T& value) {
  if constexpr (std::same_as<T, StringW>) {
    return value;
  } else if constexpr (std::same_as<T, String>) {
    return StringW(value.GetCStr(), value.GetLength());  // each byte widened as signed
  } else if constexpr (std::same_as<T, Fixed>) {
    return ToStringW(value.value);
  } else if constexpr (std::integral<T> && !std::same_as<T, bool> && sizeof(T) < 4) {
    return ToStringW(static_cast<TPromoted<T>>(value));
  } else {
    return ToStringW(value);
  }
}

}  // namespace detail

template <typename T>
class TVariant : public CVariant {
  VOST_INLINE_RTTI(TVariantValueName<T>::kName, CVariant)

 public:
  /// Unbound, holding a zero value (the strings empty).
  TVariant() : m_value(), m_pValue(&m_value) {}
  /// Bound to `storage` when it is not null, else unbound; either way the
  /// value becomes `initial` (unless `initial` is the storage itself).
  TVariant(const T& initial, T* storage) : m_value(), m_pValue(storage ? storage : &m_value) {
    if (m_pValue != &initial) *m_pValue = initial;
  }
  // A copy would point into the source: copies are Clone and Assign.
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;

  /// `other` as a variant of this value type, or null.
  static const TVariant* Accepted(const CVariant* other) { return KindCast<TVariant>(other); }

  void Assign(const CVariant* other) override { TryAssign(other); }

  bool TryAssign(const CVariant* other) override {
    const TVariant* source = Accepted(other);
    if (!source) return false;
    *m_pValue = *source->m_pValue;
    return true;
  }

  bool Equals(const CVariant* other) const override {
    const TVariant* source = Accepted(other);
    return source && *m_pValue == *source->m_pValue;
  }

  bool Compare(const CVariant* other, u32 relation) const override {
    if (relation == kRelationAny) return true;
    if (Equals(other)) return false;  // equal values are neither less nor greater
    if (!other || !IsOrdered() || !Accepted(other)) return false;
    if (relation == kRelationLess) return Less(other);
    if (relation == kRelationGreater) return !Less(other);
    return false;
  }

  String ToString() const override { return detail::VariantText(*m_pValue); }
  StringW ToStringW() const override { return detail::VariantTextW(*m_pValue); }
  bool IsString() const override { return std::same_as<T, String>; }
  bool IsBool() const override { return std::same_as<T, bool>; }

  T m_value;
  T* m_pValue;
};

}  // namespace vost
