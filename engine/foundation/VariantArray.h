#pragma once

// The six array variant kinds: a growable array of one element type held as a
// variant. TVariantArray<T> carries the behaviour; the concrete classes bind it
// to an element type and add their type record, class record, stored form and
// Clone.
//
//   kind             tag    class            element  stored element
//   "int_array"      INTA   CVArrayI32       i32      4 bytes, the value
//   "uint_array"     UINA   CVArrayUI32      u32      4 bytes, the value
//   "real_array"     REAA   CVArrayReal      float    one 16.16 word
//   "vec3_array"     VC3A   CVArrayVec3      Vec3     three 16.16 words
//   "string_array"   STRA   CVArrayString    String   40-byte string record
//   "stringw_array"  STWA   CVArrayStringW   StringW  72-byte string record
//
// Stored form: a u32 count (at most 100000), then the elements. A string
// record is {i32 allocation, u32 length, 32 units}: the writer stores
// {32, length, the text zero-filled to 32 units} and cuts text past 31 units;
// the reader takes only records of inline text (allocation 32 or less) and the
// units before the first zero. Nothing in a record is ever used as an address.
//
// Array kinds accept only arrays of the same element type (an int array and a
// uint array are different kinds), have no order and no numeric value, and are
// never bound: m_pValue always points at the variant's own m_value. The
// variant owns its element storage (string elements' text blocks included).
// One thread at a time.

#include "foundation/Array.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/String.h"
#include "foundation/Variant.h"
#include "foundation/VariantValue.h"
#include "foundation/Vector.h"

#include <new>

namespace vost {

/// The display name of TVariantArray<T>'s type record.
template <typename T>
struct TVariantArrayName;

#define VOST_VARIANT_ARRAY_NAME(Type, name)                         \
  template <>                                                       \
  struct TVariantArrayName<Type> {                                  \
    static constexpr const char* kName = "TVariantArray<" name ">"; \
  }
VOST_VARIANT_ARRAY_NAME(i32, "I32");
VOST_VARIANT_ARRAY_NAME(u32, "UI32");
VOST_VARIANT_ARRAY_NAME(float, "Real");
VOST_VARIANT_ARRAY_NAME(Vec3, "Vec3");
VOST_VARIANT_ARRAY_NAME(String, "String");
VOST_VARIANT_ARRAY_NAME(StringW, "StringW");
#undef VOST_VARIANT_ARRAY_NAME

namespace detail {

/// Units of text a string record carries (the inline capacity less the zero).
inline constexpr i32 kStringRecordText = 31;

#define VOST_VARIANT_ARRAY_ELEMENT(Type, size)                         \
  inline constexpr u32 StoredElementSize(const Type*) { return size; } \
  bool ReadArrayElement(CChunkReader& reader, Type& element);          \
  bool WriteArrayElement(CChunkWriter& writer, const Type& element)
VOST_VARIANT_ARRAY_ELEMENT(i32, 4);
VOST_VARIANT_ARRAY_ELEMENT(u32, 4);
VOST_VARIANT_ARRAY_ELEMENT(float, 4);
VOST_VARIANT_ARRAY_ELEMENT(Vec3, 12);
VOST_VARIANT_ARRAY_ELEMENT(String, 40);
VOST_VARIANT_ARRAY_ELEMENT(StringW, 72);
#undef VOST_VARIANT_ARRAY_ELEMENT

}  // namespace detail

template <typename T>
class TVariantArray : public CVariant {
  VOST_INLINE_RTTI(TVariantArrayName<T>::kName, CVariant)

 public:
  using Array = TArray<T, 0, 8>;

  /// Stored counts above this are rejected.
  static constexpr u32 kMaxStoredCount = 100000;
  static constexpr u32 kStoredElementSize = detail::StoredElementSize(static_cast<const T*>(nullptr));

  TVariantArray() : m_pValue(&m_value) {}
  TVariantArray(const TVariantArray&) = delete;
  TVariantArray& operator=(const TVariantArray&) = delete;

  /// `other` as an array of this element type, or null.
  static const TVariantArray* Accepted(const CVariant* other) { return KindCast<TVariantArray>(other); }

  void Assign(const CVariant* other) override { TryAssign(other); }

  /// Replaces the elements by copies of `other`'s, allocated exactly. When
  /// the storage cannot be allocated the array is left empty (still true).
  bool TryAssign(const CVariant* other) override {
    const TVariantArray* source = Accepted(other);
    if (!source) return false;
    *m_pValue = *source->m_pValue;  // the array's own assignment keeps a self-copy intact
    return true;
  }

  bool Equals(const CVariant* other) const override {
    const TVariantArray* source = Accepted(other);
    if (!source) return false;
    const Array& a = *m_pValue;
    const Array& b = *source->m_pValue;
    if (a.GetCount() != b.GetCount()) return false;
    for (u32 i = 0; i < a.GetCount(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

  /// "[", then " " before the first element and ", " before every later one,
  /// then "]": the ints 1, -2, 3 give "[ 1, -2, 3]", no elements "[]".
  String ToString() const override { return Text<String>(); }
  StringW ToStringW() const override { return Text<StringW>(); }

  Array m_value;
  Array* m_pValue;

 protected:
  /// Reads a count and that many elements, appending them after the elements
  /// already present. On failure the elements read before the failing one
  /// stay.
  bool ReadElements(CChunkReader& reader);
  bool WriteElements(CChunkWriter& writer) const;

 private:
  template <typename S>
  S Text() const;
};

template <typename T>
bool TVariantArray<T>::ReadElements(CChunkReader& reader) {
  u32 count;
  if (!reader.ReadU32(count) || count > kMaxStoredCount) return false;
  Array& array = *m_pValue;
  // Room for the whole count at once, but never for more elements than the
  // rest of the stream can hold: a short record must not reserve megabytes.
  const u32 position = reader.Tell();
  const u32 left = reader.GetLength() > position ? reader.GetLength() - position : 0;
  const u32 fit = left / kStoredElementSize;
  array.Reserve(array.GetCount() + (count < fit ? count : fit));  // without it, growth goes 8 at a time
  for (u32 i = 0; i < count; ++i) {
    T* element = array.AppendNew();
    if (!element) return false;
    if (!detail::ReadArrayElement(reader, *element)) {
      array.RemoveAt(array.GetCount() - 1);
      return false;
    }
  }
  return true;
}

template <typename T>
bool TVariantArray<T>::WriteElements(CChunkWriter& writer) const {
  const Array& array = *m_pValue;
  if (!writer.WriteU32(array.GetCount())) return false;
  for (const T& element : array) {
    if (!detail::WriteArrayElement(writer, element)) return false;
  }
  return true;
}

template <typename T>
template <typename S>
S TVariantArray<T>::Text() const {
  S text;
  text.AppendChar('[');
  const Array& array = *m_pValue;
  for (u32 i = 0; i < array.GetCount(); ++i) {
    if (i > 0) text.AppendChar(',');
    text.AppendChar(' ');
    if constexpr (std::same_as<S, String>) {
      text.Append(detail::VariantText(array[i]));
    } else {
      text.Append(detail::VariantTextW(array[i]));
    }
  }
  text.AppendChar(']');
  return text;
}

/// The concrete layer of the array kinds; Derived is the kind's class.
template <typename Derived, typename T>
class TVArrayKind : public TVariantArray<T> {
 public:
  bool Read(CChunkReader& reader) override { return this->ReadElements(reader); }
  bool Write(CChunkWriter& writer) const override { return this->WriteElements(writer); }
  TSmartPtr<CVariant> Clone() const override { return TSmartPtr<CVariant>(new (std::nothrow) Derived()); }
};

#define VOST_VARIANT_ARRAY_KIND(Class, Type)            \
  class Class final : public TVArrayKind<Class, Type> { \
    VOST_DECLARE_RTTI()                                 \
    VOST_DECLARE_CLASS_RECORD()                         \
  }

VOST_VARIANT_ARRAY_KIND(CVArrayI32, i32);
VOST_VARIANT_ARRAY_KIND(CVArrayUI32, u32);
VOST_VARIANT_ARRAY_KIND(CVArrayReal, float);
VOST_VARIANT_ARRAY_KIND(CVArrayVec3, Vec3);
VOST_VARIANT_ARRAY_KIND(CVArrayString, String);
VOST_VARIANT_ARRAY_KIND(CVArrayStringW, StringW);

#undef VOST_VARIANT_ARRAY_KIND

}  // namespace vost
