#pragma once

// What a Metal program learns about itself by reflection, in plain data:
//
// - the vertex layout of the reflection pipeline: the vertex function's
//   attributes in the order Metal reports them, each given a format and
//   size by its name and packed one after another into buffer 0;
// - the uniform block's struct, whose members (possibly nested structs) are
//   searched by name for a byte offset.
//
// Names are compared exactly. Pure functions.
//
// Internal to the metal library: the Metal program cache's reflection.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"

namespace vost {

/// One attribute of the reflection pipeline's vertex descriptor.
struct SReflectedAttribute {
  u64 m_uFormat = kMTLVertexInvalid;
  u32 m_uOffset = 0;
  u32 m_uBufferIndex = 0;
};

/// The Metal vertex format and byte size that an attribute of this name gets
/// ("position" float3, "uv0" float2, "color" four normalised bytes, ...); an
/// unknown name gets no format and size 0.
void GetAttributeLayout(const char* name, u64& format, u32& size);

/// Fills `out[0..count)` for attributes named `names` in reported order and
/// returns the stride (the final running offset).
u32 BuildReflectionLayout(const char* const* names, u32 count, SReflectedAttribute* out);

/// The byte offset of member `name`, searched in member order: a name match
/// gives base + its offset; a struct member is searched into with base + its
/// offset; arrays are not. -1 when absent, for a null struct or name.
i32 FindMemberOffset(const SMetalStructType* type, const char* name, i32 base = 0);

}  // namespace vost
