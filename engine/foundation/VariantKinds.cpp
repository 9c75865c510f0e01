#include "foundation/VariantKinds.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace vost {

// A database holds a value object per parameter: a value of 4 bytes takes
// the counted header's last 4 (see CRefObject), and 12 bytes start there.
static_assert(sizeof(void*) != 8 || sizeof(CVariantI32) == 32, "a 4-byte value fills the header's tail");
static_assert(sizeof(void*) != 8 || sizeof(CVariantVec3) == 40, "a 12-byte value starts in the header's tail");

namespace {

/// The stored bytes of a value type whose whole stored form is taken in one
/// piece and turned into the value at once (0: the kind reads it field by
/// field, as its Read does).
template <typename T>
constexpr u32 kStoredBytes = std::is_integral_v<T> && !std::is_same_v<T, bool> ? sizeof(T) : 0;
template <>
constexpr u32 kStoredBytes<bool> = 1;
template <>
constexpr u32 kStoredBytes<Real32> = 4;
template <>
constexpr u32 kStoredBytes<Vec2> = 8;
template <>
constexpr u32 kStoredBytes<Vec3> = 12;
template <>
constexpr u32 kStoredBytes<Color4> = 16;
template <>
constexpr u32 kStoredBytes<Rect> = 16;

/// Word `i` of a stored value as the real it stands for (16.16).
float RealAt(const u8* bytes, u32 i) {
  i32 word;
  std::memcpy(&word, bytes + 4 * i, 4);
  return FixedToFloat(word);
}

/// The value that kStoredBytes<T> bytes stand for, as the chunk reader's
/// typed reads make it.
template <typename T>
T StoredValue(const u8* bytes) {
  if constexpr (std::is_same_v<T, bool>) {
    return bytes[0] != 0;
  } else if constexpr (std::is_integral_v<T>) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else if constexpr (std::is_same_v<T, Real32>) {
    return RealAt(bytes, 0);
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return Vec2{RealAt(bytes, 0), RealAt(bytes, 1)};
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return Vec3{RealAt(bytes, 0), RealAt(bytes, 1), RealAt(bytes, 2)};
  } else {
    return T{RealAt(bytes, 0), RealAt(bytes, 1), RealAt(bytes, 2), RealAt(bytes, 3)};
  }
}

/// The creators of a scalar kind. A database holds a value object per
/// parameter: the stream creator takes the slot, then the value, and makes
/// the object holding it in one construction, without the call through Read.
/// Where the stream's memory does not hold the whole value (or the kind has
/// no one-piece form), the value is read into a default object as its Read
/// would. Results, the bytes taken and the failures are those of
/// TClassCreators.
template <typename Kind, typename T>
struct TValueCreators {
  static CSerializable* CreateFromStream(const CClassRecord&, CChunkReader& reader) {
    void* slot = Kind::operator new(sizeof(Kind), std::nothrow);
    if (!slot) return nullptr;
    constexpr u32 kBytes = kStoredBytes<T>;
    if constexpr (kBytes != 0) {
      if (const u8* bytes = reader.TakeFromView(kBytes)) return ::new (slot) Kind(StoredValue<T>(bytes), nullptr);
    }
    Kind* object = ::new (slot) Kind();
    if (detail::ReadVariantValue(reader, object->m_value)) return object;
    delete object;
    return nullptr;
  }
  static CSerializable* Create(const CClassRecord&) { return new (std::nothrow) Kind(); }

  static constexpr SClassCreators kTable = {&CreateFromStream, &Create, &Kind::ms_RTTI};
};

}  // namespace

#define VOST_DEFINE_VARIANT_KIND(Class, Type, tag, kindName) \
  VOST_DEFINE_RTTI(Class, #Class, TVariant<Type>);           \
  ::vost::CClassRecord Class::ms_ClassRecord = {&TValueCreators<Class, Type>::kTable, 0, 0, FourCC(tag), kindName, 0}

VOST_DEFINE_VARIANT_KIND(CVariantI8, i8, "_SI8", "byte");
VOST_DEFINE_VARIANT_KIND(CVariantUI8, u8, "_UI8", "ubyte");
VOST_DEFINE_VARIANT_KIND(CVariantI16, i16, "SI16", "short");
VOST_DEFINE_VARIANT_KIND(CVariantUI16, u16, "UI16", "ushort");
VOST_DEFINE_VARIANT_KIND(CVariantI32, i32, "SI32", "int");
VOST_DEFINE_VARIANT_KIND(CVariantUI32, u32, "UI32", "uint");
VOST_DEFINE_VARIANT_KIND(CVariantI64, i64, "SI64", "int64");
VOST_DEFINE_VARIANT_KIND(CVariantUI64, u64, "UI64", "uint64");
VOST_DEFINE_VARIANT_KIND(CVariantBool, bool, "bool", "bool");
VOST_DEFINE_VARIANT_KIND(CVariantReal, Real32, "REAL", "real");
VOST_DEFINE_VARIANT_KIND(CVariantR32, Real32, "_R32", "float");
VOST_DEFINE_VARIANT_KIND(CVariantFixed, Fixed, "FIXD", "fixed");
VOST_DEFINE_VARIANT_KIND(CVariantVec2, Vec2, "VEC2", "vec2");
VOST_DEFINE_VARIANT_KIND(CVariantVec2f, Vec2, "VE2F", "vec2f");
VOST_DEFINE_VARIANT_KIND(CVariantVec2x, Vec2x, "VE2X", "vec2x");
VOST_DEFINE_VARIANT_KIND(CVariantVec3, Vec3, "VEC3", "vec3");
VOST_DEFINE_VARIANT_KIND(CVariantVec3f, Vec3, "VE3F", "vec3f");
VOST_DEFINE_VARIANT_KIND(CVariantVec3x, Vec3x, "VE3X", "vec3x");
VOST_DEFINE_VARIANT_KIND(CVariantColor4, Color4, "COL4", "argb");
VOST_DEFINE_VARIANT_KIND(CVariantRect, Rect, "RECT", "rect");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix33, Matrix33, "MT33", "matrix33");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix33f, Matrix33, "M33F", "matrix33f");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix33x, Matrix33x, "M33X", "matrix33x");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix43, Matrix43, "MT43", "matrix43");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix43f, Matrix43, "M43F", "matrix43f");
VOST_DEFINE_VARIANT_KIND(CVariantMatrix43x, Matrix43x, "M43X", "matrix43x");
VOST_DEFINE_VARIANT_KIND(CVariantString, String, "STRI", "string");
VOST_DEFINE_VARIANT_KIND(CVariantStringW, StringW, "STRW", "stringw");

#undef VOST_DEFINE_VARIANT_KIND

}  // namespace vost
