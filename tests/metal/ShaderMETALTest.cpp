// The engine shaders' Metal bodies: the program each record's variant
// picks, what a program binds and writes, a missing function, the light
// map's projectors, the depth program, the copy and the blur, and the state
// a record's flags set and its end restores.

#include "MetalTestSupport.h"
#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "metal/ShaderMETAL.h"
#include "render/ShaderCopy.h"
#include "render/ShaderGaussianBlur.h"
#include "render/Texture.h"
#include "world/SGProjector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Draws records through the engine shaders and reads back which program was picked, what it wrote
// and which state it set. SetUp starts the device, builds one lit triangle and begins a frame;
// TearDown closes it with DrawView before the base tears down, so test bodies need no frame of
// their own. LitRecord makes the record, DrawEntry or BeginMetal runs the shader, and Current and
// Uniform then look at the program the cache holds as current. A second fixture starts the device
// with one function left out, to show what becomes of the variant that needs it.
class ShaderMETAL : public CMetalDeviceTest {
 protected:
  void SetUp() override {
    CMetalDeviceTest::SetUp();
    MakeVertices(m_Lit, 3, 0x2121);
    Device().BeginFrame();
  }
  void TearDown() override {
    m_spView->DrawView();
    CMetalDeviceTest::TearDown();
  }

  /// A record of the lit stream drawn by `shader` (the default shader when
  /// null).
  CRenderCall LitRecord(CShader* shader = nullptr) {
    CRenderCall record = Record(m_Lit);
    if (shader) record.m_pShader = shader;
    return record;
  }
  /// The current program's functions, "vertex/fragment"; "none" without one.
  std::string Current() {
    CMETALProgram* program = Cache().GetCurrent();
    if (!program) return "none";
    // A program may have a vertex function alone; its name then ends in a bare slash, as the depth
    // program's "vs_default_pos/" does.
    const SMetalFunction* fragment = program->GetFragmentFunction();
    return std::string(program->GetVertexFunction()->m_pName) + "/" + (fragment ? fragment->m_pName : "");
  }
  // Copies count 4-byte values from the current program's uniform block, starting where
  // GetUniformIndex says. With no program, or a negative index for an unknown name, the result is
  // empty, so the caller's comparison fails instead of reading outside the block. The bytes are
  // taken as floats, so an integer uniform needs a copy of its own.
  std::vector<float> Uniform(const char* name, u32 count) {
    CMETALProgram* program = Cache().GetCurrent();
    const i32 offset = program ? program->GetUniformIndex(name) : -1;
    if (offset < 0) return {};
    std::vector<float> values(count);
    std::memcpy(values.data(), program->GetUniformBlock() + offset, count * 4);
    return values;
  }
  u32 Draws() const { return m_Metal.CountCommands(kCmdDraw); }

  CVertexStream m_Lit;
  // It has no image; a non-null pointer in slot 0 is enough for a record to count as textured.
  TSmartPtr<CTexture> m_spTexture = new CTexture();
};

// The variant depends on the lit and UV animation flags, the colour mode and whether slot 0 holds
// a texture. Lighting wins over the colour mode: a textured record in mode 2 uses the ucolor pair
// when unlit, but the dynlight and vcolor functions when lit.
TEST_F(ShaderMETAL, EachVariantDrawsWithItsProgram) {
  struct Case {
    u32 flags;
    u32 colorMode;
    bool textured;
    const char* program;
  };
  const Case cases[] = {
      {0, 2, true, "vs_default_ucolor/fs_default_ucolor"},
      {0, 0, true, "vs_default_vcolor/fs_default_vcolor"},
      {0, 1, true, "vs_default_vcolor/fs_default_vcolor_add"},
      {RCF_LIT, 2, true, "vs_default_dynlight/fs_default_vcolor"},
      {RCF_UVANIM, 0, true, "vs_default_uvanim_vcolor/fs_default_vcolor"},
      {RCF_UVANIM | RCF_LIT, 2, true, "vs_default_uvanim_dynlight/fs_default_vcolor"},
      {RCF_UVANIM, 2, false, "vs_default_ucolor_notex/fs_default_ucolor_notex"},  // the animation is not drawn
      {0, 1, false, "vs_default_dynlight/fs_default_vcolor_notex"},               // added colours without a texture
      {RCF_LIT, 0, false, "vs_default_dynlight/fs_default_vcolor_notex"},
  };
  for (const Case& c : cases) {
    CRenderCall record = LitRecord();
    record.m_uFlags = c.flags;
    record.m_eColorMode = c.colorMode;
    record.m_bContextColors = 1;
    record.m_apTextures[0] = c.textured ? m_spTexture.Get() : nullptr;
    // The program name alone is not enough: the last two rows expect the same one, so it is the
    // draw count that shows the last row really drew.
    const u32 draws = Draws();
    Device().DrawEntry(record, 0, 3, 0);
    EXPECT_EQ(Current(), c.program) << c.flags << " " << c.colorMode << " " << c.textured;
    EXPECT_EQ(Draws(), draws + 1);
  }
}

TEST_F(ShaderMETAL, AProgramBindsItsAttributesAndWritesItsUniforms) {
  CRenderCall record = LitRecord();
  record.m_uFlags = RCF_UVANIM;
  record.m_eColorMode = 0;
  record.m_apTextures[0] = m_spTexture.Get();
  record.m_Color = Color4{0.5f, 1.0f, 0.25f, 0.75f};
  record.m_vUVOffset = {0.5f, 0.25f};
  record.m_vUVScale = {2, 3};
  Device().DrawEntry(record, 0, 3, 0);
  ASSERT_EQ(Current(), "vs_default_uvanim_vcolor/fs_default_vcolor");
  // The record keeps alpha first and the uniform has it last, so {0.5, 1, 0.25, 0.75} arrives as
  // {1, 0.25, 0.75, 0.5}.
  EXPECT_EQ(Uniform("v4Color", 4), (std::vector<float>{1.0f, 0.25f, 0.75f, 0.5f}));
  EXPECT_EQ(Uniform("v2TranslateUV0", 2), (std::vector<float>{0.5f, 0.25f}));
  EXPECT_EQ(Uniform("v2ScaleUV0", 2), (std::vector<float>{2, 3}));
  EXPECT_EQ(Uniform("ModelViewProjection", 16),
            (std::vector<float>(&kMat44Identity.m[0][0], &kMat44Identity.m[0][0] + 16)));
  // Position, colour and the first UV set at the function's indices 0, 1, 2.
  EXPECT_EQ(Device().GetUsedSlots(), (1u << 0) | (1u << 2) | (1u << 3));
  // Function index and stream slot are different numbers. This program does not read slot 1, so
  // attribute 1, the colour, comes from slot 2, and the used slots 0, 2 and 3 make the mask 0xD.
  EXPECT_EQ(Device().GetVertexAttribute(1).m_uSlot, 2u);
  EXPECT_EQ(Device().GetVertexAttribute(2).m_uOffset, 28u);
  // The last description is the pipeline built for this draw. Its stride of 36 leaves 8 bytes for
  // the UV set that starts at byte 28.
  const SMetalPipelineDesc& pipeline = m_Metal.GetPipelineDescs()[m_Metal.GetPipelineDescs().GetCount() - 1];
  EXPECT_EQ(pipeline.m_Vertex.m_uAttributeCount, 3u);
  EXPECT_EQ(pipeline.m_Vertex.m_uStride, 36u);
  EXPECT_EQ(pipeline.m_Vertex.m_aAttributes[1].m_uFormat, u64(kMTLVertexUChar4Normalized));
}

// Calls BeginMetal and EndMetal directly, so that the state can be read between them; after a
// whole DrawEntry it would already be restored.
TEST_F(ShaderMETAL, ARecordsFlagsSetItsStateAndItsEndRestoresIt) {
  CRenderCall record = LitRecord();
  record.m_uFlags = RCF_NO_COLOR_WRITE | RCF_NO_DEPTH_TEST | RCF_TWO_SIDED | RCF_TRANSPARENT;
  record.m_eBlendMode = 2;
  ASSERT_TRUE(record.m_pShader->BeginMetal(record));
  EXPECT_EQ(Device().GetWriteMask(), 0x1u) << "alpha only";
  EXPECT_EQ(Device().GetDrawState().m_uDepthCompare, u64(kMTLCompareAlways));
  // RCF_NO_DEPTH_WRITE is not among this record's flags, so the blend mode alone has to turn the
  // writes off.
  EXPECT_FALSE(Device().GetDrawState().m_bDepthWrite) << "blend mode 2 writes no depth";
  EXPECT_EQ(Device().GetDrawState().m_uCullMode, 0u);
  EXPECT_TRUE(Device().IsBlending());
  EXPECT_EQ(Device().GetBlendMode(), 2u);
  // Without this restoring step the next record would inherit the mask and depth state, even if it
  // sets none of these flags.
  record.m_pShader->EndMetal(record);
  EXPECT_EQ(Device().GetWriteMask(), 0xFu);
  EXPECT_EQ(Device().GetDrawState().m_uDepthCompare, u64(kMTLCompareLessEqual));
  EXPECT_TRUE(Device().GetDrawState().m_bDepthWrite);
}

// A ground-anchored projector acts as a drop shadow and the other one as a light map, and the pair
// decides the program. A shadow's texture takes unit 0 in place of the record's own, while the
// light's texture goes to unit 1. With no projector the shader falls back to the default programs.
TEST_F(ShaderMETAL, TheLightMapFollowsTheRecordsProjectors) {
  CShader* lightMap = CShaderManager::GetShader(CShaderManager::kTypeLightMap);
  TSmartPtr<CSGProjector> light = new CSGProjector();
  TSmartPtr<CSGProjector> shadow = new CSGProjector();
  shadow->SetProjectionMode(CSGProjector::kGroundAnchored);
  TSmartPtr<CTexture> lightTexture = new CTexture();
  TSmartPtr<CTexture> shadowTexture = new CTexture();
  light->m_spTextures[0] = lightTexture;
  shadow->m_spTextures[0] = shadowTexture;
  CTexture* const own = m_spTexture.Get();
  struct Case {
    CSGProjector* first;
    CSGProjector* second;
    bool lit;
    const char* program;
    CTexture* unit0;
    CTexture* unit1;
  };
  const Case cases[] = {
      {light.Get(), nullptr, true, "vs_lightmap_dynlight/fs_lightmap_vcolor", own, lightTexture.Get()},
      // No light map for variant 0.
      {light.Get(), nullptr, false, "vs_default_ucolor/fs_default_ucolor", own, nullptr},
      {shadow.Get(), nullptr, false, "vs_dropshadow/fs_dropshadow", shadowTexture.Get(), nullptr},
      {shadow.Get(), light.Get(), false, "vs_lightmap_dropshadow/fs_lightmap_dropshadow", shadowTexture.Get(),
       lightTexture.Get()},
      {nullptr, nullptr, true, "vs_default_dynlight/fs_default_vcolor", own, nullptr},
  };
  for (const Case& c : cases) {
    CRenderCall record = LitRecord(lightMap);
    record.m_uFlags = c.lit ? u32(RCF_LIT) : 0u;
    record.m_bContextColors = 1;
    record.m_apTextures[0] = own;
    record.m_wpProjector[0] = c.first;
    record.m_wpProjector[1] = c.second;
    // Unit 1 is emptied for each row. Otherwise the light texture bound by the first row would
    // still be there in the second, which expects none.
    Device().SetTexture(1, nullptr);
    Device().DrawEntry(record, 0, 3, 0);
    EXPECT_EQ(Current(), c.program);
    EXPECT_EQ(Device().GetTexture(0), c.unit0) << c.program;
    EXPECT_EQ(Device().GetTexture(1), c.unit1) << c.program;
  }
  TSmartPtr<CSGProjector> gone = new CSGProjector();
  CRenderCall record = LitRecord(lightMap);
  record.m_uFlags = RCF_LIT;
  record.m_bContextColors = 1;
  record.m_apTextures[0] = m_spTexture.Get();
  record.m_wpProjector[0] = gone.Get();
  // This drops the last counted reference, so the projector is destroyed while the record still
  // refers to it through m_wpProjector. The draw has to notice and take the path without
  // projectors.
  gone.Reset();
  Device().DrawEntry(record, 0, 3, 0);
  EXPECT_EQ(Current(), "vs_default_dynlight/fs_default_vcolor") << "a projector that is gone counts as none";
}

// The uniform is the eye moved into object space: 14 - 10 = 4 along x. Both matrices are otherwise
// identity, so there is no rotation to undo.
TEST_F(ShaderMETAL, TheLitProgramsSeeTheEyeInTheDrawnObjectsFrame) {
  Matrix43 world = kMatrix43Identity;
  world.Translation() = {10, 0, 0};
  Matrix43 eye = kMatrix43Identity;
  eye.Translation() = {14, 0, 0};
  CRenderCall record = LitRecord();
  record.m_uFlags = RCF_LIT;
  record.m_bContextColors = 1;
  record.m_apTextures[0] = m_spTexture.Get();
  // The record takes the addresses of the matrices, so both must live until the draw is done.
  record.m_pWorld = &world;
  record.m_pAuxMatrix1 = &eye;
  Device().DrawEntry(record, 0, 3, 0);
  ASSERT_EQ(Current(), "vs_default_dynlight/fs_default_vcolor");
  EXPECT_EQ(Uniform("v3ViewPos", 3), (std::vector<float>{4, 0, 0})) << "the eye 4 along x from the object";
}

// The override stands in for the shader the record carries, so a record made for the default
// shader is drawn by the depth shader instead.
TEST_F(ShaderMETAL, TheDepthProgramDrawsOnlyOpaqueRecords) {
  CShader* depth = CShaderManager::GetShader(CShaderManager::kTypeDepth);
  Device().SetShaderOverride(depth);
  CRenderCall record = LitRecord();
  record.m_uFlags = RCF_TRANSPARENT;
  const u32 draws = Draws();
  Device().DrawEntry(record, 0, 3, 0);
  EXPECT_EQ(Draws(), draws) << "a transparent record is left out";
  // Both flags ask for depth to be off. The depth program has to overrule them, because depth is
  // all it produces without a fragment function.
  record.m_uFlags = RCF_NO_DEPTH_TEST | RCF_NO_DEPTH_WRITE;
  Device().DrawEntry(record, 0, 3, 0);
  EXPECT_EQ(Draws(), draws + 1);
  EXPECT_EQ(Current(), "vs_default_pos/");
  EXPECT_EQ(Cache().GetCurrent()->GetId(), FourCC("DPTH"));
  const SMetalDepthStencilDesc& state = m_Metal.GetDepthStencilDescs()[m_Metal.GetDepthStencilDescs().GetCount() - 1];
  EXPECT_TRUE(state.m_bDepthWrite) << "the depth program turns the test and the writes on";
  EXPECT_EQ(state.m_uDepthCompare, u64(kMTLCompareLessEqual));
  // Taken off here because TearDown still calls DrawView, which would otherwise run with the
  // override in place.
  Device().SetShaderOverride(nullptr);
}

// BeginCopyMetal and EndCopyMetal bracket a copy with no render call passed in. The first picks
// the program and turns the depth test and writes off; the second must bring both back for the
// records that follow.
TEST_F(ShaderMETAL, TheCopyAndTheBlurUseTheirNamedPrograms) {
  CShaderCopy copy(0);
  ASSERT_TRUE(copy.BeginCopyMetal());
  EXPECT_EQ(Current(), "vs_default_copy/fs_default_copy");
  EXPECT_EQ(Device().GetDrawState().m_uDepthCompare, u64(kMTLCompareAlways));
  EXPECT_FALSE(Device().GetDrawState().m_bDepthWrite);
  copy.EndCopyMetal();
  EXPECT_EQ(Device().GetDrawState().m_uDepthCompare, u64(kMTLCompareLessEqual));
  EXPECT_TRUE(Device().GetDrawState().m_bDepthWrite);

  CShaderGaussianBlur blur(1);
  blur.SetTaps(3);
  ASSERT_TRUE(blur.BeginCopyMetal());
  EXPECT_EQ(Cache().GetCurrent()->GetId(), FourCC("GAUS"));
  EXPECT_TRUE(Device().IsBlending()) << "blended as its record says";
  // The step has an x part only, so the blur samples along a row. 1/1024 is a power of two and
  // exact in a float, so an exact comparison works.
  EXPECT_EQ(Uniform("vecInvTextureDims", 2), (std::vector<float>{1.0f / 1024, 0}));
  i32 taps = 0;
  // The uniform is an integer, so it is copied into one; Uniform would hand back the same bits as
  // a meaningless float.
  std::memcpy(&taps, Cache().GetCurrent()->GetUniformBlock() + Cache().GetCurrent()->GetUniformIndex("radius"), 4);
  EXPECT_EQ(taps, 3);
  EXPECT_EQ(Uniform("aWeights", 3),
            (std::vector<float>{blur.m_afWeights[0], blur.m_afWeights[1], blur.m_afWeights[2]}));
  blur.EndCopyMetal();
  EXPECT_FALSE(CShader().BeginCopyMetal()) << "other shaders make no copy";
}

// Replaces the base SetUp instead of calling it. Rows are added one at a time so that one can be
// skipped, and StartDevice runs once the library is filled. The whole name is compared, so
// vs_default_ucolor, which merely begins the same way, stays in.
class ShaderMETALWithoutAFunction : public CMetalDeviceTest {
 protected:
  void SetUp() override {
    for (const SRecordedFunction& row : engine_library::kFunctions) {
      if (std::strcmp(row.m_pName, "vs_default_ucolor_notex") != 0) {
        ASSERT_TRUE(m_Metal.AddFunctions(&row, 1));
      }
    }
    StartDevice();
  }
};

// A record with no texture needs the function that was left out and makes no draw, without
// stopping the frame. The same stream with a texture in slot 0 uses another variant and draws.
TEST_F(ShaderMETALWithoutAFunction, RecordsOfItsVariantAreLeftOut) {
  CVertexStream stream;
  MakeVertices(stream, 3);
  Device().BeginFrame();
  const u32 mark = Mark();
  Device().DrawEntry(Record(stream), 0, 3, 0);
  EXPECT_TRUE(Transcript(m_Metal, mark, {kCmdDraw}).empty());
  CRenderCall textured = Record(stream);
  TSmartPtr<CTexture> texture = new CTexture();
  textured.m_apTextures[0] = texture.Get();
  Device().DrawEntry(textured, 0, 3, 0);
  // Counted from the same mark as before, so the single line covers both records.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdDraw}), (Lines{"enc1 draw 3 0 3"})) << "the other variants draw";
  m_spView->DrawView();
}

}  // namespace
}  // namespace vost::test
