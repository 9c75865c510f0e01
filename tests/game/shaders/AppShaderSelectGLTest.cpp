// Which program each game kind draws a record with, on Mesa: the matte
// tables by x-ray, highlight and skinning; the skinned defaults by program
// variant; the recoloured kinds through the engine's default programs; the
// shield's upload and blending; the depth pass with bones.

#include "AppShaderTestSupport.h"
#include "scenegraph/RenderMaterial.h"

namespace vost {
namespace {

using test::AppShaderGL;
using test::CUniformRecorder;

TEST_F(AppShaderGL, MatteKindsPickTheirProgramByXRayHighlightAndSkinning) {
  struct SCase {
    CAppShader_Matte* shader;
    u8 xray;
    float highlightAlpha;
    u32 flags;
    u32 expected;  // 0: not drawn
  };
  CAppShaderManager& m = Manager();
  const SCase cases[] = {
      {&m.m_Matte, 0, 0.0001f, 0, FourCC("aMAT")},
      {&m.m_Matte, 0, 0.5f, 0, FourCC("aMAH")},
      {&m.m_Matte, 0, 0.0f, RCF_MATERIAL_OPTION_A, FourCC("aMAD")},
      {&m.m_Matte, 0, 0.5f, RCF_MATERIAL_OPTION_B, FourCC("aMAB")},
      {&m.m_Matte, 1, 0.5f, 0, FourCC("aXRA")},
      {&m.m_Shiny, 1, 0.0f, RCF_MATERIAL_OPTION_A, FourCC("aXSS")},
      {&m.m_MatteReskin, 0, 0.0f, 0, FourCC("aMAT")},
      {&m.m_ShinyReskin, 0, 0.0f, 0, FourCC("aSHI")},
      {&m.m_MatteBloom, 1, 0.0f, 0, 0},
      {&m.m_MatteHitBlink, 0, 0.5f, 0, 0},
  };
  for (const SCase& c : cases) {
    m_spInstance->m_bXRay = c.xray;
    m_spInstance->m_HighlightColour = {c.highlightAlpha, 1, 0, 0};
    CRenderCall record = Record(*c.shader);
    record.m_uFlags = c.flags;
    const bool drawn = Begin(record);
    EXPECT_EQ(drawn, c.expected != 0) << test::TagName(c.expected);
    if (!drawn) continue;
    EXPECT_EQ(CurrentId(), c.expected) << test::TagName(c.expected);
    c.shader->EndGL(record);
  }

  // The x-ray draw tests the stencil against the instance's number where the
  // instance is hidden; its end puts the state back.
  m_spInstance->m_bXRay = 1;
  m_spInstance->m_uStencilRef = 3;
  CRenderCall record = Record(m.m_Matte);
  record.m_uFlags = RCF_MATERIAL_OPTION_B;
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aXSH"));
  Commit();
  EXPECT_EQ(GetInteger(GL_STENCIL_TEST), 1);
  EXPECT_EQ(GetInteger(GL_STENCIL_REF), 3);
  EXPECT_EQ(GetInteger(GL_DEPTH_FUNC), GL_GREATER);
  EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), 0);
  m.m_Matte.EndGL(record);
  Commit();
  EXPECT_EQ(GetInteger(GL_STENCIL_TEST), 0);
  EXPECT_EQ(GetInteger(GL_DEPTH_WRITEMASK), 1);
  EXPECT_EQ(GetInteger(GL_DEPTH_FUNC), GL_LEQUAL);

  // Without a render environment nothing draws.
  m_spInstance->m_wpRenderEnv.Reset();
  m_spInstance->m_bXRay = 0;
  record = Record(m.m_Matte);
  EXPECT_FALSE(Begin(record));
}

TEST_F(AppShaderGL, SkinnedDefaultsPickByVariantAndRecolouredKindsUseTheEngines) {
  CAppShaderManager& m = Manager();
  CTexture* texture = WhiteTexture(2, 2);
  struct SCase {
    u32 flags;
    u32 colorMode;
    bool textured;
    u32 expectedId;       // a game program, or
    u32 expectedVariant;  // the engine's default entry
  };
  const SCase cases[] = {
      {RCF_MATERIAL_OPTION_A, 2, false, 0, 16},  // entry 16 & 11 = 0: empty
      {RCF_MATERIAL_OPTION_A | RCF_UVANIM, 2, true, FourCC("aUVC"), 0},
      {RCF_MATERIAL_OPTION_B, 0, true, FourCC("aUVH"), 0},
      {RCF_MATERIAL_OPTION_B | RCF_UVANIM, 1, true, FourCC("aUVB"), 0},
      {0, 0, true, 0, 2},
  };
  for (const SCase& c : cases) {
    CRenderCall record = Record(m.m_DefaultSkinning);
    record.m_uFlags = c.flags;
    record.m_eColorMode = c.colorMode;
    record.m_apTextures[0] = c.textured ? texture : nullptr;
    ASSERT_TRUE(Begin(record)) << c.flags;
    if (c.expectedId) {
      EXPECT_EQ(CurrentId(), c.expectedId);
    } else {
      EXPECT_EQ(CurrentGLProgram(), EngineDefaultProgram(c.expectedVariant)) << c.expectedVariant;
    }
    m.m_DefaultSkinning.EndGL(record);
  }
  m_spInstance->m_bXRay = 1;
  CRenderCall hidden = Record(m.m_DefaultSkinning);
  hidden.m_uFlags = RCF_MATERIAL_OPTION_A;
  EXPECT_FALSE(Begin(hidden));
  m_spInstance->m_bXRay = 0;

  // Wind-up: the engine's default program, in the wind-up colour, enlarged
  // by the scale for "aWUS" only.
  Matrix43 world = kMatrix43Identity;
  world.Translation() = {1, 2, 3};
  m_spInstance->m_WindupColour = {1, 0.25f, 0.5f, 0.75f};
  m_spInstance->m_fWindupScale = 2.0f;
  for (CAppShader_Windup* shader : {&m.m_WindupScale, &m.m_WindupColour}) {
    CUniformRecorder uniforms;
    CRenderCall record = Record(*shader);
    record.m_pWorld = &world;
    ASSERT_TRUE(Begin(record));
    EXPECT_EQ(CurrentGLProgram(), EngineDefaultProgram(16));
    const float axis = shader->m_bScaled ? 2.0f : 1.0f;
    const Mat44& drawn = Device().GetWorldMatrix();
    EXPECT_EQ((std::vector<float>{drawn.m[0][0], drawn.m[1][1], drawn.m[2][2], drawn.m[3][1]}),
              (std::vector<float>{axis, axis, axis, 2}));
    const auto colour = CUniformRecorder::Of(CurrentGLProgram(), "u_color");
    ASSERT_FALSE(colour.empty());
    EXPECT_EQ(colour.back().m_afValues, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    shader->EndGL(record);
  }
  m_spInstance->m_fWindupScale = 0.0f;
  CRenderCall still = Record(m.m_WindupScale);
  EXPECT_FALSE(Begin(still));

  // Mood glow: the engine's default program in the mood colour, once it shows.
  CRenderCall glow = Record(m.m_CharMoodGlow);
  EXPECT_FALSE(Begin(glow));
  m_spInstance->m_MoodGlowColour = {0.5f, 1, 0, 0};
  CUniformRecorder uniforms;
  ASSERT_TRUE(Begin(glow));
  const auto colour = CUniformRecorder::Of(CurrentGLProgram(), "u_color");
  ASSERT_FALSE(colour.empty());
  EXPECT_EQ(colour.back().m_afValues, (std::vector<float>{1, 0, 0, 0.5f}));
  EXPECT_EQ(glow.m_Color, (Color4{1, 1, 1, 1})) << "the record keeps its own colour";
  m.m_CharMoodGlow.EndGL(glow);
}

TEST_F(AppShaderGL, ShieldUploadsItsHitsAndTheDepthPassSkipsMarkedBlendedRecords) {
  CAppShaderManager& m = Manager();
  const float hits[12] = {1, 0, 0, 0.5f, 0, 1, 0, 0.25f, 0, 0, 1, 0.75f};
  m_spInstance->m_pHitDirections = hits;
  m_spInstance->m_uHitCount = 3;
  m_spInstance->m_fVisibility = 0.0f;
  CRenderCall shield = Record(m.m_Shield);
  EXPECT_FALSE(Begin(shield));

  m_spInstance->m_fVisibility = 0.5f;
  CUniformRecorder uniforms;
  ASSERT_TRUE(Begin(shield));
  EXPECT_EQ(CurrentId(), FourCC("aSHL"));
  const u32 program = Program(FourCC("aSHL"));
  const auto directions = CUniformRecorder::Of(program, "u_hitDirections");
  ASSERT_EQ(directions.size(), 1u);
  EXPECT_EQ(directions[0].m_iCount, 3);
  EXPECT_EQ(directions[0].m_afValues, std::vector<float>(hits, hits + 12));
  const auto count = CUniformRecorder::Of(program, "u_numHits");
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(count[0].m_aiValues, std::vector<i32>{3});
  Commit();
  EXPECT_EQ(GetInteger(GL_BLEND), 1);
  EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), GL_ONE);
  EXPECT_EQ(GetInteger(GL_BLEND_DST_RGB), GL_ONE);
  m.m_Shield.EndGL(shield);

  // The depth pass: a blended, transparent skinned record that the pass
  // marks casts no shadow; with any other mask it is drawn with bones.
  CRenderCall depth = Record(m.m_DepthSkinning);
  depth.m_uFlags = RCF_MATERIAL_OPTION_A | RCF_TRANSPARENT;
  depth.m_eBlendMode = 1;
  depth.m_uPassMask = CShaderDepth::kNoDepthPassMask;
  EXPECT_FALSE(Begin(depth));
  depth.m_uPassMask = 1;
  ASSERT_TRUE(Begin(depth));
  EXPECT_EQ(CurrentId(), FourCC("aDSS"));
  Commit();
  EXPECT_EQ(GetInteger(GL_COLOR_WRITEMASK), 0);
  m.m_DepthSkinning.EndGL(depth);
  depth.m_uFlags = RCF_MATERIAL_OPTION_B;
  ASSERT_TRUE(Begin(depth));
  EXPECT_EQ(CurrentId(), FourCC("aDSH"));
  m.m_DepthSkinning.EndGL(depth);
  depth.m_uFlags = 0;
  EXPECT_TRUE(Begin(depth)) << "static meshes take the engine's depth program";
  m.m_DepthSkinning.EndGL(depth);
}

}  // namespace
}  // namespace vost
