// What the game's programs send to GL, on Mesa: values sent only when they
// change (texture matrices within a tolerance), everything sent again after
// the program cache was emptied, colours in GL's order, the render
// environment's matrices and colours, the fade-outs', tracer's and force
// field's values, and the bone palette of skinned records.

#include "AppShaderTestSupport.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/ASProjectileProperties.h"

namespace vost {
namespace {

using test::AppShaderGL;
using test::CUniformRecorder;

std::vector<float> Floats(const Mat44& m) { return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16); }

TEST_F(AppShaderGL, ValuesAreSentWhenTheyChangeAndAgainAfterAReload) {
  CAppShaderManager& m = Manager();
  Mat44 shadow = kMat44Identity;
  shadow.m[3][0] = 0.25f;
  shadow.m[1][2] = -0.5f;
  m_spRenderEnv->m_ShadowMatrix = shadow;
  m_spRenderEnv->m_LightColour = {1, 0.75f, 0.5f, 0.5f};
  m_spRenderEnv->m_ShadowColour = {1, 0.5f, 0.5f, 0.5f};
  CRenderCall record = Record(m.m_Matte);
  record.m_Color = {0.25f, 0.5f, 0.75f, 1.0f};  // alpha, red, green, blue

  // The programs are shared by the suite's tests: the values here are the
  // test's own, so that their first draw sends them.
  CUniformRecorder uniforms;
  for (int draw = 0; draw < 2; ++draw) {
    ASSERT_TRUE(Begin(record));
    m.m_Matte.EndGL(record);
    m_spRenderEnv->m_LightColour = m_spRenderEnv->m_ShadowColour;
  }
  u32 program = Program(FourCC("aMAT"));
  const auto colour = CUniformRecorder::Of(program, "u_colColor");
  ASSERT_EQ(colour.size(), 1u) << "the same colour is sent once";
  EXPECT_EQ(colour[0].m_afValues, (std::vector<float>{0.5f, 0.75f, 1.0f, 0.25f})) << "red, green, blue, alpha";
  const auto light = CUniformRecorder::Of(program, "u_colLight");
  ASSERT_EQ(light.size(), 2u);
  EXPECT_EQ(light[0].m_afValues, (std::vector<float>{0.25f, 0, 0, 0}));
  EXPECT_EQ(light[1].m_afValues, (std::vector<float>{0, 0, 0, 0})) << "light minus shadow";
  const auto matrix = CUniformRecorder::Of(program, "u_mtxShadowMap");
  ASSERT_EQ(matrix.size(), 1u);
  EXPECT_EQ(matrix[0].m_afValues, Floats(shadow)) << "world at identity: the matrix itself";

  // The texture matrices move by 0.0001 or more before they are sent again.
  for (float step : {0.00005f, 0.0002f}) {
    uniforms.Reset();
    m_spRenderEnv->m_ShadowMatrix.m[3][0] += step;
    m_spRenderEnv->m_LightMapTextureMatrix.m[0][0] += step;
    ASSERT_TRUE(Begin(record));
    m.m_Matte.EndGL(record);
    const size_t expected = step < 0.0001f ? 0 : 1;
    EXPECT_EQ(CUniformRecorder::Of(program, "u_mtxShadowMap").size(), expected) << step;
    EXPECT_EQ(CUniformRecorder::Of(program, "u_mtxLightMap").size(), expected) << step;
  }

  // "rs": the device's cache lets every program go; the next draw loads the
  // program again and sends every value again, except one equal to the
  // reset value (alpha 1, red, green and blue 0).
  m_spRenderEnv->m_ShadowColour = {1, 0, 0, 0};
  ASSERT_TRUE(Begin(record));
  m.m_Matte.EndGL(record);
  Device().ReloadShaders(0);
  EXPECT_EQ(Program(FourCC("aMAT")), 0u);
  uniforms.Reset();
  ASSERT_TRUE(Begin(record));
  m.m_Matte.EndGL(record);
  program = Program(FourCC("aMAT"));
  ASSERT_NE(program, 0u) << "loaded again";
  EXPECT_EQ(CUniformRecorder::Of(program, "u_colColor").size(), 1u);
  EXPECT_EQ(CUniformRecorder::Of(program, "u_mtxShadowMap").size(), 1u);
  EXPECT_EQ(CUniformRecorder::Of(program, "u_colShadowMap").size(), 0u) << "equal to the reset value";
  EXPECT_EQ(CUniformRecorder::Of(program, "u_ModelViewProjection").size(), 1u);
}

TEST_F(AppShaderGL, StandaloneProgramsSendTheirOwnValues) {
  CAppShaderManager& m = Manager();
  CUniformRecorder uniforms;

  // The circular window: its radius within 1 and half the texture's width.
  TSmartPtr<CMetaData> bag = new CMetaData();
  struct SCase {
    bool textured;
    float radius;  // < 0: no bag
    float invRadius;
  };
  // Each value differs from the one before, so each is sent.
  const SCase cases[] = {{true, 0.5f, 256.0f}, {true, 500, 2.0f}, {false, 0.5f, 64.0f}, {false, -1, 2.0f}};
  CTexture* texture = WhiteTexture(256, 256);
  for (const SCase& c : cases) {
    CRenderCall record = Record(m.m_BoxCircleFadeout);
    record.m_apTextures[0] = c.textured ? texture : nullptr;
    if (c.radius >= 0) {
      bag->SetReal("mmap_radius", c.radius);
      record.m_pOwner = bag.Get();
    }
    uniforms.Reset();
    ASSERT_TRUE(Begin(record));
    const auto inverse = CUniformRecorder::Of(CurrentGLProgram(), "u_invRadius");
    ASSERT_EQ(inverse.size(), 1u) << c.radius;
    EXPECT_EQ(inverse[0].m_afValues, std::vector<float>{c.invRadius}) << c.radius;
    m.m_BoxCircleFadeout.EndGL(record);
  }

  // The force field's layers scroll against each other.
  CRenderCall field = Record(m.m_ForceField);
  field.m_vUVOffset = {0.25f, 0.5f};
  ASSERT_TRUE(Begin(field));
  const u32 fieldProgram = Program(FourCC("aFOF"));
  EXPECT_EQ(CUniformRecorder::Of(fieldProgram, "u_vUV1Offset").back().m_afValues, (std::vector<float>{0.25f, 0.5f}));
  EXPECT_EQ(CUniformRecorder::Of(fieldProgram, "u_vUV2Offset").back().m_afValues, (std::vector<float>{-0.25f, 0.5f}));
  m.m_ForceField.EndGL(field);

  // A tracer that has not moved: drawn unrotated, its side vector the x axis.
  Matrix43 turned = {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {4, 5, 6}}};
  TSmartPtr<CASProjectile_Properties> properties = new CASProjectile_Properties();
  properties->m_vPrevPosition = {4, 5, 6};
  properties->m_Colour = {1, 1, 0.5f, 0};
  CRenderCall tracer = Record(m.m_Projectile);
  tracer.m_pWorld = &turned;
  tracer.m_wpContextObject = properties.Get();
  ASSERT_TRUE(Begin(tracer));
  const Mat44& world = Device().GetWorldMatrix();
  EXPECT_EQ((std::vector<float>{world.m[0][0], world.m[0][2], world.m[2][0], world.m[2][2], world.m[3][2]}),
            (std::vector<float>{1, 0, 0, 1, 6}));
  const u32 tracerProgram = Program(FourCC("aPRO"));
  EXPECT_EQ(CUniformRecorder::Of(tracerProgram, "u_vecSideNormalL").back().m_afValues, (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(CUniformRecorder::Of(tracerProgram, "u_argbColor").back().m_afValues, (std::vector<float>{1, 0.5f, 0, 1}));
  m.m_Projectile.EndGL(tracer);
  tracer.m_wpContextObject = m_spInstance.Get();
  EXPECT_FALSE(Begin(tracer)) << "no projectile properties";
}

/// A skinned record's bone list and the poly shape that owns it.
struct SSkinned {
  SSkinned() {
    shape = new CSGPolyShape();
    shape->m_aPalette.SetCount(12 * 3);
    for (u32 row = 0; row < 36; ++row) {
      for (u32 k = 0; k < 4; ++k) shape->m_aPalette[row].m_af[k] = float(row * 4 + k);
    }
  }
  /// The palette's rows of `bones` as floats.
  std::vector<float> Rows(const std::vector<u32>& bones) const {
    std::vector<float> out;
    for (u32 bone : bones) {
      for (u32 row = 0; row < 3; ++row) {
        const float* f = shape->m_aPalette[bone * 3 + row].m_af;
        out.insert(out.end(), f, f + 4);
      }
    }
    return out;
  }
  TSmartPtr<CSGPolyShape> shape;
  SMaterialParams params;
};

TEST_F(AppShaderGL, SkinnedRecordsUploadTheirBonesFromThePolyShapesPalette) {
  CAppShaderManager& m = Manager();
  SSkinned skinned;
  // Position, bone indices and weights.
  CVertexStream stream;
  ASSERT_TRUE(stream.Create(0x1 | 0x200000 | 0x800000, 3, u16(kPrimitiveTriangles), 0));
  std::memset(stream.Lock(0, 3), 0, 3 * 20);
  stream.Unlock();

  const std::vector<u32> list = {11, 0, 3, 7, 1, 2, 9, 4, 5, 6, 8, 10};
  std::vector<u32> tooMany(31, 1);
  struct SCase {
    i32 first, last;
    std::vector<u32> list;
    i32 vectors;  // -1: nothing sent
    std::vector<u32> bones;
  };
  const SCase cases[] = {
      {5, 9, {}, 15, {5, 6, 7, 8, 9}}, {0, 40, list, 36, list}, {9, 5, {}, -1, {}}, {0, 40, tooMany, -1, {}},
      {0, 40, {1, 2, 99}, -1, {}},     {10, 14, {}, -1, {}},  // past the palette's 12 bones
  };
  for (const SCase& c : cases) {
    skinned.params.m_uFirst = u32(c.first);
    skinned.params.m_uSecond = u32(c.last);
    skinned.params.m_aValues.Clear();
    for (u32 bone : c.list) skinned.params.m_aValues.Append(bone);
    CRenderCall record = Record(m.m_Matte, &stream);
    record.m_uFlags = RCF_MATERIAL_OPTION_A;
    record.m_pOwner = skinned.shape.Get();
    record.m_pMaterialParams = &skinned.params;
    CUniformRecorder uniforms;
    Device().DrawEntry(record, 0, 3, 0);
    const auto sent = CUniformRecorder::Of(Program(FourCC("aMAD")), "u_mtx34Skin");
    if (c.vectors < 0) {
      EXPECT_TRUE(sent.empty()) << c.first << ".." << c.last;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.first << ".." << c.last;
    EXPECT_EQ(sent[0].m_iCount, c.vectors);
    EXPECT_EQ(sent[0].m_afValues, skinned.Rows(c.bones));
  }
  EXPECT_EQ(Log().size(), 1u) << "an unusable bone list is reported once";

  // The bone attributes are bound only for a poly shape's record.
  const i32 index = GetLinkedGLFunctions().glGetAttribLocation(Program(FourCC("aMAD")), "attribIndex");
  ASSERT_GE(index, 0);
  const auto enabled = [index] {
    GLint on = 0;
    glGetVertexAttribiv(GLuint(index), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    return on;
  };
  skinned.params.m_uFirst = 0;
  skinned.params.m_uSecond = 3;
  CRenderCall record = Record(m.m_Matte, &stream);
  record.m_uFlags = RCF_MATERIAL_OPTION_A;
  record.m_pMaterialParams = &skinned.params;
  record.m_pOwner = skinned.shape.Get();
  Device().DrawEntry(record, 0, 3, 0);
  EXPECT_EQ(enabled(), 1);
  TSmartPtr<CMetaData> notAShape = new CMetaData();
  record.m_pOwner = notAShape.Get();
  CUniformRecorder uniforms;
  Device().DrawEntry(record, 0, 3, 0);
  EXPECT_EQ(enabled(), 0);
  EXPECT_TRUE(CUniformRecorder::Of(Program(FourCC("aMAD")), "u_mtx34Skin").empty());
}

}  // namespace
}  // namespace vost
