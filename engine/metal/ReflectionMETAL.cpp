#include "metal/ReflectionMETAL.h"

#include <cstring>

namespace vost {

namespace {

struct SLayoutRow {
  const char* const* m_ppNames;
  u64 m_uFormat;
  u32 m_uSize;
};

constexpr const char* kFloat3Names[] = {"position",     "normal",        "tangent",        "binormal", "attribPos",
                                        "attribNormal", "attribTangent", "attribBinormal", nullptr};
constexpr const char* kFloat2Names[] = {"uv",        "uv0",       "uv1",       "uv2",       "uv3",
                                        "attribUV0", "attribUV1", "attribUV2", "attribUV3", nullptr};
constexpr const char* kColorNames[] = {"color",        "color0",       "color1", "attribColor",
                                       "attribColor0", "attribColor1", nullptr};
constexpr const char* kWeightNames[] = {"weight", "attribWeight", nullptr};
constexpr const char* kIndexNames[] = {"index", "attribIndex", nullptr};

constexpr SLayoutRow kLayoutRows[] = {
    {kFloat3Names, kMTLVertexFloat3, 12},         {kFloat2Names, kMTLVertexFloat2, 8},
    {kColorNames, kMTLVertexUChar4Normalized, 4}, {kWeightNames, kMTLVertexUChar4Normalized, 4},
    {kIndexNames, kMTLVertexUChar4, 4},
};

}  // namespace

void GetAttributeLayout(const char* name, u64& format, u32& size) {
  format = kMTLVertexInvalid;
  size = 0;
  if (!name) return;
  for (const SLayoutRow& row : kLayoutRows) {
    for (const char* const* candidate = row.m_ppNames; *candidate; ++candidate) {
      if (std::strcmp(*candidate, name) == 0) {
        format = row.m_uFormat;
        size = row.m_uSize;
        return;
      }
    }
  }
}

u32 BuildReflectionLayout(const char* const* names, u32 count, SReflectedAttribute* out) {
  u32 offset = 0;
  for (u32 i = 0; i < count; ++i) {
    u32 size = 0;
    out[i].m_uBufferIndex = 0;
    out[i].m_uOffset = offset;
    GetAttributeLayout(names[i], out[i].m_uFormat, size);
    offset += size;
  }
  return offset;
}

i32 FindMemberOffset(const SMetalStructType* type, const char* name, i32 base) {
  if (!type || !name) return -1;
  for (u32 i = 0; i < type->m_uCount; ++i) {
    const SMetalStructMember& member = type->m_pMembers[i];
    const i32 offset = base + static_cast<i32>(member.m_uOffset);
    if (member.m_pName && std::strcmp(member.m_pName, name) == 0) return offset;
    if (member.m_uDataType == kMTLDataTypeStruct) {
      const i32 found = FindMemberOffset(member.m_pStruct, name, offset);
      if (found >= 0) return found;
    }
  }
  return -1;
}

}  // namespace vost
