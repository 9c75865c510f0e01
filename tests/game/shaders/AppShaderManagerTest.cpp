// The game's shader manager without a device: what each kind number and tag
// answers, the program tables and texture semantics of the OpenGL ES
// manager, the defaults of an instance block, and the shadow matrix of the
// render environment against GLM's camera matrices.

#include "foundation/FourCC.h"
#include "render/RenderDevice.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppProgramSetGLES.h"
#include "shaders/AppShaderManager.h"
#include "shaders/WorldRenderEnv.h"

#include <gtest/gtest.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace vost {
namespace {

class AppShaderManagerTest : public ::testing::Test {
 protected:
  // GetShader is static and answers from the manager set here, so each test works on its own new
  // one.
  void SetUp() override { CShaderManager::Set(m_spManager.get()); }
  // Runs before the fixture's members are destroyed, so the static pointer is cleared while the
  // manager still exists.
  void TearDown() override { CShaderManager::Set(nullptr); }

  CShader* Get(u32 type) { return CShaderManager::GetShader(type); }
  // The array reference takes four-character literals with their terminator, so a tag of another
  // length does not compile.
  static IAppProgram* P(const char (&id)[5]) { return GetAppProgram(FourCC(id)); }

  std::unique_ptr<CAppShaderManagerGLES> m_spManager = std::make_unique<CAppShaderManagerGLES>();
};

TEST_F(AppShaderManagerTest, TagsAndKindNumbersFindTheirShaders) {
  CAppShaderManager& m = *m_spManager;
  // The first character is the lowest byte: 'a' is 0x61, 'M' 0x4D, 'A' 0x41, 'T' 0x54.
  EXPECT_EQ(FourCC("aMAT"), 0x54414D61u);
  EXPECT_EQ(Get(0x54414D61), &m.m_Matte);
  EXPECT_EQ(Get(FourCC("aMTX")), &m.m_MatteReskin);
  EXPECT_EQ(Get(FourCC("aFAD")), &m.m_BoxFadeout);
  EXPECT_EQ(Get(FourCC("aPLA")), &m.m_DefaultSkinning);
  // These kind numbers and an unknown tag all fall back to the skinned default; GetShader does not
  // answer null for them.
  for (u32 type : {0u, 2u, 7u, 12u, FourCC("aZZZ")}) EXPECT_EQ(Get(type), &m.m_DefaultSkinning) << type;
  EXPECT_EQ(Get(13), &m.m_DepthSkinning);
  EXPECT_EQ(Get(3), &m.m_EnvMap);
  EXPECT_EQ(Get(1), &m.m_aReskinnable[0]);
  EXPECT_EQ(Get(14), &m.m_Blur);

  // Both tags give the same class, so the flag m_bScaled is what tells the two objects apart.
  auto* colour = KindCast<CAppShader_Windup>(Get(FourCC("aWUC")));
  auto* scaled = KindCast<CAppShader_Windup>(Get(FourCC("aWUS")));
  ASSERT_TRUE(colour && scaled);
  EXPECT_NE(colour, scaled);
  EXPECT_EQ(colour->m_bScaled, 0);
  EXPECT_EQ(scaled->m_bScaled, 1);

  EXPECT_EQ(CShaderManager::GetShaderTypeCount(), 15u);
  // The name does not follow the lookup: GetShader answers the blur shader for 14, which is also
  // within the count of 15.
  EXPECT_STREQ(m.GetTypeName(14), "INVALID");
  EXPECT_STREQ(m.GetTypeName(0), "Default");
  EXPECT_EQ(m.MapType(FourCC("aMAT")), FourCC("aMAT"));
  EXPECT_STREQ(m.m_DepthSkinning.GetRTTI()->m_pszName, "CAppShader_DepthSkinning");
  EXPECT_TRUE(IsKindOf<CShaderDepth>(&m.m_DepthSkinning));
  EXPECT_TRUE(IsKindOf<CAppShader_Solids>(&m.m_Matte));
}

TEST_F(AppShaderManagerTest, MatteTablesHoldTheirProgramsEntryByEntry) {
  CAppShaderManager& m = *m_spManager;
  using Table = std::vector<IAppProgram*>;
  // Copies the nine program pointers so that a whole table can be compared at once; an entry's
  // slot decides when it is used, so order matters.
  const auto table = [](const CAppShader_Matte& s) { return Table(s.m_apPrograms, s.m_apPrograms + 9); };
  // The plain matte kinds differ in slot 3 alone; slots 0 to 2 are shared with the shiny kinds as
  // well.
  const auto matte = [](IAppProgram* main) {
    return Table{P("aXRA"), P("aXSS"), P("aXSH"), main, P("aMAD"), P("aMAC"), P("aMAH"), P("aMAA"), P("aMAB")};
  };
  const auto shiny = [](IAppProgram* main) {
    return Table{P("aXRA"), P("aXSS"), P("aXSH"), main, P("aSHA"), P("aSHB"), P("aSHH"), P("aSHC"), P("aSHD")};
  };
  EXPECT_EQ(table(m.m_DistanceFieldMatte), matte(P("aMDF")));
  EXPECT_EQ(table(m.m_Matte), matte(P("aMAT")));
  EXPECT_EQ(table(m.m_MatteNoShadowMap), matte(P("aNSM")));
  EXPECT_EQ(table(m.m_DistanceFieldMatteNoShadowMap), matte(P("aNSD")));
  // The same programs as m_Matte: the reskinned kind differs in its texture semantic, 22 instead
  // of 3, which the next test checks.
  EXPECT_EQ(table(m.m_MatteReskin), matte(P("aMAT")));
  EXPECT_EQ(table(m.m_MatteGlowMap),
            (Table{P("aXRA"), P("aXSS"), P("aXSH"), P("aMTG"), P("aMTA"), P("aMTB"), P("aMAH"), P("aMAA"), P("aMAB")}));
  // Null slots are cases the kind has no program for; on Metal the bloom and hit-blink kinds
  // refuse x-ray and highlighted draws.
  EXPECT_EQ(table(m.m_MatteBloom),
            (Table{nullptr, nullptr, nullptr, P("aMBL"), P("aMBA"), P("aMBB"), nullptr, nullptr, nullptr}));
  EXPECT_EQ(table(m.m_MatteHitBlink),
            (Table{nullptr, nullptr, nullptr, P("aMHB"), nullptr, nullptr, nullptr, nullptr, nullptr}));
  EXPECT_EQ(table(m.m_Shiny), shiny(P("aSHI")));
  EXPECT_EQ(table(m.m_ShinyNoShadowMap), shiny(P("aNSS")));
  EXPECT_EQ(table(m.m_ShinyReskin), shiny(P("aSHI")));
  // Equality would also hold if P answered null for a tag, since both sides would be null; this
  // rules that out for the glow map's nine.
  for (IAppProgram* program : table(m.m_MatteGlowMap)) EXPECT_NE(program, nullptr);
}

TEST_F(AppShaderManagerTest, TextureSemanticsAndTheOtherTables) {
  CAppShaderManager& m = *m_spManager;
  struct SCase {
    const CShader* shader;
    std::vector<u32> semantics;  // slots 0 to 2
  };
  // Slot 0 separates the kinds: 22 for the reskinned ones, 2 or 3 for the others, 0 for depth.
  // Slot 1 is used by the ground and force field, slot 2 by the flashlight.
  const SCase cases[] = {
      {&m.m_Matte, {3, 0, 0}},         {&m.m_MatteReskin, {22, 0, 0}},
      {&m.m_ShinyReskin, {22, 0, 0}},  {&m.m_Shiny, {3, 0, 0}},
      {&m.m_Ground, {3, 4, 0}},        {&m.m_Projectile, {2, 0, 0}},
      {&m.m_CharMoodGlow, {2, 0, 0}},  {&m.m_ForceField, {3, 4, 0}},
      {&m.m_Flare, {3, 0, 0}},         {&m.m_BoxCircleFadeout, {3, 0, 0}},
      {&m.m_DepthSkinning, {0, 0, 0}}, {&m.m_DefaultSkinning, {2, 0, 0}},
      {&m.m_Shield, {2, 0, 0}},        {&m.m_Glass, {2, 0, 0}},
      {&m.m_WindupScale, {2, 0, 0}},   {&m.m_DefaultReskinnable, {22, 0, 0}},
      {&m.m_FlashLight, {3, 0, 5}},    {&m.m_BoxFadeout, {3, 0, 0}},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ((std::vector<u32>{c.shader->GetTextureSemantic(0), c.shader->GetTextureSemantic(1),
                                c.shader->GetTextureSemantic(2)}),
              c.semantics)
        << c.shader->GetRTTI()->m_pszName;
  }
  EXPECT_EQ(m.m_Shield.m_pProgram, P("aSHL"));
  EXPECT_EQ(m.m_Glass.m_pProgram, P("aGLA"));
  EXPECT_EQ(m.m_FlashLight.m_pProgram, P("aFLI"));

  // Both skinned defaults: five rows set in each table, the rest empty.
  const CAppShader_DefaultSkinning* skinned[] = {&m.m_DefaultSkinning, &m.m_DefaultReskinnable};
  for (const CAppShader_DefaultSkinning* s : skinned) {
    for (u32 variant = 0; variant < CShader::kProgramVariants; ++variant) {
      IAppProgram* hard = nullptr;
      IAppProgram* soft = nullptr;
      // Hard and soft skinning have separate programs for the same variant: 8 gives aUVD hard and
      // aUVC soft, while 3 leaves both null.
      if (variant == 2 || variant == 9 || variant == 10) {
        hard = P("aUVH");
        soft = P("aUVG");
      } else if (variant == 8) {
        hard = P("aUVD");
        soft = P("aUVC");
      } else if (variant == 11) {
        hard = P("aUVB");
        soft = P("aUVA");
      }
      EXPECT_EQ(s->m_apHard[variant], hard) << variant;
      EXPECT_EQ(s->m_apSoft[variant], soft) << variant;
    }
  }
}

TEST(ASInstanceEnv, ANewBlockHasItsMakersDefaults) {
  TSmartPtr<CASInstanceEnv> env = new CASInstanceEnv();
  EXPECT_EQ(env->m_GlowColour, (Color4{1, 1, 1, 1}));
  for (const Color4& c : {env->m_WindupColour, env->m_TintColour, env->m_MoodGlowColour, env->m_HighlightColour}) {
    EXPECT_EQ(c, (Color4{0, 0, 0, 0}));
  }
  EXPECT_EQ(env->m_fWindupScale, 1.0f);
  EXPECT_EQ(env->m_bXRay, 0);
  EXPECT_EQ(env->m_uStencilRef, 0);
  EXPECT_EQ(env->m_uHitCount, 0u);
  EXPECT_EQ(env->m_fVisibility, 0.0f);
  EXPECT_EQ(env->m_wpRenderEnv.Get(), nullptr);
  EXPECT_STREQ(env->GetRTTI()->m_pszName, "CASInstanceEnv");
  // From checks the kind behind the weak pointer, so another object gives null instead of a bad
  // cast.
  EXPECT_EQ(CASInstanceEnv::From(TWeakPtr<CRefObject>(env.Get())), env.Get());
  TSmartPtr<CWorldRenderEnv> other = new CWorldRenderEnv();
  EXPECT_EQ(CASInstanceEnv::From(TWeakPtr<CRefObject>(other.Get())), nullptr);
}

// --- The shadow matrix ------------------------------------------------------------------------

void ExpectSame(const Mat44& actual, const glm::mat4& expected) {
  // GLM's m[column][row] times a column vector is the engine's m[row][column]
  // times a row vector: the same numbers in the same places.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The tolerance grows with the value: 1e-5 near zero, 0.00101 at 100.
      EXPECT_NEAR(actual.m[i][j], expected[i][j], 1e-5f * (1 + std::fabs(expected[i][j]))) << i << "," << j;
    }
  }
}

TEST(WorldRenderEnv, TheShadowMatrixIsTheLightCamerasViewTimesProjection) {
  ASSERT_EQ(CRenderDevice::Get(), nullptr) << "the camera's depth convention is the device's";
  TSmartPtr<CWorldRenderEnv> env = new CWorldRenderEnv();
  // A stale value put in first: without a camera the update has to write the identity, not leave
  // the matrix alone.
  env->m_ShadowMatrix.m[0][0] = 7;
  env->UpdateShadowMatrix();
  EXPECT_EQ(env->m_ShadowMatrix, kMat44Identity);

  const glm::mat4 view = glm::lookAtRH(glm::vec3(3, 20, -6), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
  env->m_spShadowCamera = new CSGCamera();
  CSGCamera& camera = *env->m_spShadowCamera;
  camera.LookAt({3, 20, -6}, {0, 0, 0});
  camera.SetOrthographic(true);
  // For an orthographic camera aspect and field of view are the width and height of the view: 40
  // by 30 gives the limits of 20 and 15 either side used below.
  camera.SetAspect(40);
  camera.SetFov(30);
  camera.SetNear(0);
  camera.SetFar(300);
  env->UpdateShadowMatrix();
  const Mat44& shadow = env->m_ShadowMatrix;
  // GLM applies the right-hand matrix first, so projection * view here is the engine's view times
  // projection. ZO maps depth to the range 0 to 1.
  ExpectSame(shadow, glm::orthoRH_ZO(-20.0f, 20.0f, -15.0f, 15.0f, 0.0f, 300.0f) * view);
  // The orthographic projection leaves w alone: the last column is 0, 0, 0, 1.
  EXPECT_EQ((std::vector<float>{shadow.m[0][3], shadow.m[1][3], shadow.m[2][3], shadow.m[3][3]}),
            (std::vector<float>{0, 0, 0, 1}));

  camera.SetOrthographic(false);
  camera.SetFov(90);
  camera.SetAspect(1);
  camera.SetNear(1);
  camera.SetFar(100);
  env->UpdateShadowMatrix();
  // Half of 90 degrees in radians, with pi as 3.1415 and 0.0055555557 for 1/180. Tangent and
  // arctangent cancel out, leaving 2 * 0.785375 = 1.57075, a little under the exact 1.570796.
  const float fovy = 2 * std::atan(std::tan(90 * 0.5f * 3.1415f * 0.0055555557f));
  ExpectSame(env->m_ShadowMatrix, glm::perspectiveRH_ZO(fovy, 1.0f, 1.0f, 100.0f) * view);
}

}  // namespace
}  // namespace vost
