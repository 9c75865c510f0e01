#pragma once

// The 28 scalar variant kinds. Each is a class of its own over the TVariant<T>
// of its value type, with its own type record (named after the class) and
// class record (tag and kind name below, versions 0 to 0, registry id 0). The
// kind adds what TVariant<T> leaves to it: the stored form, Clone, the order
// of the ordered kinds and the numeric views.
//
//   kind        tag    class                value
//   "byte"      _SI8   CVariantI8           i8
//   "ubyte"     _UI8   CVariantUI8          u8
//   "short"     SI16   CVariantI16          i16
//   "ushort"    UI16   CVariantUI16         u16
//   "int"       SI32   CVariantI32          i32
//   "uint"      UI32   CVariantUI32         u32
//   "int64"     SI64   CVariantI64          i64
//   "uint64"    UI64   CVariantUI64         u64
//   "bool"      bool   CVariantBool         bool
//   "real"      REAL   CVariantReal         Real32
//   "float"     _R32   CVariantR32          Real32
//   "fixed"     FIXD   CVariantFixed        Fixed
//   "vec2"      VEC2   CVariantVec2         Vec2
//   "vec2f"     VE2F   CVariantVec2f        Vec2
//   "vec2x"     VE2X   CVariantVec2x        Vec2x
//   "vec3"      VEC3   CVariantVec3         Vec3
//   "vec3f"     VE3F   CVariantVec3f        Vec3
//   "vec3x"     VE3X   CVariantVec3x        Vec3x
//   "argb"      COL4   CVariantColor4       Color4
//   "rect"      RECT   CVariantRect         Rect
//   "matrix33"  MT33   CVariantMatrix33     Matrix33
//   "matrix33f" M33F   CVariantMatrix33f    Matrix33
//   "matrix33x" M33X   CVariantMatrix33x    Matrix33x
//   "matrix43"  MT43   CVariantMatrix43     Matrix43
//   "matrix43f" M43F   CVariantMatrix43f    Matrix43
//   "matrix43x" M43X   CVariantMatrix43x    Matrix43x
//   "string"    STRI   CVariantString       String
//   "stringw"   STRW   CVariantStringW      StringW
//
// Ordered kinds: the integers, bool, the reals, "fixed" and the strings. Only
// the integers, bool, the reals and "fixed" have numeric views.

#include "foundation/VariantValue.h"

#include <new>

namespace vost {

/// The concrete layer shared by every scalar kind; Derived is the kind's class.
template <typename Derived, typename T>
class TVariantKind : public TVariant<T> {
 public:
  TVariantKind() = default;
  TVariantKind(const T& initial, T* storage) : TVariant<T>(initial, storage) {}

  bool Read(CChunkReader& reader) override { return detail::ReadVariantValue(reader, *this->m_pValue); }
  bool Write(CChunkWriter& writer) const override { return detail::WriteVariantValue(writer, *this->m_pValue); }

  TSmartPtr<CVariant> Clone() const override { return TSmartPtr<CVariant>(new (std::nothrow) Derived()); }

  bool Less(const CVariant* other) const override {
    if constexpr (detail::kIsOrderedValue<T>) {
      const TVariant<T>* source = TVariant<T>::Accepted(other);
      return source && detail::VariantLess(*this->m_pValue, *source->m_pValue);
    } else {
      return false;
    }
  }
  bool IsOrdered() const override { return detail::kIsOrderedValue<T>; }

  float AsFloat() const override { return detail::VariantAsFloat(*this->m_pValue); }
  i32 AsInt() const override { return detail::VariantAsInt(*this->m_pValue); }
};

#define VOST_VARIANT_KIND(Class, Type)                                            \
  class Class final : public TVariantKind<Class, Type> {                          \
    VOST_DECLARE_RTTI()                                                           \
    VOST_DECLARE_CLASS_RECORD()                                                   \
                                                                                  \
   public:                                                                        \
    Class() = default;                                                            \
    Class(const Type& initial, Type* storage) : TVariantKind(initial, storage) {} \
  }

VOST_VARIANT_KIND(CVariantI8, i8);
VOST_VARIANT_KIND(CVariantUI8, u8);
VOST_VARIANT_KIND(CVariantI16, i16);
VOST_VARIANT_KIND(CVariantUI16, u16);
VOST_VARIANT_KIND(CVariantI32, i32);
VOST_VARIANT_KIND(CVariantUI32, u32);
VOST_VARIANT_KIND(CVariantI64, i64);
VOST_VARIANT_KIND(CVariantUI64, u64);
VOST_VARIANT_KIND(CVariantBool, bool);
VOST_VARIANT_KIND(CVariantReal, Real32);
VOST_VARIANT_KIND(CVariantR32, Real32);
VOST_VARIANT_KIND(CVariantFixed, Fixed);
VOST_VARIANT_KIND(CVariantVec2, Vec2);
VOST_VARIANT_KIND(CVariantVec2f, Vec2);
VOST_VARIANT_KIND(CVariantVec2x, Vec2x);
VOST_VARIANT_KIND(CVariantVec3, Vec3);
VOST_VARIANT_KIND(CVariantVec3f, Vec3);
VOST_VARIANT_KIND(CVariantVec3x, Vec3x);
VOST_VARIANT_KIND(CVariantColor4, Color4);
VOST_VARIANT_KIND(CVariantRect, Rect);
VOST_VARIANT_KIND(CVariantMatrix33, Matrix33);
VOST_VARIANT_KIND(CVariantMatrix33f, Matrix33);
VOST_VARIANT_KIND(CVariantMatrix33x, Matrix33x);
VOST_VARIANT_KIND(CVariantMatrix43, Matrix43);
VOST_VARIANT_KIND(CVariantMatrix43f, Matrix43);
VOST_VARIANT_KIND(CVariantMatrix43x, Matrix43x);
VOST_VARIANT_KIND(CVariantString, String);
VOST_VARIANT_KIND(CVariantStringW, StringW);

#undef VOST_VARIANT_KIND

}  // namespace vost
