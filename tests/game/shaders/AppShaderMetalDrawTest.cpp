// The game shader kinds' Metal draw operations on the recorder: the render
// state their begin, program and end leave for the draw, the programs
// without objects and what they write, and the records they leave out.

#include "../../render/TargetTestSupport.h"
#include "AppShaderMetalSupport.h"
#include "render/Texture.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/ASProjectileProperties.h"
#include "shaders/AppStandaloneMETAL.h"

#include <string>

namespace vost::test {
namespace {

/// A texture that only knows its size.
class CSizedTexture : public CTexture {
 public:
  CSizedTexture(u32 width, u32 height) {
    m_Size.m_width = width;
    m_Size.m_height = height;
  }
};

/// A shadow or light-map target showing its own texture.
class CTextureTarget : public CSizedTarget {
 public:
  CTextureTarget() : CSizedTarget(SRenderTargetDesc{}), m_spTexture(new CSizedTexture(4, 4)) {}
  CTexture* GetAsTexture() override { return m_spTexture.Get(); }
  TSmartPtr<CTexture> m_spTexture;
};

// Reorders for comparison with a uniform: Color4 is initialised alpha first, so {1, 0.5, 0, 1} has
// red 0.5, green 0 and blue 1, and comes out as {0.5, 0, 1, 1}.
std::vector<float> Floats(const Color4& c) { return {c.r, c.g, c.b, c.a}; }

// --- Render state --------------------------------------------------------------------------------

TEST_F(AppShaderMetal, TheXRayProgramDrawsBehindAndItsEndRestores) {
  m_spInstance->m_bXRay = 1;
  m_spInstance->m_HighlightColour = {1, 0, 1, 0};
  // Reference 7 goes first, so the pass with 0 also shows that no stencil state is left over from
  // the earlier draw.
  for (u8 reference : {u8(7), u8(0)}) {
    m_spInstance->m_uStencilRef = reference;
    CRenderCall record = Record(Manager().m_Matte);
    ASSERT_TRUE(Begin(record));
    EXPECT_EQ(CurrentId(), FourCC("aXRA"));
    EXPECT_EQ(Uniform("colHighLight", 4), Floats(m_spInstance->m_HighlightColour));
    const SDrawStateMETAL& draw = Device().GetDrawState();
    if (reference != 0) {
      // A pixel passes where the stencil does not already hold 7.
      EXPECT_EQ(draw.m_uStencilCompare, u64(kMTLCompareNotEqual));
      EXPECT_EQ(draw.m_uStencilPass, 2u);
      EXPECT_EQ(draw.m_uStencilFail, 0u);
      EXPECT_EQ(draw.m_uStencilReference, 7u);
    } else {
      EXPECT_EQ(draw.m_uStencilCompare, u64(kMTLCompareNever)) << "no reference: stencil off";
    }
    EXPECT_TRUE(Device().IsBlending());
    EXPECT_EQ(Device().GetBlendMode(), 1u);
    // Greater passes what lies behind the depth already drawn, the reverse of the usual
    // less-or-equal, and with writes off the depth buffer keeps the nearer surface.
    EXPECT_FALSE(draw.m_bDepthWrite);
    EXPECT_EQ(draw.m_uDepthCompare, u64(kMTLCompareGreater));
    EXPECT_EQ(BoundComponent("position"), 0);
    End(record);
    EXPECT_EQ(draw.m_uStencilCompare, u64(kMTLCompareNever));
    EXPECT_EQ(draw.m_uStencilReference, 0u);
    EXPECT_TRUE(draw.m_bDepthWrite);
    EXPECT_EQ(draw.m_uDepthCompare, u64(kMTLCompareLessEqual));
  }
}

TEST_F(AppShaderMetal, BloomAndHitBlinkHaveNoXRayHighlightOrSkinnedHitBlink) {
  struct SCase {
    CAppShader_Matte& shader;
    u8 xray;
    float highlight;
    u32 flags;
  };
  // A row sets one of the three conditions and leaves the others at 0, so a refusal has one cause.
  // The skinning options are tried on the hit blink alone.
  const SCase cases[] = {
      {Manager().m_MatteBloom, 1, 0, 0},
      {Manager().m_MatteBloom, 0, 0.5f, 0},
      {Manager().m_MatteHitBlink, 1, 0, 0},
      {Manager().m_MatteHitBlink, 0, 0.5f, 0},
      {Manager().m_MatteHitBlink, 0, 0, RCF_MATERIAL_OPTION_A},
      {Manager().m_MatteHitBlink, 0, 0, RCF_MATERIAL_OPTION_B},
  };
  for (const SCase& c : cases) {
    m_spInstance->m_bXRay = c.xray;
    m_spInstance->m_HighlightColour.a = c.highlight;
    CRenderCall record = Record(c.shader);
    record.m_uFlags = c.flags;
    EXPECT_FALSE(Begin(record)) << int(c.xray) << " " << c.highlight << " " << c.flags;
  }
  // With the instance reset the hit blink does draw, so the refusals above come from the rows and
  // not from the setup.
  m_spInstance->m_bXRay = 0;
  m_spInstance->m_HighlightColour.a = 0;
  CRenderCall blink = Record(Manager().m_MatteHitBlink);
  ASSERT_TRUE(Begin(blink));
  EXPECT_EQ(CurrentFunctions(), "vs_matte/fs_matte_strobo");
}

TEST_F(AppShaderMetal, PassMaskBitFourDrawsWithoutDepthTestAndCulling) {
  SDrawStateMETAL& draw = Device().GetDrawState();
  draw.EnableDepthTest(true);
  draw.m_uCullMode = 2;
  CRenderCall record = Record(Manager().m_Matte);
  record.m_uPassMask = 4;
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(draw.m_uDepthCompare, u64(kMTLCompareAlways));
  EXPECT_EQ(draw.m_uCullMode, 0u);
  End(record);
  EXPECT_EQ(draw.m_uDepthCompare, u64(kMTLCompareLessEqual));
  EXPECT_EQ(draw.m_uCullMode, 2u);

  // 3 lacks the bit of 4, so Begin does not turn culling off and End has nothing to restore.
  record.m_uPassMask = 3;
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(draw.m_uCullMode, 2u) << "back faces culled, as the record's flags ask";
  // Changed between Begin and End: an End that restored a saved mode would put 2 back.
  draw.m_uCullMode = 1;
  End(record);
  EXPECT_EQ(draw.m_uCullMode, 1u) << "other pass masks leave the state alone";
}

TEST_F(AppShaderMetal, TheFlashlightsEndDoesNothing) {
  m_spInstance->m_fVisibility = 0;
  TSmartPtr<CTexture> cone = new CSizedTexture(8, 8);
  CRenderCall record = Record(Manager().m_FlashLight);
  record.m_uPassMask = 4;
  record.m_apTextures[2] = cone.Get();
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aFLI"));
  EXPECT_EQ(Device().GetTexture(2), cone.Get());
  const SDrawStateMETAL before = Device().GetDrawState();
  End(record);
  EXPECT_EQ(Device().GetDrawState().m_uDepthCompare, before.m_uDepthCompare);
  // Pass mask 4 turns culling off in Begin; for the matte shader End brings the old mode back,
  // here it stays at 0 for what is drawn next.
  EXPECT_EQ(Device().GetDrawState().m_uCullMode, 0u) << "not restored";

  // Visibility 0 still draws here, unlike the shield; a negative value hides.
  m_spInstance->m_fVisibility = -1;
  EXPECT_FALSE(Begin(record)) << "hidden";
  // Set back to 1 so that the x-ray flag is the one reason left for the refusal.
  m_spInstance->m_fVisibility = 1;
  m_spInstance->m_bXRay = 1;
  EXPECT_FALSE(Begin(record)) << "an x-ray";
}

TEST_F(AppShaderMetal, TheShieldWritesItsHitsAndHidesWhenInvisible) {
  // Four floats to a hit, twelve hits; those after the first two are zero.
  const float hits[12 * 4] = {1, 0, 0, 0.5f, 0, 1, 0, 0.25f};
  m_spInstance->m_pHitDirections = hits;
  m_spInstance->m_uHitCount = 12;
  m_spInstance->m_ShieldColour = {1, 0, 0.5f, 1};
  m_spInstance->m_fVisibility = 0;
  CRenderCall record = Record(Manager().m_Shield);
  EXPECT_FALSE(Begin(record)) << "visibility 0";
  m_spInstance->m_fVisibility = 0.5f;
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aSHL"));
  EXPECT_EQ(Uniform("colorShield", 4), Floats(m_spInstance->m_ShieldColour));
  EXPECT_EQ(Uniform("visibility", 1), (std::vector<float>{0.5f}));
  i32 count = 0;
  // Uniform hands out floats, but numHits is an integer: its bytes are copied, as a conversion
  // would read the bits of 8 as a tiny fraction and give 0.
  std::memcpy(&count, Uniform("numHits", 1).data(), 4);
  // Twelve hits are given and 8 is written, so the last four are dropped.
  EXPECT_EQ(count, 8) << "as many as the functions hold";
  EXPECT_EQ(Uniform("hitDirections", 8), (std::vector<float>{1, 0, 0, 0.5f, 0, 1, 0, 0.25f}));
  EXPECT_EQ(Uniform("colColor", 4), Floats(record.m_Color)) << "then the common bindings";
}

// --- Programs without objects --------------------------------------------------------------------

TEST_F(AppShaderMetal, TheGroundNeedsItsShadowsAndBothUVSets) {
  CRenderCall record = Record(Manager().m_Ground);
  EXPECT_FALSE(Begin(record)) << "no shadow camera: the engine's programs, which Metal lacks here";
  EXPECT_EQ(CurrentId(), 0u);

  m_spRenderEnv->m_spShadowCamera = new CSGCamera();
  CSGCamera& camera = *m_spRenderEnv->m_spShadowCamera;
  camera.LookAt({3, 20, -6}, {0, 0, 0});
  camera.SetOrthographic(true);
  camera.SetAspect(40);
  camera.SetFov(30);
  camera.SetNear(0);
  camera.SetFar(300);
  TSmartPtr<CTextureTarget> shadowTarget = new CTextureTarget();
  m_spRenderEnv->m_spShadowTarget = shadowTarget.Get();
  // The camera and target are in place by now, so the missing UV set is what refuses the draw.
  UseFormat(0x2121);  // no second UV set
  EXPECT_FALSE(Begin(record));
  EXPECT_EQ(CurrentId(), 0u) << "the ground's program is not used";

  UseFormat(kFullFormat);
  m_spRenderEnv->m_LightMapTextureMatrix.m[3][0] = 0.5f;
  TSmartPtr<CTexture> detail = new CSizedTexture(2, 2);
  record.m_apTextures[1] = detail.Get();
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentFunctions(), "vs_ground/fs_ground");
  // The record's slots are not the device's: the shadow map takes 1, the light map 2, and the
  // record's texture 1 moves to 3.
  EXPECT_EQ(Device().GetTexture(1), shadowTarget->GetAsTexture());
  EXPECT_EQ(Device().GetTexture(2), nullptr) << "no light-map target: no light map bound";
  EXPECT_EQ(Device().GetTexture(3), detail.Get());
  // Brings the environment's matrix up to date with the camera set above before it serves as the
  // expected value.
  m_spRenderEnv->UpdateShadowMatrix();
  EXPECT_EQ(Matrix("mtxShadowMap"), m_spRenderEnv->m_ShadowMatrix) << "the shadow pass's matrix";
  EXPECT_EQ(Matrix("mtxLightMap"), m_spRenderEnv->m_LightMapTextureMatrix);
  EXPECT_EQ(BoundComponent("uv1"), 4);
  EXPECT_EQ(BoundComponent("color"), 2);

  Matrix43 world = kMatrix43Identity;
  world.Translation() = {1, 2, 3};
  record.m_pWorld = &world;
  ASSERT_TRUE(Begin(record));
  Mat44 expected;
  // World first, then shadow: vectors are rows, so the left matrix is applied first.
  Mat44::Multiply(expected, Mat44::FromMatrix43(world), m_spRenderEnv->m_ShadowMatrix);
  EXPECT_EQ(Matrix("mtxShadowMap"), expected);
}

// The projectile goes from y -6 to y 10, straight up. A side at right angles to both the movement
// and y has no direction when the two are parallel, so the world matrix's first row, (0, 0, -1),
// serves instead.
TEST_F(AppShaderMetal, AProjectileMovingStraightUpTakesItsFirstAxis) {
  TSmartPtr<CASProjectile_Properties> properties = new CASProjectile_Properties();
  properties->m_vPrevPosition = {4, -6, 2};
  properties->m_Colour = {1, 0.5f, 0, 1};
  properties->m_fScale = 0.25f;
  Matrix43 world = kMatrix43Identity;
  world.rows[0] = {0, 0, -1};
  world.Translation() = {4, 10, 2};
  CRenderCall record = Record(Manager().m_Projectile);
  record.m_pWorld = &world;
  EXPECT_FALSE(Begin(record)) << "no projectile properties";
  record.m_wpContextObject = properties.Get();
  Device().GetDrawState().m_uCullMode = 2;
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentFunctions(), "vs_projectile/fs_projectile");
  EXPECT_EQ(Uniform("vecSideNormalL", 3), (std::vector<float>{0, 0, -1}));
  EXPECT_EQ(Uniform("argbColor", 4), (std::vector<float>{0.5f, 0, 1, 1}));
  EXPECT_EQ(Uniform("fScale", 1), (std::vector<float>{0.25f}));
  // Previous minus current position: (4 - 4, -6 - 10, 2 - 2).
  EXPECT_EQ(Uniform("vecPrevPosL", 3), (std::vector<float>{0, -16, 0})) << "in the model's frame";
  EXPECT_TRUE(Device().IsBlending());
  EXPECT_EQ(Device().GetBlendMode(), 3u);
  EXPECT_EQ(Device().GetDrawState().m_uCullMode, 0u);

  // The record holds a pointer to this matrix, so changing it here is enough for the next Begin.
  // The position is now 3 further along z than the previous one, with x and y equal.
  world.Translation() = {4, -6, 5};  // moving along +z: the side is -x
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(Uniform("vecSideNormalL", 3), (std::vector<float>{-1, 0, 0}));
}

TEST_F(AppShaderMetal, TheCircularFadeClampsItsRadiusToTheTexture) {
  TSmartPtr<CTexture> map = new CSizedTexture(256, 128);
  TSmartPtr<CMetaData> owner = new CMetaData();
  CRenderCall record = Record(Manager().m_BoxCircleFadeout);
  record.m_apTextures[0] = map.Get();
  record.m_pOwner = owner.Get();
  struct SCase {
    float radius;
    float inverse;
  };
  // The inverse is 256 divided by the radius: 0.5 is raised to 1 and gives 256, 500 is lowered to
  // 128 and gives 2, 32 is in range and gives 8.
  for (const SCase& c : {SCase{0.5f, 256}, SCase{500, 2}, SCase{32, 8}}) {
    owner->SetReal("mmap_radius", c.radius);
    ASSERT_TRUE(Begin(record));
    EXPECT_EQ(Uniform("invRadius", 1), (std::vector<float>{c.inverse})) << c.radius;
  }
  EXPECT_EQ(Uniform("origin", 2), (std::vector<float>{0.5f, 0.5f}));
  record.m_apTextures[0] = nullptr;
  record.m_pOwner = nullptr;
  ASSERT_TRUE(Begin(record));
  // 64 over a radius of 32, with neither texture nor owner to read from.
  EXPECT_EQ(Uniform("invRadius", 1), (std::vector<float>{2})) << "64 x 64 without a texture";
  EXPECT_EQ(BoundComponent("uv0"), 3);
  // The texture and owner are optional, but without a world matrix the draw is refused.
  record.m_pWorld = nullptr;
  EXPECT_FALSE(Begin(record));
}

TEST_F(AppShaderMetal, ForceFieldFlareAndBoxFadeWriteTheirValues) {
  CRenderCall field = Record(Manager().m_ForceField);
  field.m_vUVOffset = {0.25f, 0.75f};
  ASSERT_TRUE(Begin(field));
  EXPECT_EQ(Uniform("vUV1Offset", 2), (std::vector<float>{0.25f, 0.75f}));
  // The second layer's x offset is negated and y kept, so the layers slide apart sideways and
  // together vertically.
  EXPECT_EQ(Uniform("vUV2Offset", 2), (std::vector<float>{-0.25f, 0.75f}));

  UseFormat(0x2121);
  CRenderCall flare = Record(Manager().m_Flare);
  flare.m_vUVOffset = {0.5f, 0};
  ASSERT_TRUE(Begin(flare));
  EXPECT_EQ(Uniform("vUV1Offset", 2), (std::vector<float>{0.5f, 0}));
  EXPECT_EQ(BoundComponent("uv1"), 3) << "the first UV set stands in for a missing second";
  // Unlike the missing UV set, a missing auxiliary matrix refuses the draw.
  flare.m_pAuxMatrix1 = nullptr;
  EXPECT_FALSE(Begin(flare));

  TSmartPtr<CMetaData> owner = new CMetaData();
  owner->SetVec2("mmap_dims", Vec2{0.25f, 0.125f});
  CRenderCall box = Record(Manager().m_BoxFadeout);
  box.m_pOwner = owner.Get();
  ASSERT_TRUE(Begin(box));
  EXPECT_EQ(Uniform("dims", 2), (std::vector<float>{0.25f, 0.125f}));
  EXPECT_EQ(Uniform("origin", 2), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(AppShaderMetal, DepthSkinningLeavesOutAnyBlendedRecord) {
  CAppShader_DepthSkinning& depth = Manager().m_DepthSkinning;
  TSmartPtr<CSGPolyShape> shape = new CSGPolyShape();
  ASSERT_TRUE(shape->m_aPalette.SetCount(6));
  // A marker: with m_uFirst at 1 the upload starts at palette entry 3, so the 9 has to arrive as
  // the first float of mtx34Bone.
  shape->m_aPalette[3].m_af[0] = 9;
  SMaterialParams params;
  params.m_uFirst = 1;
  params.m_uSecond = 1;
  struct SCase {
    u32 flags, passMask, blend;
    bool drawn;
  };
  // Rows 2 to 4 are refused for the pass mask 0x7fffffff, the transparent flag and blend mode 2 in
  // turn; the first and last, with none of these, draw with soft and hard skinning.
  const SCase cases[] = {
      {RCF_MATERIAL_OPTION_A, 0, 0, true},
      {RCF_MATERIAL_OPTION_B, 0x7fffffff, 0, false},
      {RCF_MATERIAL_OPTION_A | RCF_TRANSPARENT, 0, 0, false},
      {RCF_MATERIAL_OPTION_B, 0, 2, false},
      {RCF_MATERIAL_OPTION_B, 1, 0, true},
  };
  for (const SCase& c : cases) {
    CRenderCall record = Record(depth);
    record.m_uFlags = c.flags;
    record.m_uPassMask = c.passMask;
    record.m_eBlendMode = c.blend;
    record.m_pOwner = shape.Get();
    record.m_pMaterialParams = &params;
    EXPECT_EQ(Begin(record), c.drawn) << c.flags << " " << c.passMask << " " << c.blend;
    if (!c.drawn) continue;
    EXPECT_EQ(CurrentFunctions(), (c.flags & RCF_MATERIAL_OPTION_A) ? "vs_depthskinning/" : "vs_depthskinninghard/");
    EXPECT_EQ(Uniform("mtx34Bone", 1), (std::vector<float>{9}));
    EXPECT_EQ(BoundComponent("index"), 11);
  }
  // The loop's last draw left a program current; without this the check for 0 below would see it.
  Cache().ClearCurrent();
  CRenderCall rigid = Record(depth);
  rigid.m_uPassMask = 0x7fffffff;
  EXPECT_FALSE(Begin(rigid)) << "the engine's depth programs, which Metal lacks here";
  EXPECT_EQ(CurrentId(), 0u);
}

TEST_F(AppShaderMetal, RecolouredKindsHideWithoutTheirColour) {
  m_spInstance->m_fWindupScale = 0;
  m_spInstance->m_WindupColour = {1, 1, 1, 1};
  CRenderCall windup = Record(Manager().m_WindupScale);
  EXPECT_FALSE(Begin(windup)) << "scale 0";
  // Close to zero counts as zero, so the limit is a threshold and not an exact comparison.
  m_spInstance->m_fWindupScale = 0.00005f;
  EXPECT_FALSE(Begin(windup));
  // Alpha comes first and is 0: a full white with no strength hides the mood glow.
  m_spInstance->m_MoodGlowColour = {0, 1, 1, 1};
  CRenderCall mood = Record(Manager().m_CharMoodGlow);
  EXPECT_FALSE(Begin(mood));
}

TEST_F(AppShaderMetal, SkinnedDefaultsDrawWithTheUVAnimatedPrograms) {
  SRenderLight light;
  light.m_Ambient = {1, 0.5f, 0.5f, 0.5f};
  light.m_vAttenuation = {1, 2, 3};
  Device().SetLight(0, &light);
  CRenderCall record = Record(Manager().m_DefaultSkinning);
  record.m_uFlags = RCF_MATERIAL_OPTION_A;
  record.m_eColorMode = 0;  // vertex colours: variant 2 (18 untextured), the soft vertex-colour program
  record.m_aContextColors[0] = {1, 0.5f, 1, 0};
  record.m_vUVScale = {2, 3};
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aUVG"));
  EXPECT_EQ(BoundComponent("color"), 2);
  // Light ambient times the record's first context colour, without alpha: (0.5 * 0.5, 0.5 * 1, 0.5
  // * 0) = (0.25, 0.5, 0).
  EXPECT_EQ(Uniform("v3Ambient", 3), (std::vector<float>{0.25f, 0.5f, 0}));
  EXPECT_EQ(Uniform("v3Attenuation", 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(Uniform("v2ScaleUV0", 2), (std::vector<float>{2, 3}));

  // Colour mode 2 selects the single-colour functions and option B the hard-skinned vertex one.
  record.m_eColorMode = 2;
  record.m_uFlags = RCF_MATERIAL_OPTION_B | RCF_UVANIM;
  TSmartPtr<CTexture> texture = new CSizedTexture(2, 2);
  record.m_apTextures[0] = texture.Get();
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentFunctions(), "vs_default_uvanim_ucolor_skinninghard/fs_default_ucolor");
  EXPECT_EQ(BoundComponent("color"), -1) << "no vertex colour in the single-colour program";
  EXPECT_EQ(Device().GetTexture(0), texture.Get());

  m_spInstance->m_bXRay = 1;
  EXPECT_FALSE(Begin(record)) << "an x-ray instance hides its default kinds";
}

// --- Another device -------------------------------------------------------------------------------

TEST_F(AppShaderMetal, AProgramMadeAgainLooksItsBindingsUpAgain) {
  // Draws once on the first device, so that the program and its lookups exist before the device is
  // replaced.
  CRenderCall record = Record(Manager().m_BoxFadeout);
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(BoundComponent("uv0"), 3);

  // A new device whose library orders the fade's inputs otherwise; nothing
  // registered: the selector makes the program.
  constexpr const char* kReordered[] = {"uv0", "color", "position", nullptr};
  // The second field is a size in bytes: two floats for dims and origin, sixteen for the matrix.
  // The empty element ends the list, as nullptr ends the names.
  constexpr SRecordedUniform kUniforms[] = {{"dims", 8}, {"origin", 8}, {"ModelViewProjection", 64}, {}};
  const SRecordedFunction fade{"vs_boxfadeout", kMTLFunctionTypeVertex, kReordered, kUniforms};
  ReplaceDevice(LibraryWith("vs_boxfadeout", &fade));
  TSmartPtr<CMetaData> owner = new CMetaData();
  owner->SetVec2("mmap_dims", Vec2{0.25f, 0.125f});
  record.m_pOwner = owner.Get();
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentFunctions(), "vs_boxfadeout/fs_boxfadeout");
  // The attribute index follows the new library's order, while the vertex component that uv0
  // reads, 3, stays as it was.
  EXPECT_EQ(Current()->GetAttributeIndex("uv0"), 0);
  EXPECT_EQ(BoundComponent("uv0"), 3);
  EXPECT_EQ(BoundComponent("position"), 0);
  // An offset kept from the first device would put dims in the wrong place, so both uniforms are
  // read back.
  EXPECT_EQ(Uniform("dims", 2), (std::vector<float>{0.25f, 0.125f})) << "at the new offset";
  EXPECT_EQ(Uniform("origin", 2), (std::vector<float>{0.5f, 0.5f}));
}

}  // namespace
}  // namespace vost::test
