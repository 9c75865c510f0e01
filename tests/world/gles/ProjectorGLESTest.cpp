// A ground-anchored projector drawn through the OpenGL ES device with the
// engine's own programs: it finds the ground triangles of a real collision
// world, and its two-texel decal darkens the white view below it (blend
// word 6: the destination times one minus the decal), left texel on the
// projector's left, right texel on its right, nothing past its ground.

#include "../../gles/ShaderSupportGLES.h"
#include "../SoupFixtures.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGCullContext.h"
#include "world/CollisionWorld.h"
#include "world/SGProjector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace vost::test {
namespace {

class ProjectorGLES : public CEngineShaderTest {
 protected:
  void TearDown() override {
    m_World.Clear();
    CEngineShaderTest::TearDown();
  }

  /// The view pixel of world point (x, 0, z) under the view of the test.
  std::array<u8, 4> GroundPixel(float x, float z) {
    return Pixel(u32((x / 8.0f + 0.5f) * kWidth), u32((-z / 8.0f + 0.5f) * kHeight));
  }

  CCollisionWorld m_World;
};

TEST_F(ProjectorGLES, TheDecalDarkensTheGroundBelowIt) {
  // Unit squares of two upward-facing triangles over -4..4 in x and z.
  std::vector<SoupTriangle> ground;
  for (int x = -4; x < 4; ++x) {
    for (int z = -4; z < 4; ++z) {
      const float fx = float(x), fz = float(z);
      ground.push_back({{{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz}}});
      ground.push_back({{{fx + 1, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}}});
    }
  }
  ASSERT_TRUE(m_World.SetStaticCollision(BuildSoup(SoupGrid{}, ground).Get()));

  // Looking down: world x across the view, world z down it, a quarter
  // scale. A turn, not a mirror, so the ground keeps facing the viewer.
  Matrix43 view{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {0, 0, 0}}};
  Mat44 projection = {};
  projection.m[0][0] = projection.m[1][1] = 0.25f;
  projection.m[2][2] = 0.1f;
  projection.m[3][3] = 1;
  Device().SetView(view);
  Device().SetProjection(projection);

  const u8 red[4] = {255, 0, 0, 255};
  const u8 green[4] = {0, 255, 0, 255};
  TSmartPtr<CSGProjector> projector(new CSGProjector());
  projector->SetProjectionMode(CSGProjector::kGroundAnchored);
  projector->m_spTextures[0] = TwoTexels(red, green);
  projector->m_Spatial.m_Box.m_vMax = {2, 1, 2};
  projector->m_uiFlags |= CSGObject::kFlagAlwaysInside;
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = {0, 1, 0};
  projector->m_Spatial.SetLocalTransform(transform);
  projector->UpdateTransform(nullptr, 0);

  ClearView({1, 1, 1, 1});
  CSGCullContext context;
  context.m_pCollisionWorld = &m_World;
  projector->Cull(nullptr, &context);
  ASSERT_GT(projector->m_uiTriangleCount, 0u);
  Device().FlushAll();

  const std::array<u8, 4> left = GroundPixel(-1, 0.5f);
  const std::array<u8, 4> right = GroundPixel(1, -0.5f);
  const std::array<u8, 4> past = GroundPixel(3.5f, 3.5f);
  EXPECT_EQ((std::array<u8, 3>{left[0], left[1], left[2]}), (std::array<u8, 3>{0, 255, 255}));
  EXPECT_EQ((std::array<u8, 3>{right[0], right[1], right[2]}), (std::array<u8, 3>{255, 0, 255}));
  EXPECT_EQ((std::array<u8, 3>{past[0], past[1], past[2]}), (std::array<u8, 3>{255, 255, 255}));
}

TEST_F(ProjectorGLES, ALightMapFollowsTheDrawnRecordsWorldPosition) {
  // Red on the projector's left, green on its right: 2 across, centred on
  // world x 0.5, so u = x / 2 + 0.25.
  const u8 red[4] = {255, 0, 0, 255};
  const u8 green[4] = {0, 255, 0, 255};
  TSmartPtr<CSGProjector> projector(new CSGProjector());
  projector->m_spTextures[0] = TwoTexels(red, green);
  projector->m_Spatial.m_Box.m_vMax = {1, 1, 1};
  Matrix43 placement = kMatrix43Identity;
  placement.Translation() = {0.5f, 0, 0};
  projector->m_Spatial.SetLocalTransform(placement);
  projector->UpdateTransform(nullptr, 0);
  ASSERT_EQ(projector->GetMatrixMode(), 0u);

  TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("white"));
  std::memset(image->GetPixels(), 255, 16);
  TSmartPtr<CTexture> white = m_Manager.CreateTextureFromImage(image.Get(), String("white"), Rect{0, 0, 1, 1}, 0);

  // A white full-view quad moved one unit right: it covers the right half
  // of the view, world x 0 to 1.
  CVertexStream quad;
  FillQuad(quad, {255, 255, 255, 255});
  Matrix43 world = kMatrix43Identity;
  world.Translation() = {1, 0, 0};
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(kMat44Identity);
  CRenderCall record;
  record.m_pVertexStream = &quad;
  record.m_pWorld = &world;
  record.m_eColorMode = 0;
  record.m_apTextures[0] = white.Get();
  CSGCullContext context;
  context.m_pLightMapProjector = projector.Get();
  record.SetShaderFromMaterial(CShaderManager::kTypeLightMap, &context);
  ClearView();
  Device().Submit(record, 0, 4, kPrimitiveFromStream, RQ_IMMEDIATE);

  // World x 0.25 is u 0.375, x 0.75 is u 0.625; from the quad's own
  // positions (x - 1) the halves would swap.
  const std::array<u8, 4> left = Pixel(kWidth * 5 / 8, kHeight / 2);
  const std::array<u8, 4> right = Pixel(kWidth * 7 / 8, kHeight / 2);
  EXPECT_EQ((std::array<u8, 3>{left[0], left[1], left[2]}), (std::array<u8, 3>{255, 0, 0}));
  EXPECT_EQ((std::array<u8, 3>{right[0], right[1], right[2]}), (std::array<u8, 3>{0, 255, 0}));
  EXPECT_EQ(Pixel(kWidth / 4, kHeight / 2), (std::array<u8, 4>{0, 0, 0, 255}));
  // The projector stays the device's until its next state reset.
  EXPECT_NE(Device().GetProjector(0), nullptr);
  Device().ResetRenderState();
  EXPECT_EQ(Device().GetProjector(0), nullptr);
}

}  // namespace
}  // namespace vost::test
