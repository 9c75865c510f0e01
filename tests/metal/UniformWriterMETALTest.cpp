// The uniform writers on plain memory: byte layout of what each writes, the
// bound check, the lazy matrix products and the light and texture-matrix
// values computed from the device state.

#include "foundation/MathConstants.h"
#include "metal/UniformWriterMETAL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vost::test {
namespace {

class UniformWriterMETAL : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fill value marks floats that no write has touched, so a test can tell a slot left alone
    // from one set to 0.
    for (float& f : m_afBlock) f = -7.0f;
    m_Writer.SetBlock(reinterpret_cast<u8*>(m_afBlock), sizeof(m_afBlock));
  }
  // Takes a byte offset, as the writers do, while m_afBlock is indexed by float: byte 64 is float
  // 16.
  Mat44 MatrixAt(u32 offset) const {
    Mat44 m;
    std::memcpy(&m, reinterpret_cast<const u8*>(m_afBlock) + offset, 64);
    return m;
  }

  float m_afBlock[32];
  CUniformWriterMETAL m_Writer;
};

TEST_F(UniformWriterMETAL, ColoursAndVectors) {
  // Color4 lists alpha first but the block receives it last: {1, 0.25, 0.5, 0.75} is stored as
  // 0.25, 0.5, 0.75, 1 from byte 16, which is float 4.
  ASSERT_TRUE(m_Writer.SetVec4Uniform(16, Color4{1.0f, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(m_afBlock[4], 0.25f);
  EXPECT_EQ(m_afBlock[5], 0.5f);
  EXPECT_EQ(m_afBlock[6], 0.75f);
  EXPECT_EQ(m_afBlock[7], 1.0f);
  ASSERT_TRUE(m_Writer.SetVec3Uniform(0, Vec3{1, 2, 3}));
  EXPECT_EQ(m_afBlock[2], 3.0f);
  EXPECT_EQ(m_afBlock[3], -7.0f) << "the fourth float of the slot stays";
  ASSERT_TRUE(m_Writer.SetVec2Uniform(32, Vec2{4, 5}));
  EXPECT_EQ(m_afBlock[9], 5.0f);
  EXPECT_EQ(m_afBlock[10], -7.0f);
  ASSERT_TRUE(m_Writer.SetIntUniform(44, -3));
  i32 stored = 0;
  // The integer is stored as its own bits, not converted to float, so it is copied out rather than
  // read through the float array.
  std::memcpy(&stored, &m_afBlock[11], 4);
  EXPECT_EQ(stored, -3);
}

TEST_F(UniformWriterMETAL, WritesOutsideTheBlockAreRefused) {
  EXPECT_TRUE(m_Writer.SetVec4Uniform(112, Color4{1, 1, 1, 1})) << "the last 16 bytes";
  EXPECT_FALSE(m_Writer.SetVec4Uniform(116, Color4{1, 1, 1, 1}));
  // In 32 bits 0xFFFFFFF0 + 64 is 48, which would pass a plain comparison with the block's 128
  // bytes.
  EXPECT_FALSE(m_Writer.SetMatrixUniform(0xFFFFFFF0u, kMat44Identity)) << "offset + size must not wrap";
  // 40 floats need 160 bytes. They are zeros, so a partial copy would replace the 1 that the
  // accepted write at 112 left in the last float.
  const float many[40] = {};
  EXPECT_FALSE(m_Writer.SetFloatArrayUniform(0, 40, many));
  EXPECT_EQ(m_afBlock[31], 1.0f) << "a refused write stores nothing";
  // The size stays 128 here, so the null pointer alone must make the write fail.
  m_Writer.SetBlock(nullptr, 128);
  EXPECT_FALSE(m_Writer.SetFloatUniform(0, 1.0f)) << "no current block";
}

// The two build counters show which product was recomputed. View and projection feed both
// products, the world matrix just the second, so moving an object must not cost another view x
// projection.
TEST_F(UniformWriterMETAL, ProductsAreRecomputedOnlyWhenTheirInputsChanged) {
  const Matrix43 view{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -5}}};
  Mat44 projection = kMat44Identity;
  projection.m[0][0] = 2.0f;
  m_Writer.SetView(view);
  m_Writer.SetProjection(projection);
  ASSERT_TRUE(m_Writer.UpdateMatrices(0));
  EXPECT_EQ(m_Writer.GetViewProjectionBuilds(), 1u);
  EXPECT_EQ(m_Writer.GetWorldViewProjectionBuilds(), 1u);

  const Matrix43 world{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, 0, 0}}};
  m_Writer.SetWorld(&world);
  ASSERT_TRUE(m_Writer.UpdateMatrices(0));
  EXPECT_EQ(m_Writer.GetViewProjectionBuilds(), 1u) << "a new world keeps view x projection";
  EXPECT_EQ(m_Writer.GetWorldViewProjectionBuilds(), 2u);
  // Row vectors: the point (0,0,0) goes to world (3,0,0), view (3,0,-5),
  // projection (6,0,-5).
  const Mat44 wvp = MatrixAt(0);
  // The x translation is 3 from the world, doubled by the projection's m[0][0] of 2. The view adds
  // the -5 in z.
  EXPECT_EQ(wvp.m[3][0], 6.0f);
  EXPECT_EQ(wvp.m[3][2], -5.0f);
  EXPECT_EQ(wvp.m[3][3], 1.0f);
  m_Writer.SetWorld(&world);
  ASSERT_TRUE(m_Writer.UpdateMatrices(0));
  EXPECT_EQ(m_Writer.GetWorldViewProjectionBuilds(), 2u) << "the same world pointer changes nothing";

  // Offset 64 is the second half of the 128-byte block, which leaves room for exactly one 64-byte
  // matrix.
  ASSERT_TRUE(m_Writer.UpdateModelMatrices(64));
  EXPECT_EQ(MatrixAt(64).m[3][2], -5.0f);
  EXPECT_EQ(MatrixAt(64).m[0][0], 2.0f);

  // A null world has no matrix to copy: it stands for none.
  m_Writer.SetWorld(nullptr);
  // The 3 units of the earlier world must be gone from the product, so clearing the pointer has to
  // mark it for a rebuild as well.
  ASSERT_TRUE(m_Writer.UpdateMatrices(0));
  EXPECT_EQ(MatrixAt(0).m[3][0], 0.0f);
}

TEST_F(UniformWriterMETAL, TextureMatrices) {
  ASSERT_TRUE(m_Writer.SetUniformTextureMatrix(0, 0));
  EXPECT_EQ(MatrixAt(0), kMat44Identity) << "no projector";
  const Matrix43 world{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}};
  const Matrix43 projector{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}}};
  m_Writer.SetWorld(&world);
  // The last argument picks the space: 0 applies the projector to object-space points, 1 to
  // world-space points.
  m_Writer.SetTextureProjector(1, &projector, 0);
  ASSERT_TRUE(m_Writer.SetUniformTextureMatrix(0, 1));
  // World first gives (1,2,3) x 2 = (2,4,6). The opposite order would leave the translation at
  // (1,2,3).
  EXPECT_EQ(MatrixAt(0).m[3][0], 2.0f) << "object space: world first, then the projector";
  EXPECT_EQ(MatrixAt(0).m[3][2], 6.0f);
  m_Writer.SetTextureProjector(1, &projector, 1);
  ASSERT_TRUE(m_Writer.SetUniformTextureMatrix(0, 1));
  EXPECT_EQ(MatrixAt(0), Mat44::FromMatrix43(projector)) << "world space: the matrix itself";
  m_Writer.Reset();
  // The write still succeeds, so Reset keeps the current block while it drops the projector.
  ASSERT_TRUE(m_Writer.SetUniformTextureMatrix(0, 1));
  EXPECT_EQ(MatrixAt(0), kMat44Identity) << "a reset clears the projectors";
}

TEST_F(UniformWriterMETAL, LightsInObjectSpace) {
  const Matrix43 scaled{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {10, 0, 0}}};
  m_Writer.SetWorld(&scaled);
  // The light is taken relative to the world origin and then scaled back: (14 - 10) / 2 = 2.
  ASSERT_TRUE(m_Writer.SetUniformLightViewPos(0, Vec3{14, 0, 0}));
  EXPECT_FLOAT_EQ(m_afBlock[0], 2.0f) << "4 units along x from the object's origin, at scale 2";

  // The kind is left at its default, which acts as directional here: m_vPosition is then a
  // direction, the translation is ignored and w is 0. (0,-4,0) is negated to (0,4,0) and halved to
  // 2.
  SRenderLight directional;
  directional.m_vPosition = Vec3{0, -4, 0};
  m_Writer.SetLight(1, &directional);
  float v[4];
  m_Writer.GetLightViewVector(v, 1);
  EXPECT_FLOAT_EQ(v[1], 2.0f) << "negated and scaled into object space";
  EXPECT_EQ(v[3], 0.0f);
  // Kind 1 is a position: it is not negated, the translation counts and w is 1. (10,6,0) -
  // (10,0,0) is (0,6,0), halved to 3.
  SRenderLight point;
  point.m_uKind = 1;
  point.m_vPosition = Vec3{10, 6, 0};
  m_Writer.SetLight(2, &point);
  m_Writer.GetLightViewVector(v, 2);
  EXPECT_FLOAT_EQ(v[1], 3.0f);
  EXPECT_EQ(v[3], 1.0f);

  // The y axis has length 0, so undoing its scale by division would give no finite number.
  const Matrix43 flat{{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}}};
  m_Writer.SetWorld(&flat);
  ASSERT_TRUE(m_Writer.SetUniformLightViewDir(0, Vec3{1, 5, 1}));
  EXPECT_EQ(m_afBlock[1], 0.0f) << "a zero-length axis maps to 0";
}

TEST_F(UniformWriterMETAL, LightColoursAreReadByName) {
  SRenderLight light;
  light.m_Ambient = Color4{1, 0.1f, 0.2f, 0.3f};
  light.m_Diffuse = Color4{1, 0.5f, 0.5f, 0.5f};
  light.m_Specular = Color4{1, 1, 0, 1};
  light.m_vAttenuation = Vec3{1, 0.5f, 0.25f};
  m_Writer.SetLight(0, &light);
  const Color4 material{1, 0.5f, 1, 2};
  ASSERT_TRUE(m_Writer.SetUniformLightAmbient(0, 0, material));
  ASSERT_TRUE(m_Writer.SetUniformLightDiffuse(16, 0, material));
  ASSERT_TRUE(m_Writer.SetUniformLightSpecular(32, 0, material));
  ASSERT_TRUE(m_Writer.SetUniformLightAttenuation(48, 0));
  // Each colour is the light's times the material's, channel by channel and without a clamp:
  // ambient 0.1 x 0.5 = 0.05, specular blue 1 x 2 = 2. Attenuation is copied as it is. The -7 in
  // each fourth float shows that three floats are written per slot.
  const float expected[] = {0.05f, 0.2f, 0.6f, -7, 0.25f, 0.5f, 1, -7, 0.5f, 0, 2, -7, 1, 0.5f, 0.25f, -7};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m_afBlock[i], expected[i]) << i;
}

}  // namespace
}  // namespace vost::test
