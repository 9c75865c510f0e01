// The reflection pipeline's vertex layout by attribute name and the search
// for a uniform's byte offset through nested structs.

#include "metal/ReflectionMETAL.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(ReflectionMETAL, AttributesArePackedByName) {
  const char* names[] = {"position", "uv0", "color"};
  SReflectedAttribute out[3];
  EXPECT_EQ(BuildReflectionLayout(names, 3, out), 24u);
  EXPECT_EQ(out[0].m_uOffset, 0u);
  EXPECT_EQ(out[0].m_uFormat, kMTLVertexFloat3);
  EXPECT_EQ(out[1].m_uOffset, 12u);
  EXPECT_EQ(out[1].m_uFormat, kMTLVertexFloat2);
  EXPECT_EQ(out[2].m_uOffset, 20u);
  EXPECT_EQ(out[2].m_uFormat, kMTLVertexUChar4Normalized);
  for (const SReflectedAttribute& a : out) EXPECT_EQ(a.m_uBufferIndex, 0u);
}

TEST(ReflectionMETAL, LayoutTable) {
  struct Case {
    const char* name;
    u64 format;
    u32 size;
  };
  const Case cases[] = {
      {"attribBinormal", 30, 12},
      {"uv", 29, 8},
      {"attribUV3", 29, 8},
      {"color1", 9, 4},
      {"attribWeight", 9, 4},
      {"index", 3, 4},
      {"attribIndex", 3, 4},
      {"Position", 0, 0},
      {"uv4", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    u64 format = 99;
    u32 size = 99;
    GetAttributeLayout(c.name, format, size);
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  const char* names[] = {"position", "mystery", "normal"};
  SReflectedAttribute out[3];
  EXPECT_EQ(BuildReflectionLayout(names, 3, out), 24u);
  EXPECT_EQ(out[2].m_uOffset, 12u) << "an unknown attribute takes no room";
}

TEST(ReflectionMETAL, MemberOffsetsAreFoundInNestedStructs) {
  const SMetalStructMember lightMembers[] = {
      {"v4Point", 0, kMTLDataTypeNone, nullptr},
      {"v3Diffuse", 16, kMTLDataTypeNone, nullptr},
  };
  const SMetalStructType light{lightMembers, 2};
  const SMetalStructMember arrayMembers[] = {{"hidden", 0, kMTLDataTypeNone, nullptr}};
  const SMetalStructType arrayElement{arrayMembers, 1};
  const SMetalStructMember members[] = {
      {"ModelViewProjection", 0, kMTLDataTypeNone, nullptr},
      {"bones", 64, kMTLDataTypeArray, &arrayElement},
      {"light", 128, kMTLDataTypeStruct, &light},
      {"v3Diffuse", 160, kMTLDataTypeNone, nullptr},
  };
  const SMetalStructType block{members, 4};
  EXPECT_EQ(FindMemberOffset(&block, "ModelViewProjection"), 0);
  EXPECT_EQ(FindMemberOffset(&block, "light"), 128);
  EXPECT_EQ(FindMemberOffset(&block, "v4Point"), 128);
  EXPECT_EQ(FindMemberOffset(&block, "v3Diffuse"), 144) << "the nested member comes first in member order";
  EXPECT_EQ(FindMemberOffset(&block, "hidden"), -1) << "arrays are not searched into";
  EXPECT_EQ(FindMemberOffset(&block, "v4color"), -1);
  EXPECT_EQ(FindMemberOffset(&block, nullptr), -1);
  EXPECT_EQ(FindMemberOffset(nullptr, "light"), -1);
}

}  // namespace
}  // namespace vost::test
