#pragma once

// CVariantFactory: hands the variant kinds' class records to an object
// registry, unchanged (they keep registry id 0). Databases know the 24 basic
// kinds; resource files know all 34.

#include "database/ObjectRegistry.h"

namespace vost {

class CVariantFactory {
 public:
  /// The 18 basic scalar kinds and the six array kinds, in this order: uint64,
  /// int64, uint, int, ushort, short, ubyte, byte, bool, real, vec3, vec2,
  /// matrix43, matrix33, argb, rect, string, stringw, int_array, uint_array,
  /// real_array, vec3_array, string_array, stringw_array.
  static void RegisterBasicTypes(CObjectRegistry& registry);
  /// The basic kinds, then fixed, vec3x, vec2x, matrix43x, matrix33x, float,
  /// vec3f, vec2f, matrix43f, matrix33f.
  static void RegisterAllTypes(CObjectRegistry& registry);
};

}  // namespace vost
