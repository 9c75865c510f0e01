// The Metal program cache and the device's shader-facing side, over the
// recorder's library: building by id, stage checks, the uniform block from a
// reflection pipeline, reflection answers, uniform blocks per use, pipeline
// states from the two functions and the line a refused one logs, and the
// writers and vertex bindings a shader leaves for the draw.

#include "MetalTestSupport.h"
#include "foundation/Log.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/ReflectionMETAL.h"
#include "metal/RenderMETAL.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// The position in this list is the attribute index the tests expect: position 0, normal 1, uv0 2.
// The null ends the list.
constexpr const char* kLitAttributes[] = {"position", "normal", "uv0", nullptr};
// Each entry is a name and a size in bytes, ended by a null name. The sizes are chosen so that the
// 12-byte vector leaves a gap before the next member and the final float leaves one at the end of
// the block.
constexpr SRecordedUniform kLitUniforms[] = {
    {"ModelViewProjection", 64}, {"vecLight", 12}, {"colColor", 16}, {"fScale", 4}, {nullptr, 0}};
constexpr const char* kDepthAttributes[] = {"position", nullptr};
constexpr SRecordedUniform kDepthUniforms[] = {{"ModelViewProjection", 64}, {nullptr, 0}};

// Two functions of each stage, so that a test can ask for a held id with a different pair, or put
// a function in the wrong stage.
constexpr SRecordedFunction kLibrary[] = {
    {"vs_lit", kMTLFunctionTypeVertex, kLitAttributes, kLitUniforms},
    {"fs_lit", kMTLFunctionTypeFragment, nullptr, nullptr},
    {"vs_depth", kMTLFunctionTypeVertex, kDepthAttributes, kDepthUniforms},
    {"fs_other", kMTLFunctionTypeFragment, nullptr, nullptr},
};

class CLineLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    // The arguments are valid only during this call, so the line is formatted at once and kept as
    // a string. Text beyond 511 characters is cut.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    m_Lines.emplace_back(line);
  }
  std::vector<std::string> m_Lines;
};

// The device over this library alone, so that no engine program takes an id.
class ProgramCacheMETAL : public CMetalDeviceTest {
 protected:
  // The base SetUp is deliberately not called, as it would add the engine's functions too. The
  // library has to be in the recorder before StartDevice, and the log can be attached only
  // afterwards, because the cache belongs to the device.
  void SetUp() override {
    ASSERT_TRUE(m_Metal.AddFunctions(kLibrary, 4));
    StartDevice();
    Cache().SetLog(&m_Log);
  }
  void TearDown() override {
    // OneDeviceAtATime destroys the device itself, and Cache() dereferences it, so the pointer is
    // checked first. The log is detached while the cache still exists.
    if (m_spDevice) Cache().SetLog(nullptr);
    CMetalDeviceTest::TearDown();
  }

  CLineLog m_Log;
};

TEST_F(ProgramCacheMETAL, AnIdKeepsItsFirstProgram) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 77, "vs_lit", "fs_lit");
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->GetId(), 77u);
  EXPECT_STREQ(lit->GetVertexFunction()->m_pName, "vs_lit");
  EXPECT_STREQ(lit->GetFragmentFunction()->m_pName, "fs_lit");
  // The counter goes up by one for each program built, from 1 to 2, and does not jump to 78 after
  // id 77.
  EXPECT_EQ(Cache().GetNextId(), 2u) << "a named build also raises the next id";

  const u32 lookups = m_Metal.GetFunctionLookups();
  // The id alone decides: the other function names are ignored and the first program comes back.
  EXPECT_EQ(CMETALProgram::Build(Cache(), 77, "vs_depth", "fs_other"), lit);
  EXPECT_EQ(m_Metal.GetFunctionLookups(), lookups) << "a held id does not touch the library";
  EXPECT_EQ(Cache().GetNextId(), 2u);

  // Id 0 asks the cache to choose, and it takes the next id, 2.
  CMETALProgram* anonymous = CMETALProgram::Build(Cache(), 0, "vs_lit", "fs_lit");
  ASSERT_NE(anonymous, nullptr);
  EXPECT_EQ(anonymous->GetId(), 2u);
  EXPECT_NE(anonymous, lit);
  EXPECT_EQ(Cache().GetProgramCount(), 2u);
}

TEST_F(ProgramCacheMETAL, MissingOrMisplacedFunctionsBuildNothing) {
  struct Case {
    const char* vertex;
    const char* fragment;
  };
  // In order: an unknown vertex name, an unknown fragment name, a fragment function in the vertex
  // place and a vertex function in the fragment place.
  const Case cases[] = {{"vs_none", "fs_lit"}, {"vs_lit", "fs_none"}, {"fs_lit", "fs_lit"}, {"vs_lit", "vs_depth"}};
  for (const Case& c : cases) {
    // Id 5 can be tried in every round because a failed build does not claim it; the depth-only
    // build below still gets it.
    EXPECT_EQ(CMETALProgram::Build(Cache(), 5, c.vertex, c.fragment), nullptr) << c.vertex << " " << c.fragment;
    EXPECT_EQ(Cache().UseById(5), -1);
  }
  EXPECT_EQ(Cache().GetProgramCount(), 0u);
  EXPECT_EQ(Cache().GetNextId(), 1u);

  // A null fragment name is allowed and means no fragment stage, unlike a name the library does
  // not have, which fails the build.
  CMETALProgram* depth = CMETALProgram::Build(Cache(), 5, "vs_depth", nullptr);
  ASSERT_NE(depth, nullptr);
  EXPECT_EQ(depth->GetFragmentFunction(), nullptr) << "a depth-only program";
}

TEST_F(ProgramCacheMETAL, ReflectionAnswersByName) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  ASSERT_NE(lit, nullptr);
  EXPECT_EQ(lit->GetAttributeIndex("position"), 0);
  EXPECT_EQ(lit->GetAttributeIndex("uv0"), 2);
  EXPECT_EQ(lit->GetAttributeIndex("color"), -1);
  EXPECT_EQ(lit->GetAttributeIndex(nullptr), -1);
  // Members at multiples of 16: a float3 takes a float4's room.
  EXPECT_EQ(lit->GetUniformIndex("ModelViewProjection"), 0);
  // The matrix fills bytes 0 to 63, so this vector starts at 64. Its 12 bytes end at 76, and the
  // next member moves up to 80.
  EXPECT_EQ(lit->GetUniformIndex("vecLight"), 64);
  EXPECT_EQ(lit->GetUniformIndex("colColor"), 80);
  EXPECT_EQ(lit->GetUniformIndex("fScale"), 96);
  EXPECT_EQ(lit->GetUniformIndex("colcolor"), -1) << "names are compared exactly";
  EXPECT_EQ(lit->GetUniformIndex(nullptr), -1);
  // The last float ends at byte 100, which rounds up to 112, the next multiple of 16.
  EXPECT_EQ(lit->GetUniformSize(), 112u);
}

TEST_F(ProgramCacheMETAL, TheUniformBlockIsLearntFromAPipelineMadeToReflect) {
  // Counted relative to this point, so pipelines made earlier, while the device was set up, do not
  // matter.
  const u32 before = m_Metal.GetPipelineDescs().GetCount();
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  ASSERT_NE(lit, nullptr);
  ASSERT_EQ(m_Metal.GetPipelineDescs().GetCount(), before + 1) << "one pipeline, for the reflection";
  const SMetalPipelineDesc& reflected = m_Metal.GetPipelineDescs()[before];
  EXPECT_STREQ(reflected.m_pLabel, "reflection compiler");
  EXPECT_EQ(reflected.m_hVertexFunction, lit->GetVertexFunction()->m_hFunction);
  EXPECT_EQ(reflected.m_hFragmentFunction, 0u) << "the vertex function alone";
  // Three floats, three floats and two floats take 12 + 12 + 8 = 32 bytes.
  EXPECT_EQ(reflected.m_Vertex.m_uStride, 32u) << "position, normal, uv0";
  // Descriptions are indexed from 0 but the recorder's handles start at 1, so the description at
  // `before` has handle `before + 1`.
  EXPECT_TRUE(m_Metal.IsPipelineReleased(before + 1)) << "made only to reflect";
  ASSERT_NE(lit->GetUniformStruct(), nullptr);
  EXPECT_EQ(lit->GetUniformStruct()->m_uCount, 4u);
  EXPECT_EQ(lit->GetUniformSize(), 112u) << "the buffer's size as reflection tells it";
  EXPECT_TRUE(m_Log.m_Lines.empty());
}

TEST_F(ProgramCacheMETAL, ARefusedReflectionLeavesNoUniformsAndLogsNothing) {
  // The refusal covers only the build, whose one pipeline is the reflection.
  m_Metal.SetRefusePipelines(true, "reflection refused");
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  m_Metal.SetRefusePipelines(false);
  ASSERT_NE(lit, nullptr) << "the program is built all the same";
  EXPECT_EQ(lit->GetUniformStruct(), nullptr);
  EXPECT_EQ(lit->GetUniformSize(), 0u);
  EXPECT_EQ(lit->GetUniformIndex("ModelViewProjection"), -1);
  EXPECT_EQ(lit->GetAttributeIndex("uv0"), 2) << "attributes come from the function";
  // A program without uniforms can still be made current; it just gets no block to write to.
  EXPECT_EQ(Cache().UseById(1), 1);
  EXPECT_EQ(lit->GetUniformBlock(), nullptr) << "a block of no bytes";
  EXPECT_TRUE(m_Log.m_Lines.empty());
}

TEST_F(ProgramCacheMETAL, ARefusedPipelineIsLoggedOnceWithMetalsReason) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  ASSERT_NE(lit, nullptr);
  m_Metal.SetRefusePipelines(true, "Fragment input(s) `uv0` mismatching vertex shader output type(s)");
  const u64 key = 1ull << 26;
  EXPECT_EQ(lit->GetPipelineState(m_Metal, key), 0u);
  // The second request for the same key returns 0 from what the program remembers, without a
  // second log line.
  EXPECT_EQ(lit->GetPipelineState(m_Metal, key), 0u);
  EXPECT_EQ(m_Log.m_Lines,
            (std::vector<std::string>{
                ">>CMETALProgram ERROR: 'Fragment input(s) `uv0` mismatching vertex shader output type(s)'"}))
      << "once per program and key";
  m_Metal.SetRefusePipelines(false);
  // The recorder would accept the pipeline now, but the refusal is remembered per key. Changing
  // one bit makes a new key, which is tried afresh and succeeds.
  EXPECT_EQ(lit->GetPipelineState(m_Metal, key), 0u) << "the key stays refused";
  EXPECT_NE(lit->GetPipelineState(m_Metal, key | 1), 0u);
  EXPECT_EQ(m_Log.m_Lines.size(), 1u);
}

TEST_F(ProgramCacheMETAL, EveryUseTakesAFreshBlock) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  CMETALProgram* depth = CMETALProgram::Build(Cache(), 2, "vs_depth", nullptr);
  ASSERT_TRUE(lit && depth);
  EXPECT_EQ(lit->GetUniformBlock(), nullptr) << "no block before a use";
  EXPECT_EQ(Cache().GetCurrent(), nullptr);

  // UseById returns 1 when the current program changes, 0 when it was already current and -1 when
  // the id is unknown.
  EXPECT_EQ(Cache().UseById(1), 1);
  u8* first = lit->GetUniformBlock();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Cache().UseById(1), 0) << "already current";
  // The first block takes 112 bytes, rounded up to 128, so the second follows at that distance.
  // Even a repeated use moves on, so values written for an earlier draw are not overwritten.
  EXPECT_EQ(lit->GetUniformBlock(), first + 128) << "a new block, 64-byte aligned";
  EXPECT_EQ(Cache().UseById(3), -1);
  EXPECT_EQ(Cache().GetCurrent(), lit) << "an unknown id changes nothing";
  EXPECT_EQ(Cache().UseById(2), 1);
  EXPECT_EQ(Cache().GetCurrent(), depth);

  // Program 2 was current, so without the reset the use below would return 0.
  m_spDevice->ResetRenderState();
  EXPECT_EQ(Cache().GetCurrent(), nullptr);
  EXPECT_EQ(Cache().UseById(2), 1) << "current again after a reset";
}

TEST_F(ProgramCacheMETAL, PipelineStatesAreMadeFromBothFunctions) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  CMETALProgram* depth = CMETALProgram::Build(Cache(), 2, "vs_depth", nullptr);
  ASSERT_TRUE(lit && depth);
  const u64 key = (1ull << 24) | (1ull << 26);
  // Taken after both builds, because each makes a reflection pipeline of its own. The descriptions
  // from here on are those made by GetPipelineState.
  const u32 reflected = m_Metal.GetPipelineDescs().GetCount();
  const MetalHandle state = lit->GetPipelineState(m_Metal, key);
  ASSERT_NE(state, 0u);
  EXPECT_EQ(lit->GetPipelineState(m_Metal, key), state) << "made once per key";
  ASSERT_EQ(m_Metal.GetPipelineDescs().GetCount(), reflected + 1);
  const SMetalPipelineDesc& desc = m_Metal.GetPipelineDescs()[reflected];
  EXPECT_EQ(desc.m_pLabel, nullptr);
  EXPECT_EQ(desc.m_hVertexFunction, lit->GetVertexFunction()->m_hFunction);
  EXPECT_EQ(desc.m_hFragmentFunction, lit->GetFragmentFunction()->m_hFunction);
  EXPECT_STREQ(m_Metal.FindFunction(desc.m_hFragmentFunction)->m_pName, "fs_lit");
  EXPECT_EQ(desc.m_uDepthFormat, u32(kMTLPixelDepth32Float));

  // The state is looked up within the program, so the depth program makes its own description, the
  // one at `reflected + 1`.
  EXPECT_NE(depth->GetPipelineState(m_Metal, key), state) << "the same key is another state per program";
  EXPECT_EQ(m_Metal.GetPipelineDescs()[reflected + 1].m_hFragmentFunction, 0u);
}

TEST_F(ProgramCacheMETAL, WritersFillTheCurrentProgramsBlock) {
  CMETALProgram* lit = CMETALProgram::Build(Cache(), 1, "vs_lit", "fs_lit");
  ASSERT_NE(lit, nullptr);
  CRenderMETAL& device = *m_spDevice;
  EXPECT_FALSE(device.SetFloatUniform(96, 2.0f)) << "no current program";

  ASSERT_EQ(Cache().UseById(1), 1);
  // The first value in the braces is alpha, here 1.0, but the block receives red, green, blue,
  // alpha: 0.25, 0.5, 0.75, 1.0.
  ASSERT_TRUE(device.SetVec4Uniform(80, Color4{1.0f, 0.25f, 0.5f, 0.75f}));
  float colour[4];
  std::memcpy(colour, lit->GetUniformBlock() + 80, 16);
  EXPECT_EQ(colour[0], 0.25f);
  EXPECT_EQ(colour[3], 1.0f) << "alpha last";
  // A 64-byte matrix at offset 64 would end at 128, past the block's 112 bytes, so the write is
  // refused.
  EXPECT_FALSE(device.SetMatrixUniform(64, Mat44{})) << "does not fit in the 112-byte block";

  Cache().UseById(1);
  ASSERT_TRUE(device.SetFloatUniform(96, 2.0f));
  float scale = 0;
  std::memcpy(&scale, lit->GetUniformBlock() + 96, 4);
  EXPECT_EQ(scale, 2.0f) << "written into the new block";
}

TEST_F(ProgramCacheMETAL, VertexStreamsBindTheComponentsAFormatHas) {
  CRenderMETAL& device = *m_spDevice;
  CVertexStream stream;
  // Float position, normal, colour and first UV set.
  ASSERT_TRUE(stream.Create(0x2121, 3, kPrimitiveTriangles, 0));
  // The second argument picks the component of the stream, which is also the slot it uses, and the
  // third is the shader's attribute index. Component 3 is the first UV set.
  device.SetVertexStream(stream, 3, 2);
  EXPECT_EQ(device.GetUsedSlots(), 0u) << "nothing before the stream's first upload";
  ASSERT_NE(stream.Lock(0, 3), nullptr);
  stream.Unlock();
  device.SetVertexStream(stream, 3, 2);
  device.SetVertexStream(stream, 4, 3);
  // Components 0 and 1, position and normal, are in the format, so only the attribute index can be
  // what stops these two binds.
  device.SetVertexStream(stream, 0, -1);
  device.SetVertexStream(stream, 1, 16);
  EXPECT_EQ(device.GetUsedSlots(), 1u << 3) << "no second UV set; a negative or too high index binds nothing";
  EXPECT_EQ(device.GetHighestAttribute(), 2);
  EXPECT_EQ(device.GetVertexAttribute(2).m_uSlot, 3u);
  // Position takes 12 bytes, the normal 12 and the colour 4, so the UV set starts at 28.
  EXPECT_EQ(device.GetVertexAttribute(2).m_uOffset, 28u);
  EXPECT_EQ(device.GetVertexAttribute(2).m_uFormat, u64(kMTLVertexFloat2));
  device.ClearVertexLayout();
  EXPECT_EQ(device.GetUsedSlots(), 0u);
  // Empty is -1, since 0 is a valid attribute index.
  EXPECT_EQ(device.GetHighestAttribute(), -1);
}

TEST_F(ProgramCacheMETAL, OneDeviceAtATime) {
  EXPECT_EQ(CRenderMETAL::Get(), m_spDevice.get());
  // The device unregisters itself when destroyed. TearDown then finds a null pointer, which it
  // allows for.
  m_spDevice.reset();
  EXPECT_EQ(CRenderMETAL::Get(), nullptr);
}

}  // namespace
}  // namespace vost::test
