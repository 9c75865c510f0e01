/*
 * Works out vertex layouts from attribute names and finds uniforms in reflected argument data.
 * MakeReflectionPipeline starts from a default descriptor, and BuildReflectionLayout fills it by
 * asking GetAttributeLayout for each name's format and size. Once Metal has reflected such a
 * pipeline, FindUniformBlock picks the struct that FindMemberOffset then searches. No state is
 * kept between calls.
 */
#include "metal/ReflectionMETAL.h"

#include <cstring>

namespace vost {

namespace {

struct SLayoutRow {
  const char* const* m_ppNames;
  u64 m_uFormat;
  u32 m_uSize;
};

// Each name list ends in a null pointer, which is what stops the search; a list without it would
// be read past its end.
constexpr const char* kFloat3Names[] = {"position",     "normal",        "tangent",        "binormal", "attribPos",
                                        "attribNormal", "attribTangent", "attribBinormal", nullptr};
constexpr const char* kFloat2Names[] = {"uv",        "uv0",       "uv1",       "uv2",       "uv3",
                                        "attribUV0", "attribUV1", "attribUV2", "attribUV3", nullptr};
constexpr const char* kColorNames[] = {"color",        "color0",       "color1", "attribColor",
                                       "attribColor0", "attribColor1", nullptr};
constexpr const char* kWeightNames[] = {"weight", "attribWeight", nullptr};
constexpr const char* kIndexNames[] = {"index", "attribIndex", nullptr};

// One row per format: a name belongs to one list only, as the first match wins.
constexpr SLayoutRow kLayoutRows[] = {
    {kFloat3Names, kMTLVertexFloat3, 12},         {kFloat2Names, kMTLVertexFloat2, 8},
    {kColorNames, kMTLVertexUChar4Normalized, 4}, {kWeightNames, kMTLVertexUChar4Normalized, 4},
    {kIndexNames, kMTLVertexUChar4, 4},
};

}  // namespace

bool GetAttributeLayout(const char* name, u64& format, u32& size) {
  if (!name) return false;
  for (const SLayoutRow& row : kLayoutRows) {
    for (const char* const* candidate = row.m_ppNames; *candidate; ++candidate) {
      if (std::strcmp(*candidate, name) == 0) {
        format = row.m_uFormat;
        size = row.m_uSize;
        return true;
      }
    }
  }
  return false;
}

u32 BuildReflectionLayout(const char* const* names, u32 count, SMetalVertexDescriptor& out) {
  u32 offset = 0;
  // Names past the descriptor's attribute limit are ignored and add nothing to the stride.
  const u32 used = count < kMetalVertexAttributes ? count : kMetalVertexAttributes;
  for (u32 i = 0; i < used; ++i) {
    SMetalVertexAttribute& attribute = out.m_aAttributes[i];
    u32 size = 0;
    attribute.m_uBufferIndex = 0;
    // The offset is the sum of the sizes before it: position, color and uv0 land at 0, 12 and 16,
    // and the stride is 24.
    attribute.m_uOffset = offset;
    // An unknown name leaves the format as it was: attribute 0 keeps the
    // float3 the descriptor starts with.
    GetAttributeLayout(names[i], attribute.m_uFormat, size);
    // The size was set to 0 for this attribute, so after an unknown name the next one starts at
    // the same offset.
    offset += size;
  }
  // The count only grows, so a caller's preset attribute survives an empty name list.
  if (used > out.m_uAttributeCount) out.m_uAttributeCount = used;
  return offset;
}

SMetalPipelineDesc MakeReflectionPipeline(const SMetalFunction& vertex) {
  SMetalPipelineDesc desc;
  desc.m_pLabel = kReflectionLabel;
  desc.m_hVertexFunction = vertex.m_hFunction;
  desc.m_hFragmentFunction = 0;
  // A reset vertex descriptor with attribute 0 set, for a function that
  // reports no attributes.
  desc.m_Vertex = SMetalVertexDescriptor();
  desc.m_Vertex.m_aAttributes[0] = SMetalVertexAttribute{kMTLVertexFloat3, 0, 0};
  desc.m_Vertex.m_uAttributeCount = 1;
  // Must come after the preset of attribute 0, which the names then overwrite in place.
  desc.m_Vertex.m_uStride = BuildReflectionLayout(vertex.m_ppAttributes, vertex.m_uAttributeCount, desc.m_Vertex);
  desc.m_Vertex.m_uStepFunction = kMTLStepFunctionPerVertex;
  desc.m_Vertex.m_uStepRate = 1;
  desc.m_uColorFormat = kMTLPixelInvalid;
  // Not a depth format: this pipeline draws nothing, it only reflects.
  desc.m_uDepthFormat = kMTLPixelR32Float;
  return desc;
}

bool FindUniformBlock(const SMetalPipelineReflection& reflection, const SMetalStructType*& type, u32& size) {
  type = nullptr;
  size = 0;
  for (u32 i = 0; i < reflection.m_uVertexArgumentCount; ++i) {
    const SMetalArgument& argument = reflection.m_pVertexArguments[i];
    // Both tests are needed: the buffer must have a struct type and also report its data as a
    // struct. Later matching arguments are never looked at.
    if (argument.m_pBufferStructType && argument.m_uBufferDataType == kMTLDataTypeStruct) {
      type = argument.m_pBufferStructType;
      size = argument.m_uBufferDataSize;
      return true;
    }
  }
  return false;
}

// Depth-first search that carries the absolute offset down in base: a member at 16 inside a struct
// at 64 is found at 80.
i32 FindMemberOffset(const SMetalStructType* type, const char* name, i32 base) {
  if (!type || !name) return -1;
  for (u32 i = 0; i < type->m_uCount; ++i) {
    const SMetalStructMember& member = type->m_pMembers[i];
    const i32 offset = base + static_cast<i32>(member.m_uOffset);
    // The name is tested before descending, so a struct member can itself be found by name, and an
    // outer match wins over one nested inside it.
    if (member.m_pName && std::strcmp(member.m_pName, name) == 0) return offset;
    if (member.m_uDataType == kMTLDataTypeStruct) {
      // A struct member without type data is harmless here: the call returns -1 and the loop goes
      // on.
      const i32 found = FindMemberOffset(member.m_pStruct, name, offset);
      if (found >= 0) return found;
    }
  }
  return -1;
}

}  // namespace vost
