// The reflection pipeline's descriptor and vertex layout by attribute name,
// the uniform block among a function's arguments, and the search for a
// uniform's byte offset through nested structs.

#include "metal/ReflectionMETAL.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {
namespace {

// Each offset is the sum of the sizes before it: position takes 12 bytes, uv0 8 and color 4, which
// gives 0, 12 and 20. The return value is the sum after the last one, 24, and serves as the
// stride.
TEST(ReflectionMETAL, AttributesArePackedByName) {
  const char* names[] = {"position", "uv0", "color"};
  SMetalVertexDescriptor out;
  EXPECT_EQ(BuildReflectionLayout(names, 3, out), 24u);
  EXPECT_EQ(out.m_uAttributeCount, 3u);
  EXPECT_EQ(out.m_aAttributes[0].m_uOffset, 0u);
  EXPECT_EQ(out.m_aAttributes[0].m_uFormat, kMTLVertexFloat3);
  EXPECT_EQ(out.m_aAttributes[1].m_uOffset, 12u);
  EXPECT_EQ(out.m_aAttributes[1].m_uFormat, kMTLVertexFloat2);
  EXPECT_EQ(out.m_aAttributes[2].m_uOffset, 20u);
  EXPECT_EQ(out.m_aAttributes[2].m_uFormat, kMTLVertexUChar4Normalized);
  // The attributes are interleaved in one vertex buffer, so all share index 0 and only their
  // offsets tell them apart.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(out.m_aAttributes[i].m_uBufferIndex, 0u);
}

TEST(ReflectionMETAL, LayoutTable) {
  struct Case {
    const char* name;
    u64 format;
    u32 size;
  };
  // An unknown name leaves the format and size as they were (99).
  const Case cases[] = {
      {"attribBinormal", 30, 12},
      {"uv", 29, 8},
      {"attribUV3", 29, 8},
      {"color1", 9, 4},
      {"attribWeight", 9, 4},
      {"index", 3, 4},
      {"attribIndex", 3, 4},
      {"Position", 99, 99},
      {"uv4", 99, 99},
      {"", 99, 99},
  };
  // The value 99 does two jobs: it marks an output that was not written, and as the expected
  // format it means the lookup must return false. A known name therefore can't be listed with
  // format 99. "Position" is in the table because names match by case.
  for (const Case& c : cases) {
    u64 format = 99;
    u32 size = 99;
    EXPECT_EQ(GetAttributeLayout(c.name, format, size), c.format != 99) << c.name;
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  // The unknown name stands between two known ones so that a gap would show: 12 for position, 0
  // for mystery and 12 for normal make 24, with normal at 12.
  const char* names[] = {"position", "mystery", "normal"};
  SMetalVertexDescriptor out;
  EXPECT_EQ(BuildReflectionLayout(names, 3, out), 24u);
  EXPECT_EQ(out.m_aAttributes[2].m_uOffset, 12u) << "an unknown attribute takes no room";
  EXPECT_EQ(out.m_aAttributes[1].m_uFormat, u64(kMTLVertexInvalid)) << "nor a format";
}

// Attribute 0 has a Float3 format before the names are looked up, and an unknown name overwrites
// nothing. The same kind of name at index 2 therefore reads Invalid, while at index 0 it reads
// Float3. The stride of 8 counts uv0 alone.
TEST(ReflectionMETAL, AnUnknownFirstAttributeKeepsTheFloat3OfAttributeZero) {
  const char* names[] = {"mystery", "uv0", "riddle"};
  const SMetalFunction vertex{7, "vs", kMTLFunctionTypeVertex, names, 3};
  const SMetalPipelineDesc desc = MakeReflectionPipeline(vertex);
  EXPECT_EQ(desc.m_Vertex.m_aAttributes[0].m_uFormat, u64(kMTLVertexFloat3));
  EXPECT_EQ(desc.m_Vertex.m_aAttributes[1].m_uOffset, 0u) << "the unknown attribute took no room";
  EXPECT_EQ(desc.m_Vertex.m_aAttributes[1].m_uFormat, u64(kMTLVertexFloat2));
  EXPECT_EQ(desc.m_Vertex.m_aAttributes[2].m_uFormat, u64(kMTLVertexInvalid));
  EXPECT_EQ(desc.m_Vertex.m_uStride, 8u);
}

TEST(ReflectionMETAL, TheReflectionPipelineHasTheVertexFunctionAlone) {
  const char* names[] = {"position", "uv0", "color"};
  const SMetalFunction vertex{7, "vs", kMTLFunctionTypeVertex, names, 3};
  const SMetalPipelineDesc desc = MakeReflectionPipeline(vertex);
  EXPECT_STREQ(desc.m_pLabel, "reflection compiler");
  EXPECT_EQ(desc.m_hVertexFunction, 7u);
  EXPECT_EQ(desc.m_hFragmentFunction, 0u);
  EXPECT_EQ(desc.m_Vertex.m_uAttributeCount, 3u);
  EXPECT_EQ(desc.m_Vertex.m_aAttributes[2].m_uOffset, 20u);
  EXPECT_EQ(desc.m_Vertex.m_uStride, 24u);
  EXPECT_EQ(desc.m_Vertex.m_uStepFunction, u64(kMTLStepFunctionPerVertex));
  EXPECT_EQ(desc.m_Vertex.m_uStepRate, 1u);
  EXPECT_EQ(desc.m_uColorFormat, u32(kMTLPixelInvalid));
  EXPECT_EQ(desc.m_uDepthFormat, 55u);
  EXPECT_FALSE(desc.m_bBlending);

  // With no names nothing is packed, so the stride stays 0 even though one attribute is counted.
  const SMetalFunction bare{8, "vs_bare", kMTLFunctionTypeVertex, nullptr, 0};
  const SMetalPipelineDesc plain = MakeReflectionPipeline(bare);
  EXPECT_EQ(plain.m_Vertex.m_uAttributeCount, 1u) << "attribute 0 is set whatever the function reports";
  EXPECT_EQ(plain.m_Vertex.m_aAttributes[0].m_uFormat, u64(kMTLVertexFloat3));
  EXPECT_EQ(plain.m_Vertex.m_uStride, 0u);
}

TEST(ReflectionMETAL, TheUniformBlockIsTheFirstStructBuffer) {
  const SMetalStructMember members[] = {{"a", 0, kMTLDataTypeNone, nullptr}};
  // Both types share one member list because the search is judged by the address of the type it
  // returns, not by its members.
  const SMetalStructType first{members, 1}, second{members, 1};
  struct Case {
    std::vector<SMetalArgument> arguments;
    const SMetalStructType* type;
    u32 size;
  };
  const SMetalArgument stageIn{"vertexBuffer.0", kMTLArgumentTypeBuffer, 0, kMTLDataTypeNone, nullptr, 0};
  const SMetalArgument untyped{"u", kMTLArgumentTypeBuffer, 1, kMTLDataTypeStruct, nullptr, 32};
  const SMetalArgument notStruct{"v", kMTLArgumentTypeBuffer, 2, kMTLDataTypeArray, &second, 48};
  const SMetalArgument block{"w", kMTLArgumentTypeBuffer, 3, kMTLDataTypeStruct, &first, 64};
  const SMetalArgument later{"x", kMTLArgumentTypeBuffer, 4, kMTLDataTypeStruct, &second, 80};
  // An argument needs both the struct data type and a struct type pointer; each of the first three
  // lacks at least one. In the last case later wins over block although its index is 4 against 3,
  // so the order of the list decides.
  const Case cases[] = {
      {{}, nullptr, 0},
      {{stageIn, untyped, notStruct}, nullptr, 0},
      {{stageIn, untyped, notStruct, block, later}, &first, 64},
      {{later, block}, &second, 80},
  };
  for (const Case& c : cases) {
    const SMetalPipelineReflection reflection{c.arguments.data(), u32(c.arguments.size())};
    // The outputs start as a valid pointer and 99, so a failed search passes only if it writes
    // null and 0 itself.
    const SMetalStructType* type = &first;
    u32 size = 99;
    EXPECT_EQ(FindUniformBlock(reflection, type, size), c.type != nullptr);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
  }
}

// A nested member's offset is its own plus that of each struct around it: v3Diffuse in light is
// 128 + 16 = 144. The search enters a struct when it reaches it, so this one is found before the
// outer v3Diffuse at 160.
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
  // Offset 0 is a valid result, which is why failure is reported as -1 and callers can't test for
  // zero.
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
