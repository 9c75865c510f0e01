// The game's Metal program objects on the recorder: registration into the
// program cache, the tables the Metal manager fills, the programs a matte
// record picks, what the common bindings write at the reflected offsets,
// the set-up of bindings and the bone upload.

#include "AppShaderMetalSupport.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/AppProgramSetMETAL.h"
#include "shaders/AppProgramsMETAL.h"

#include <set>
#include <string>

namespace vost::test {
namespace {

// Looks a program up by its id. The array reference takes exactly four characters and the
// terminator, so an id of another length does not compile.
IAppProgram* P(const char (&id)[5]) { return GetAppProgramForMetal(FourCC(id)); }

// Unpacks an id from the lowest byte up, the first letter being in the low byte, so a failed
// comparison prints a readable name such as "aMTG" instead of a number.
std::string Id(u32 id) { return {char(id & 0xFF), char((id >> 8) & 0xFF), char((id >> 16) & 0xFF), char(id >> 24)}; }

// Lists a colour as r, g, b, a, the order the shader block uses. Color4's own initialisers in
// these tests put alpha first, so a plain copy of its members would not match.
std::vector<float> Floats(const Color4& c) { return {c.r, c.g, c.b, c.a}; }

// --- Registration ------------------------------------------------------------------------------

TEST_F(AppShaderMetal, RegistrationMakesEveryProgramInOrder) {
  std::vector<std::string> expected;
  for (u32 i = 0; i < kAppProgramMETALCount; ++i) expected.push_back(Id(GetAppProgramFunctions(i).m_uId));
  // These seven programs follow the table's rows in the cache. With the table's 35 they make the
  // 42 that the other tests count on.
  for (const char* id : {"aGRO", "aDSS", "aDSH", "aPRO", "aFOF", "aFLA", "aFAD"}) expected.push_back(id);
  std::vector<std::string> built;
  std::set<u32> distinct;
  for (const CMETALProgram* program : Cache().GetPrograms()) {
    built.push_back(Id(program->GetId()));
    // The set catches an id used twice. The list comparison alone would miss it, because a
    // repeated table row would appear in both lists.
    distinct.insert(program->GetId());
  }
  EXPECT_EQ(built, expected);
  EXPECT_EQ(distinct.size(), 42u) << "every id distinct";
  EXPECT_EQ(built.front(), "aMTG");
  EXPECT_EQ(built[kAppProgramMETALCount - 1], "aFLI");

  // Each object knows its functions; those without a fragment are depth only.
  for (u32 i = 0; i < kAppProgramMETALCount; ++i) {
    const SAppProgramFunctions& row = GetAppProgramFunctions(i);
    CAppProgramMETAL* object = GetAppProgramMETAL(row.m_uId);
    ASSERT_NE(object, nullptr) << Id(row.m_uId);
    EXPECT_EQ(object->GetId(), row.m_uId);
    EXPECT_STREQ(object->GetVertexFunction(), row.m_pszVertex);
    EXPECT_STREQ(object->GetFragmentFunction(), row.m_pszFragment);
    // GetVertexFunction and GetFragmentFunction above give the names the object was told. Making
    // the program current and reading its functions back checks what the cache really built for
    // that id.
    ASSERT_EQ(Cache().UseById(row.m_uId), 1) << Id(row.m_uId);
    EXPECT_EQ(CurrentFunctions(), std::string(row.m_pszVertex) + "/" + row.m_pszFragment);
  }
  ASSERT_EQ(Cache().UseById(FourCC("aDSH")), 1);
  EXPECT_EQ(CurrentFunctions(), "vs_depthskinninghard/");

  // The circular fade is made by its first draw.
  EXPECT_EQ(Cache().UseById(FourCC("aBCF")), -1);
  CRenderCall fade = Record(Manager().m_BoxCircleFadeout);
  EXPECT_TRUE(Begin(fade));
  EXPECT_EQ(CurrentFunctions(), "vs_boxcirclefadeout/fs_boxcirclefadeout");
  EXPECT_EQ(Cache().GetProgramCount(), 43u);
}

TEST_F(AppShaderMetal, BuildAppShadersRegistersOnMetalOnly) {
  // Constructing one of these sets the graphics type and makes it the current platform, which
  // BuildAppShaders consults. Each lives in its own block, so the two never exist together.
  struct SMetalPlatform : CPlatform {
    explicit SMetalPlatform(u32 type) {
      GetProjectInfo().m_uiGraphicsType = type;
      SetInstance(this);
    }
  };
  // The fixture has already registered its programs. Swapping the device gives an empty cache,
  // without which the count would be 42 before either branch ran.
  ReplaceDevice(LibraryWith("", nullptr));
  {
    SMetalPlatform gles(kGraphicsGLES2);
    BuildAppShaders();
  }
  EXPECT_EQ(Cache().GetProgramCount(), 0u) << "the OpenGL ES branch touches no Metal cache";
  {
    SMetalPlatform metal(kGraphicsMetal);
    BuildAppShaders();
  }
  EXPECT_EQ(Cache().GetProgramCount(), 42u);
}

TEST_F(AppShaderMetal, ASecondCreationUnderAHeldIdKeepsTheFirst) {
  CAppProgramMETAL_Matte second;
  // The id is already held, so the object keeps the names it is given but no program is built from
  // them. Its draw then finds the cached program by id and uses that one's functions.
  second.Register(FourCC("aMAT"), "vs_shiny", "fs_shiny");
  EXPECT_STREQ(second.GetVertexFunction(), "vs_shiny");
  EXPECT_EQ(Cache().GetProgramCount(), 42u) << "nothing made";
  CRenderCall record = Record(Manager().m_Matte);
  ASSERT_TRUE(second.UseAndApply(*m_spInstance, *m_spRenderEnv, record));
  EXPECT_EQ(CurrentId(), FourCC("aMAT"));
  EXPECT_EQ(CurrentFunctions(), "vs_matte/fs_matte") << "drawn with the first's functions";
}

TEST_F(AppShaderMetal, AMissingOrMisplacedFunctionMakesNoProgramAndIsTriedAgain) {
  // The name exists but is of the vertex kind, so a lookup by name succeeds and only a check of
  // the function's type can refuse it. The null entry in the loop covers the name being absent.
  const SRecordedFunction vertexNamedLikeTheFragment{"fs_matte", kMTLFunctionTypeVertex, nullptr, nullptr};
  for (const SRecordedFunction* replacement :
       {static_cast<const SRecordedFunction*>(nullptr), &vertexNamedLikeTheFragment}) {
    // The new device starts with an empty cache and a new recorder, so the draw itself must try to
    // make the program. The lookup counter belongs to that recorder and is therefore read only
    // after the swap.
    ReplaceDevice(LibraryWith("fs_matte", replacement));
    CRenderCall record = Record(Manager().m_Matte);
    const u32 before = m_spMetal->GetFunctionLookups();
    EXPECT_FALSE(Begin(record)) << "drawn with no program of its own";
    const u32 first = m_spMetal->GetFunctionLookups();
    EXPECT_GT(first, before);
    EXPECT_FALSE(Begin(record));
    // A failed attempt is not remembered: the second draw searches the library again, so the count
    // rises once more.
    EXPECT_GT(m_spMetal->GetFunctionLookups(), first) << "made again on every use";
    EXPECT_EQ(Cache().UseById(FourCC("aMAT")), -1);
  }
  // The shiny kind, whose functions are there, draws.
  CRenderCall shiny = Record(Manager().m_Shiny);
  // Nothing was registered with this device, so this draw also makes its program on first use. One
  // kind failing does not stop another.
  EXPECT_TRUE(Begin(shiny));
  EXPECT_EQ(CurrentId(), FourCC("aSHI"));
}

// --- Tables and selection -------------------------------------------------------------------------

TEST_F(AppShaderMetal, TheManagerFillsTheTablesRowByRow) {
  CGameShaderManager& m = Manager();
  using Table = std::vector<IAppProgram*>;
  // The nine slots run in threes: x-ray, then the main pass, then highlight. Within each three the
  // order is rigid, skinned, hard skinned, so slot 4 is the main pass with skinning.
  const auto table = [](const CAppShader_Matte& s) { return Table(s.m_apPrograms, s.m_apPrograms + 9); };
  // The matte kinds differ only in slot 3, the rigid main program. Their skinned and highlight
  // programs are shared, so a change to one of those affects each kind built here.
  const auto matte = [](IAppProgram* main) {
    return Table{P("aXRA"), P("aXSS"), P("aXSH"), main, P("aMAD"), P("aMAC"), P("aMAH"), P("aMAA"), P("aMAB")};
  };
  // The shiny kinds use the same three x-ray programs as the matte ones but have their own skinned
  // and highlight programs.
  const auto shiny = [](IAppProgram* main) {
    return Table{P("aXRA"), P("aXSS"), P("aXSH"), main, P("aSHA"), P("aSHB"), P("aSHH"), P("aSHC"), P("aSHD")};
  };
  struct SRow {
    const CAppShader_Matte& shader;
    Table programs;
    u32 semantic;
  };
  const SRow rows[] = {
      {m.m_DistanceFieldMatte, matte(P("aMDF")), 3},
      {m.m_DistanceFieldMatteNoShadowMap, matte(P("aNSD")), 3},
      {m.m_Matte, matte(P("aMAT")), 3},
      {m.m_MatteNoShadowMap, matte(P("aNSM")), 3},
      {m.m_MatteReskin, matte(P("aMAT")), 22},
      {m.m_Shiny, shiny(P("aSHI")), 3},
      {m.m_ShinyNoShadowMap, shiny(P("aNSS")), 3},
      {m.m_ShinyReskin, shiny(P("aSHI")), 22},
      {m.m_MatteGlowMap,
       {P("aXRA"), P("aXSS"), P("aXSH"), P("aMTG"), P("aMTA"), P("aMTB"), P("aMAH"), P("aMAA"), P("aMAB")},
       3},
      {m.m_MatteBloom, {nullptr, nullptr, nullptr, P("aMBL"), P("aMBA"), P("aMBB"), nullptr, nullptr, nullptr}, 3},
      {m.m_MatteHitBlink, {nullptr, nullptr, nullptr, P("aMHB"), nullptr, nullptr, nullptr, nullptr, nullptr}, 3},
  };
  for (const SRow& row : rows) {
    // Slot 3 is the one slot filled in each row, including the bloom and hit blink rows with their
    // null entries, so its pointer tells the rows apart in a failure message.
    EXPECT_EQ(table(row.shader), row.programs) << row.shader.m_apPrograms[3];
    EXPECT_EQ(row.shader.GetTextureSemantic(0), row.semantic);
  }
  const CAppShader_DefaultSkinning* skinning[] = {&m.m_DefaultSkinning, &m.m_DefaultReskinnable};
  for (const CAppShader_DefaultSkinning* s : skinning) {
    EXPECT_EQ(Table(s->m_apUVAnim, s->m_apUVAnim + 6),
              (Table{P("aUVC"), P("aUVD"), P("aUVG"), P("aUVH"), P("aUVA"), P("aUVB")}));
    // Spot checks that the longer tables refer to the same programs: soft slot 8 is the first UV
    // animation entry and hard slot 11 is the last.
    EXPECT_EQ(s->m_apSoft[8], P("aUVC"));
    EXPECT_EQ(s->m_apHard[11], P("aUVB"));
  }
  EXPECT_EQ(m.m_FlashLight.GetTextureSemantic(0), 3u);
  EXPECT_EQ(m.m_FlashLight.GetTextureSemantic(2), 5u);
  EXPECT_EQ(m.m_Shield.m_pProgram, P("aSHL"));
  EXPECT_EQ(m.m_Glass.m_pProgram, P("aGLA"));
  EXPECT_EQ(m.m_FlashLight.m_pProgram, P("aFLI"));
}

TEST_F(AppShaderMetal, AMatteRecordPicksItsProgramByPassAndSkinning) {
  CGameShaderManager& m = Manager();
  struct SCase {
    CAppShader_Matte& shader;
    u32 flags;
    u8 xray;
    float highlight;
    const char* functions;
  };
  // X-ray wins over highlight, as the fourth case has both. Option B selects hard skinning and
  // option A the other kind, with A winning when both are set. The highlight must exceed 0.0001:
  // 0.00011 selects the highlight program, while exactly 0.0001 stays with the main one.
  const SCase cases[] = {
      {m.m_Matte, RCF_MATERIAL_OPTION_B, 0, 0.5f, "vs_matteskinninghardhilight/fs_mattehilight"},
      {m.m_Matte, RCF_MATERIAL_OPTION_B, 0, 0.00011f, "vs_matteskinninghardhilight/fs_mattehilight"},
      {m.m_Matte, RCF_MATERIAL_OPTION_B, 0, 0.0001f, "vs_matteskinninghard/fs_matte_strobo"},
      {m.m_Matte, RCF_MATERIAL_OPTION_A, 1, 0.5f, "vs_xrayskinning/fs_xray"},
      {m.m_Matte, RCF_MATERIAL_OPTION_A | RCF_MATERIAL_OPTION_B, 0, 0, "vs_matteskinning/fs_matte_strobo"},
      {m.m_DistanceFieldMatteNoShadowMap, 0, 0, 0, "vs_matte/fs_mattedistancefieldnoshadowmap"},
      {m.m_DistanceFieldMatteNoShadowMap, 0, 1, 0, "vs_xray/fs_xray"},
      {m.m_Shiny, RCF_MATERIAL_OPTION_A, 0, 1, "vs_shinyskinninghilight/fs_shinyhilight"},
      {m.m_MatteGlowMap, 0, 0, 0, "vs_matte/fs_matteglowmap"},
  };
  for (const SCase& c : cases) {
    // The instance is shared by the cases, so both fields are set each time; a value left from the
    // case before would pick the wrong pass.
    m_spInstance->m_bXRay = c.xray;
    // The highlight strength goes into alpha, the first member. The other channels stay at 1,
    // which shows that they do not switch the highlight on.
    m_spInstance->m_HighlightColour = {c.highlight, 1, 1, 1};
    CRenderCall record = Record(c.shader);
    record.m_uFlags = c.flags;
    ASSERT_TRUE(Begin(record)) << c.functions;
    EXPECT_EQ(CurrentFunctions(), c.functions);
    End(record);
  }
}

// --- What the common bindings write --------------------------------------------------------------

TEST_F(AppShaderMetal, TheCommonBindingsWriteAtTheReflectedOffsets) {
  m_spRenderEnv->m_LightColour = {1, 0.5f, 0.5f, 0.5f};
  m_spRenderEnv->m_ShadowColour = {1, 0.25f, 0.25f, 0.25f};
  // Different entries are changed in the two map matrices, so swapping them, or sending either as
  // identity, fails the comparisons below.
  m_spRenderEnv->m_ShadowMatrix.m[0][0] = 2;
  m_spRenderEnv->m_ShadowMatrix.m[3][1] = 5;
  m_spRenderEnv->m_LightMapTextureMatrix.m[2][2] = 3;
  m_spRenderEnv->m_vLightDirection = {0, 1, 0};
  m_spInstance->m_GlowColour = {0.5f, 0.1f, 0.2f, 0.3f};
  m_spInstance->m_TintColour = {0.75f, 0.4f, 0.5f, 0.6f};
  Matrix43 world = kMatrix43Identity;
  world.Translation() = {10, 0, 0};
  Matrix43 viewer = kMatrix43Identity;
  viewer.Translation() = {12, 3, 4};
  Device().SetProjection(Mat44::Ortho(2, 2, 1, 0));

  CRenderCall record = Record(Manager().m_MatteGlowMap);
  record.m_pWorld = &world;
  record.m_pAuxMatrix1 = &viewer;
  record.m_Color = {0.125f, 1, 0.5f, 0.25f};
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aMTG"));
  // The light is sent with the shadow colour taken off, channel by channel: 0.5 - 0.25 = 0.25 for
  // r, g and b, and 1 - 1 = 0 for alpha.
  EXPECT_EQ(Uniform("colLight", 4), (std::vector<float>{0.25f, 0.25f, 0.25f, 0}));
  EXPECT_EQ(Uniform("colShadowMap", 4), Floats(m_spRenderEnv->m_ShadowColour));
  EXPECT_EQ(Uniform("colColor", 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f})) << "a, r, g, b lands as r, g, b, a";
  EXPECT_EQ(Uniform("colGlow", 4), Floats(m_spInstance->m_GlowColour));
  // In this program the uniform carries the instance's tint, not its highlight colour, despite the
  // name.
  EXPECT_EQ(Uniform("colHighLight", 4), Floats(m_spInstance->m_TintColour));
  // The viewer stands at (12, 3, 4) and the model at (10, 0, 0) without rotation, so the
  // difference is (2, 3, 4).
  EXPECT_EQ(Uniform("vecViewPosL", 3), (std::vector<float>{2, 3, 4})) << "in the model's frame";
  EXPECT_EQ(Uniform("vecLightNormal", 3), (std::vector<float>{0, 1, 0}));

  Mat44 shadow, lightMap, mvp;
  // The model's matrix comes first and the map's second. Reversing the operands would apply the
  // translation of 10 after the map's scaling instead of before it.
  Mat44::Multiply(shadow, Mat44::FromMatrix43(world), m_spRenderEnv->m_ShadowMatrix);
  Mat44::Multiply(lightMap, Mat44::FromMatrix43(world), m_spRenderEnv->m_LightMapTextureMatrix);
  Mat44::Multiply(mvp, Mat44::FromMatrix43(world), Mat44::Ortho(2, 2, 1, 0));
  EXPECT_EQ(Matrix("mtxShadowMap"), shadow);
  EXPECT_EQ(Matrix("mtxLightMap"), lightMap);
  EXPECT_EQ(Matrix("ModelViewProjection"), mvp);
  EXPECT_EQ(Device().GetTexture(0), nullptr);
  for (const char* name : {"position", "normal", "color", "uv0"}) EXPECT_GE(BoundComponent(name), 0) << name;
  // This is the component's place in the stream, not in the vertex function's attribute list,
  // where the colour comes fourth.
  EXPECT_EQ(BoundComponent("color"), 2);
  End(record);

  // After a reset no world is current: the maps' matrices go unchanged.
  Device().ResetRenderState();
  // BeginMetal is called directly because the fixture's Begin would make the record's model matrix
  // current again and undo the reset.
  ASSERT_TRUE(record.m_pShader->BeginMetal(record));
  EXPECT_EQ(Matrix("mtxShadowMap"), m_spRenderEnv->m_ShadowMatrix);
}

TEST_F(AppShaderMetal, ANameTheProgramDoesNotDeclareIsNeverWritten) {
  // Offsets are multiples of 16: the matrix at 0, the view position at 64, the spare at 80 and the
  // light at 96, which ends the block at 112. The colour and the map matrices are left out.
  constexpr SRecordedUniform kWithoutColour[] = {
      {"ModelViewProjection", 64}, {"vecViewPosL", 12}, {"spare", 16}, {"colLight", 16}, {}};
  const SRecordedFunction matte{"vs_matte", kMTLFunctionTypeVertex, metal_library::kLit, kWithoutColour};
  ReplaceDevice(LibraryWith("vs_matte", &matte));
  CRenderCall record = Record(Manager().m_Matte);
  // No other input here uses 0.0625, and a float holds it exactly. Finding it anywhere in the
  // block would mean the undeclared colour was written over another member.
  record.m_Color = {0.0625f, 0.0625f, 0.0625f, 0.0625f};
  ASSERT_TRUE(Begin(record));
  ASSERT_EQ(CurrentId(), FourCC("aMAT"));
  const CMETALProgram& program = *Current();
  ASSERT_EQ(program.GetUniformSize(), 112u);
  std::vector<float> block(112 / 4);
  std::memcpy(block.data(), program.GetUniformBlock(), 112);
  for (float f : block) EXPECT_NE(f, 0.0625f);
  // Floats 20 to 23 are bytes 80 to 95, the spare member. The program declares it but no binding
  // names it.
  EXPECT_EQ(std::vector<float>(block.begin() + 20, block.begin() + 24), (std::vector<float>{0, 0, 0, 0}))
      << "the spare member stays as it was";
}

TEST_F(AppShaderMetal, AnEmptyViewerMatrixDrawsNothing) {
  for (CAppShader_Matte* shader : {&Manager().m_Matte, &Manager().m_Shiny}) {
    CRenderCall record = Record(*shader);
    record.m_pAuxMatrix1 = nullptr;
    EXPECT_FALSE(Begin(record));
  }
  m_spInstance->m_fVisibility = 1;
  CRenderCall glass = Record(Manager().m_Glass);
  glass.m_pAuxMatrix1 = nullptr;
  EXPECT_FALSE(Begin(glass));
  // The same record draws once it has a viewer matrix, so the null pointer alone caused the
  // refusal above.
  glass.m_pAuxMatrix1 = &kMatrix43Identity;
  EXPECT_TRUE(Begin(glass));
}

// --- Set-up ---------------------------------------------------------------------------------------

class CCountingMatte : public CAppProgramMETAL_Matte {
 public:
  // Counts the call and passes it on, so the draws still get working bindings.
  bool SetupBindings() override {
    ++m_uSetups;
    return CAppProgramMETAL_Matte::SetupBindings();
  }
  u32 m_uSetups = 0;
};

TEST_F(AppShaderMetal, BindingsAreSetUpOncePerProgram) {
  CCountingMatte counting;
  CRenderCall record = Record(Manager().m_Matte);
  EXPECT_FALSE(counting.UseAndApply(*m_spInstance, *m_spRenderEnv, record)) << "never registered";
  // The id is not one of the game's, so this object gets a program of its own although it shares
  // its function names with "aMAT". Registering leaves the bindings to the first draw.
  counting.Register(FourCC("tMAT"), "vs_matte", "fs_matte");
  EXPECT_TRUE(counting.NeedsSetup());
  for (int draw = 0; draw < 3; ++draw) ASSERT_TRUE(counting.UseAndApply(*m_spInstance, *m_spRenderEnv, record));
  EXPECT_EQ(counting.m_uSetups, 1u);
  EXPECT_FALSE(counting.NeedsSetup());

  // A new device's cache lacks the program: it is made and set up again.
  ReplaceDevice(LibraryWith("", nullptr));
  // Bindings hold places found in one particular program. They have to be looked up again when it
  // is rebuilt, or they would keep pointing into the old device's program.
  ASSERT_TRUE(counting.UseAndApply(*m_spInstance, *m_spRenderEnv, record));
  EXPECT_EQ(counting.m_uSetups, 2u);
  EXPECT_EQ(CurrentId(), FourCC("tMAT"));

  // The objects' own bindings watch no program-created byte.
  auto* matte = static_cast<CAppProgramMETAL_Matte*>(GetAppProgramMETAL(FourCC("aMAT")));
  auto* skinned = static_cast<CAppProgramMETAL_MatteStroboSkinning*>(GetAppProgramMETAL(FourCC("aMAD")));
  for (const SMetalAttrib* a : {&matte->m_Common.m_Position, &matte->m_Common.m_Color, &skinned->m_Skin.m_Index}) {
    EXPECT_EQ(a->m_pCreated, nullptr);
  }
  // The two uniforms have different types, and a braced list in a range for needs one common type,
  // hence the casts to the base.
  for (const CMetalUniform* u : {static_cast<const CMetalUniform*>(&matte->m_Common.m_ModelViewProjection),
                                 static_cast<const CMetalUniform*>(&skinned->m_Skin.m_Bones)}) {
    EXPECT_EQ(u->m_pCreated, nullptr);
  }
}

// --- Bones ----------------------------------------------------------------------------------------

TEST_F(AppShaderMetal, BonesComeFromTheRangeOrTheList) {
  TSmartPtr<CSGPolyShape> shape = new CSGPolyShape();
  ASSERT_TRUE(shape->m_aPalette.SetCount(40 * 3));
  for (u32 row = 0; row < 120; ++row) {
    // Each float in the palette is unique, so a wrong bone or row shows up. A bone takes 12
    // floats, which makes bone 5 start at 60.
    for (u32 k = 0; k < 4; ++k) shape->m_aPalette[row].m_af[k] = float(row * 4 + k);
  }
  // Builds the expected upload: the three palette rows of each bone, in the order the bones are
  // given.
  const auto rows = [&shape](const std::vector<u32>& bones) {
    std::vector<float> out;
    for (u32 bone : bones) {
      for (u32 row = 0; row < 3; ++row) {
        const float* f = shape->m_aPalette[bone * 3 + row].m_af;
        out.insert(out.end(), f, f + 4);
      }
    }
    return out;
  };
  std::vector<u32> from5;
  for (u32 bone = 5; bone < 35; ++bone) from5.push_back(bone);
  const std::vector<u32> list = {39, 0, 3, 7};
  struct SCase {
    u32 first, last;
    std::vector<u32> bones;  // empty: nothing uploaded
  };
  // The range includes its last bone. 5 to 34 is 30 bones and just fills the shader's array; 5 to
  // 35 is 31, too many, so the list is used; 9 to 5 is reversed and uploads nothing, even though a
  // list is present.
  const SCase cases[] = {{5, 34, from5}, {5, 35, list}, {9, 5, {}}};
  for (const SCase& c : cases) {
    SMaterialParams params;
    params.m_uFirst = c.first;
    params.m_uSecond = c.last;
    // The list is supplied in each case, so the first one also shows that a range that fits is
    // preferred to it.
    for (u32 bone : list) params.m_aValues.Append(bone);
    CRenderCall record = Record(Manager().m_Matte);
    record.m_uFlags = RCF_MATERIAL_OPTION_A;
    record.m_pOwner = shape.Get();
    record.m_pMaterialParams = &params;
    ASSERT_TRUE(Begin(record));
    ASSERT_EQ(CurrentId(), FourCC("aMAD"));
    const u32 floats = u32(c.bones.size()) * 12;
    std::vector<float> uploaded = Uniform("mtx34Bone", 30 * 12);
    EXPECT_EQ(std::vector<float>(uploaded.begin(), uploaded.begin() + floats), rows(c.bones)) << c.last;
    // The first case fills all 360 floats. In the second, four bones take 48 and the other 312
    // must be zero, so nothing may linger from the draw before.
    EXPECT_EQ(std::vector<float>(uploaded.begin() + floats, uploaded.end()), std::vector<float>(360 - floats, 0.0f))
        << c.last << ": nothing past the bones";
    // The stream's format has no bone components, so the index and weight come from the owning
    // shape.
    EXPECT_EQ(BoundComponent("index"), 11);
    EXPECT_EQ(BoundComponent("weight"), 12);
    End(record);
  }

  // An owner that is no poly shape binds no bone attributes.
  TSmartPtr<CMetaData> bag = new CMetaData();
  CRenderCall record = Record(Manager().m_Matte);
  record.m_uFlags = RCF_MATERIAL_OPTION_A;
  record.m_pOwner = bag.Get();
  ASSERT_TRUE(Begin(record));
  // The skinned program declares both attributes, so -1 means they were left unbound. The draw is
  // still accepted and takes its position from the stream.
  EXPECT_EQ(BoundComponent("index"), -1);
  EXPECT_EQ(BoundComponent("weight"), -1);
  EXPECT_EQ(BoundComponent("position"), 0);
}

}  // namespace
}  // namespace vost::test
