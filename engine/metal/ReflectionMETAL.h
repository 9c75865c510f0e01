#pragma once

// What a Metal program learns about itself by reflection, in plain data:
//
// - the reflection pipeline: the vertex function alone, labelled "reflection
//   compiler", its attributes in the order Metal reports them, each given a
//   format and size by its name and packed one after another into buffer 0,
//   no colour attachment and format 55 (R32Float) as the depth attachment's;
// - the uniform block: the first vertex argument whose buffer holds a
//   struct, with the buffer's size;
// - a uniform's byte offset, searched by name through the block's members
//   and the members of nested structs.
//
// Names are compared exactly. Pure functions.
//
// Internal to the metal library: the Metal program cache's reflection.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"

namespace vost {

/// The label of the pipelines made only to reflect a function.
inline constexpr const char* kReflectionLabel = "reflection compiler";
/// ArgumentInfo | BufferTypeInfo: the arguments and their buffers' structs.
inline constexpr u64 kReflectionOptions = kMTLPipelineOptionArgumentInfo | kMTLPipelineOptionBufferTypeInfo;

/// The Metal vertex format and byte size that an attribute of this name gets
/// ("position" float3, "uv0" float2, "color" four normalised bytes, ...),
/// and true; an unknown name leaves both as they are, and false.
bool GetAttributeLayout(const char* name, u64& format, u32& size);

/// Attributes 0 to count - 1 (at most kMetalVertexAttributes) of `out` for
/// attributes named `names` in reported order, all in buffer 0; returns the
/// stride (the final running offset). An attribute of an unknown name takes
/// no room and keeps the format `out` gave it.
u32 BuildReflectionLayout(const char* const* names, u32 count, SMetalVertexDescriptor& out);

/// The descriptor a vertex function is reflected with.
SMetalPipelineDesc MakeReflectionPipeline(const SMetalFunction& vertex);

/// The first vertex argument that holds a struct: its struct in `type` and
/// its size in `size`. False (null and 0) when there is none.
bool FindUniformBlock(const SMetalPipelineReflection& reflection, const SMetalStructType*& type, u32& size);

/// The byte offset of member `name`, searched in member order: a name match
/// gives base + its offset; a struct member is searched into with base + its
/// offset; arrays are not. -1 when absent, for a null struct or name.
i32 FindMemberOffset(const SMetalStructType* type, const char* name, i32 base = 0);

}  // namespace vost
