#pragma once

// The renderer's shared vocabulary: primitive kinds, data types, stream usage
// bits and the OpenGL ES component-type numbers that vertex formats answer
// with. Numbers only; nothing here allocates or holds state.

#include "foundation/Types.h"

namespace vost {

/// What a draw's vertices or indices make. A draw that names kind 0 takes the
/// kind of its index stream, or of its vertex stream when it has none.
enum EPrimitive : u32 {
  kPrimitiveFromStream = 0,
  kPrimitivePoints = 1,
  kPrimitiveLines = 2,
  kPrimitiveLineStrip = 3,
  kPrimitiveLineLoop = 4,
  kPrimitiveTriangles = 5,
  kPrimitiveTriangleStrip = 6,
  kPrimitiveTriangleFan = 7,
};

/// Index types, and the component types of stored data elsewhere.
enum EDataType : u32 {
  kDataInt8 = 1,
  kDataUInt8 = 2,
  kDataInt16 = 3,
  kDataUInt16 = 4,
  kDataInt32 = 5,
  kDataUInt32 = 6,
  kDataFixed = 7,  // signed 16.16
  kDataFloat = 8,
};

/// Bytes of one element of a data type: 1, 1, 2, 2, 4, 4, 4, 4; 0 for a code
/// outside 1 to 8.
constexpr u32 GetDataTypeSize(u32 type) {
  constexpr u32 kSizes[9] = {0, 1, 1, 2, 2, 4, 4, 4, 4};
  return type <= 8 ? kSizes[type] : 0;
}

/// Primitives drawn from n vertices or indices of a kind (for statistics):
/// points n, lines n / 2, line strip n - 1, line loop n, triangles n / 3,
/// strip and fan n - 2; any other kind 0. Too few elements for one primitive
/// give 0, never a wrapped count.
constexpr u32 GetPrimitiveCount(u32 kind, u32 n) {
  switch (kind) {
    case kPrimitivePoints:
    case kPrimitiveLineLoop:
      return n;
    case kPrimitiveLines:
      return n / 2;
    case kPrimitiveLineStrip:
      return n >= 1 ? n - 1 : 0;
    case kPrimitiveTriangles:
      return n / 3;
    case kPrimitiveTriangleStrip:
    case kPrimitiveTriangleFan:
      return n >= 2 ? n - 2 : 0;
    default:
      return 0;
  }
}

/// Usage hints of a stream (u16). The OpenGL ES device keeps the low three
/// bits of a vertex stream's and the lowest bit of an index stream's.
enum EStreamUsage : u16 {
  /// Uploaded once; the device may drop its own copy, after which a lock
  /// gives null.
  kUsageStatic = 0x1,
  /// An unlock re-specifies the whole buffer instead of patching it.
  kUsageRespecify = 0x2,
  /// With kUsageRespecify: only the locked range is re-specified.
  kUsageRespecifyRange = 0x4,
};

/// The values of a vertex format mask's fields (CVertexStream's table): a
/// format is the OR of one value per attribute present. The position is
/// always there; kVertexPosition3Fixed is its field at 0.
enum EVertexFormat : u32 {
  kVertexPosition3Fixed = 0x0,
  kVertexPosition3Float = 0x1,
  kVertexPosition2Fixed = 0x2,
  kVertexPosition2Float = 0x3,
  kVertexNormalFixed = 0x10,
  kVertexNormalFloat = 0x20,
  kVertexColor = 0x100,
  kVertexUV0Fixed = 0x1000,
  kVertexUV0Float = 0x2000,
  kVertexUV1Fixed = 0x4000,
  kVertexUV1Float = 0x8000,
  kVertexUV2Fixed = 0x10000,
  kVertexUV2Float = 0x20000,
  kVertexUV3Fixed = 0x40000,
  kVertexUV3Float = 0x80000,
  /// Attribute 10: three floats.
  kVertexAttribute10 = 0x100000,
  /// Attribute 11: four unsigned bytes (the field's value 1; 2 means the same).
  kVertexAttribute11 = 0x200000,
  /// Attribute 12: four unsigned bytes.
  kVertexAttribute12 = 0x800000,
};

/// The fields of a vertex format, each whatever its type: the normal, the
/// colour and the first and second texture coordinates.
inline constexpr u32 kFormatNormal = 0xF0;
inline constexpr u32 kFormatColor = 0xF00;
inline constexpr u32 kFormatUV0 = 0x3000;
inline constexpr u32 kFormatUV1 = 0xC000;

/// The OpenGL ES numbers of the component types that vertex formats report
/// (the renderer itself does not include GL).
inline constexpr u32 kGLUnsignedByte = 0x1401;
inline constexpr u32 kGLFloat = 0x1406;
inline constexpr u32 kGLFixed = 0x140C;

}  // namespace vost
