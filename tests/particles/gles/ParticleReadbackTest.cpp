// Particles through the OpenGL ES device on Mesa: billboards of an alpha and
// an additive material land on the pixels the camera projects them to, each
// material in one draw, and the quads of a material blend back to front.

#include "../../gles/ShaderSupportGLES.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "particles/DBParticleEmitter.h"
#include "particles/ParticleManager.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost {
namespace {

using test::CGLRecorder;
using test::CGLTest;

class ParticleReadback : public test::CEngineShaderTest {
 protected:
  void SetUp() override {
    test::CEngineShaderTest::SetUp();
    if (HasFatalFailure()) return;
    m_spPlate = new CDrawPlate();
    m_spTiles = new CTileMap(true);
    TSmartPtr<CPlateTile> tile = new CPlateTile();
    tile->m_fDU = tile->m_fDV = 1.0f;
    tile->m_pPlate = m_spPlate.Get();
    m_spTiles->AddTile(String("dot"), tile.Get());
    m_App.SetPlateRegistry(m_spTiles.Get());

    CParticleManager::ResetRandom();
    m_spManager = std::make_unique<CParticleManager>();
    m_spManager->LoadMaterials();
    for (const char* name : {"mat0", "mat1"}) {
      TSmartPtr<CDBNode> node = new CDBNode();
      node->SetName(name);
      node->SetBool("additive", name[3] == '1');
      m_spManager->AddMaterial(CDBNodePtr(node.Get()));
    }
    ASSERT_EQ(m_spManager->GetMaterialCount(), 2u);

    m_spCamera = new CSGCamera();
    m_spCamera->SetAspect(float(CGLTest::kWidth) / float(CGLTest::kHeight));
    m_spCamera->LookAt({0, 0, -10}, {0, 0, 0});
    m_spCamera->Apply();
    m_spManager->SetCamera(m_spCamera.Get());
    m_spAlpha = Instance("mat0");
    m_spAdditive = Instance("mat1");
  }
  void TearDown() override {
    m_spAlpha.Reset();
    m_spAdditive.Reset();
    m_spManager.reset();
    m_App.SetPlateRegistry(nullptr);
    test::CEngineShaderTest::TearDown();
  }

  /// An instance whose particles show "dot" with `material`, 2 units wide.
  TSmartPtr<CParticleEmitterInstance> Instance(const char* material) {
    TSmartPtr<CDBParticleEmitter> node = new CDBParticleEmitter();
    node->SetString("material", material);
    node->SetString("box0", "dot");
    node->SetReal("life_time", 10.0f);
    node->SetReal("width", 1.0f);
    node->SetReal("height", 1.0f);
    TSmartPtr<CParticleEmitterInstance> instance = m_spManager->CreateEmitter(CDBNodePtr(node.Get()), nullptr);
    EXPECT_EQ(instance->GetTileCount(), 1u);
    return instance;
  }
  /// A particle of `instance` at `p` with `color` (bytes R, G, B, A).
  void Emit(CParticleEmitterInstance* instance, const Vec3& p, u32 color) {
    instance->m_uColor = color;
    instance->EmitAt(p, {}, 0.0f);
  }
  /// The pixel (counted from the bottom left, as GL reads) the camera
  /// projects `p` to.
  std::array<u8, 4> PixelAt(const Vec3& p) {
    Vec2 screen;
    EXPECT_TRUE(m_spCamera->ProjectToRect(screen, p, float(CGLTest::kWidth), float(CGLTest::kHeight)));
    return Pixel(u32(screen.x), u32(float(CGLTest::kHeight) - 1.0f - screen.y));
  }

  CEngineGameApp m_App{nullptr};
  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CTileMap> m_spTiles;
  std::unique_ptr<CParticleManager> m_spManager;
  TSmartPtr<CSGCamera> m_spCamera;
  TSmartPtr<CParticleEmitterInstance> m_spAlpha;
  TSmartPtr<CParticleEmitterInstance> m_spAdditive;
};

void ExpectColor(const std::array<u8, 4>& got, int r, int g, int b, const char* what) {
  EXPECT_NEAR(got[0], r, 2) << what;
  EXPECT_NEAR(got[1], g, 2) << what;
  EXPECT_NEAR(got[2], b, 2) << what;
}

TEST_F(ParticleReadback, AnAlphaAndAnAdditiveBillboardLandWhereTheCameraSeesThem) {
  const Vec3 left{-5, 0, 0};
  const Vec3 right{5, 0, 0};
  Emit(m_spAlpha.Get(), left, 0x800000FFu);      // red, half transparent
  Emit(m_spAdditive.Get(), right, 0xFF00FF00u);  // green, added
  ClearView({1, 0, 0, 0.25f});                   // blue 64
  CGLRecorder recorder;
  m_spManager->Render(nullptr);

  // Two materials, two draws of one quad each.
  ASSERT_EQ(CGLRecorder::Draws().size(), 2u);
  for (const CGLRecorder::SDraw& draw : CGLRecorder::Draws()) {
    EXPECT_EQ(draw.m_uMode, u32(GL_TRIANGLES));
    EXPECT_EQ(draw.m_iCount, 6);
    EXPECT_EQ(draw.m_uType, u32(GL_UNSIGNED_SHORT));
  }
  // Alpha 128/255 over blue 64; green added to it.
  ExpectColor(PixelAt(left), 128, 0, 32, "alpha billboard");
  ExpectColor(PixelAt(right), 0, 255, 64, "additive billboard");
  ExpectColor(PixelAt({0, 0, 0}), 0, 0, 64, "between them");
  ExpectColor(Pixel(0, 0), 0, 0, 64, "corner");
}

TEST_F(ParticleReadback, TheQuadsOfAMaterialBlendBackToFront) {
  // Emitted near first: only the sort puts the far one under it.
  Emit(m_spAlpha.Get(), {0, 0, -2}, 0x80FFFFFFu);  // white, half transparent
  Emit(m_spAlpha.Get(), {0, 0, 2}, 0xFF0000FFu);   // opaque red
  ClearView({1, 0, 0, 0});
  m_spManager->Render(nullptr);
  // Red, then half white over it: (255, 128, 128). The other order would
  // leave plain red.
  ExpectColor(PixelAt({0, 0, 0}), 255, 128, 128, "centre");
}

}  // namespace
}  // namespace vost
