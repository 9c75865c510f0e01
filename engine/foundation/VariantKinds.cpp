#include "foundation/VariantKinds.h"

namespace vost {

// A database holds a value object per parameter: a value of 4 bytes takes
// the counted header's last 4 (see CRefObject), and 12 bytes start there.
static_assert(sizeof(void*) != 8 || sizeof(CVariantI32) == 32, "a 4-byte value fills the header's tail");
static_assert(sizeof(void*) != 8 || sizeof(CVariantVec3) == 40, "a 12-byte value starts in the header's tail");

#define VOST_DEFINE_VARIANT_KIND(Class, Type, tag, kindName) \
  VOST_DEFINE_RTTI(Class, #Class, TVariant<Type>);           \
  VOST_DEFINE_CLASS_RECORD(Class, tag, kindName)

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
