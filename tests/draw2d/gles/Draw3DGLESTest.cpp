// The 3D drawer on Mesa: a quad drawn in drawing units on a plane that the
// slot maps onto the whole view lights the same pixels the 2D drawer would.

#include "DrawSupportGLES.h"
#include "draw2d/Draw3D.h"
#include "draw2d/PlateTile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vost::test {
namespace {

constexpr u32 kSize = 256;

class Draw3DGLES : public CDrawGLESTest {
 protected:
  void TearDown() override {
    m_spDraw3D.Reset();
    m_spWhite.Reset();
    CDrawGLESTest::TearDown();
  }

  TSmartPtr<CDraw3D> m_spDraw3D;
  TSmartPtr<CTexture> m_spWhite;
};

TEST_F(Draw3DGLES, APlaneOverTheViewLightsTheQuadsPixels) {
  MakeTargetAndDrawer(kSize, kSize, nullptr);
  ASSERT_TRUE(m_spTiles->AddTile(String("plain"), new CPlateTile()));
  TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("white"));
  std::memset(image->GetPixels(), 255, 16);
  m_spWhite = m_Manager.CreateTextureFromImage(image.Get(), String("white"), Rect{0, 0, 1, 1}, 0);
  m_spDraw3D = new CDraw3D();
  m_spDraw3D->Init(nullptr, m_spTiles.Get(), false);

  // 256 units across the view from its top left corner, y down.
  CDraw3D& draw = *m_spDraw3D;
  draw.SetSlotAxes(0, {1, 0, 0}, {0, 1, 0}, {-2.0f / kSize, 2.0f / kSize});
  draw.SetOrigin({-1, 1, 0.5f});
  Device().SetClearColor({1, 0, 0, 0});
  Device().SetRenderTarget(m_spTarget.Get(), true, true);
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(kMat44Identity);
  draw.Begin3D(nullptr);
  draw.m_uColor0 = 0xff0000ffu;
  draw.DrawTextureRect(Rect{10, 10, 16, 16}, m_spWhite.Get(), 0);
  draw.End3D();
  std::vector<u8> rows(size_t(kSize) * kSize * 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  Device().SetRenderTarget(nullptr, false, false);

  u32 wrong = 0;
  for (u32 y = 0; y < kSize; ++y) {
    for (u32 x = 0; x < kSize; ++x) {
      // Rows were read from the bottom.
      const u8* p = &rows[((kSize - 1 - y) * kSize + x) * 4];
      const bool inside = x >= 10 && x < 26 && y >= 10 && y < 26;
      const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0;
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      if (inside ? !red : !black) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace vost::test
