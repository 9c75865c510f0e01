// The weapon lamp's beam drawn on Mesa through the game's flashlight program
// and read back: the pixels inside the quads' projections are lit, those
// outside stay as they were.

#include "../shaders/AppShaderTestSupport.h"
#include "effects/LaserSightRenderer.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCullContext.h"

#include <algorithm>
#include <cmath>

namespace vost {
namespace {

class LaserSightBeamGL : public test::AppShaderGL {};

struct SRect {
  float m_fLeft, m_fTop, m_fRight, m_fBottom;
  bool Contains(float x, float y, float margin) const {
    return x > m_fLeft + margin && x < m_fRight - margin && y > m_fTop + margin && y < m_fBottom - margin;
  }
};

TEST_F(LaserSightBeamGL, TheBeamLightsThePixelsInsideItsQuadsAndNoOthers) {
  TSmartPtr<CLaserSightRenderer> lamp(CLaserSightRenderer::Create());
  // No application: no smoke texture, which the program reads as white.
  lamp->Reset();
  lamp->SetFovTilt(30.0f, 0.0f);
  // Blue only, bright enough that one quad saturates it: packed alpha, red,
  // green, blue, the program must read blue from the first byte.
  lamp->SetColor({1, 0, 0, 70});
  // Well above the floor, where the corners' heights are not clamped.
  const Vec3 at{0, 3, -0.4f};
  lamp->UpdateLight(at, Vec3{0, 0, 1}, Vec3{0, 1, 0});

  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetAspect(float(kWidth) / float(kHeight));
  camera->SetFov(90.0f);
  camera->SetNear(0.1f);
  camera->SetFar(10.0f);
  camera->LookAtUp(Vec3{-1, 3, 0}, Vec3{0, 3, 0}, Vec3{0, 1, 0});
  camera->Apply();
  Device().SetClearColor({1, 0, 0, 0});
  Device().SetRenderTarget(nullptr, true, true);
  CSGCullContext params;
  params.m_SubmitRef = m_spInstance.Get();
  lamp->Render(camera.Get(), &params);

  // The quads face the camera: each projects to a rectangle.
  std::vector<SRect> rects;
  const float spread = std::tan(15.0f * 3.1415f / 180.0f);
  for (u32 k = 0; k < 10; ++k) {
    const float d = 0.15f + float(k) * 0.085f;
    const float h = spread * d;
    SRect rect{1e9f, 1e9f, -1e9f, -1e9f};
    for (float dz : {-h, h}) {
      for (float dy : {-h, h}) {
        Vec2 p;
        ASSERT_TRUE(camera->ProjectToRect(p, at + Vec3{0, dy, d + dz}, float(kWidth), float(kHeight)));
        rect = {std::min(rect.m_fLeft, p.x), std::min(rect.m_fTop, p.y), std::max(rect.m_fRight, p.x),
                std::max(rect.m_fBottom, p.y)};
      }
    }
    rects.push_back(rect);
  }

  u32 inside = 0, outside = 0;
  for (u32 y = 0; y < kHeight; ++y) {
    for (u32 x = 0; x < kWidth; ++x) {
      // Projected y grows downwards, read-back rows upwards.
      const float px = float(x) + 0.5f;
      const float py = float(kHeight - 1 - y) + 0.5f;
      u8 rgba[4] = {};
      ASSERT_TRUE(Surface().ReadPixels(x, y, 1, 1, rgba));
      const bool in =
          std::any_of(rects.begin(), rects.end(), [&](const SRect& r) { return r.Contains(px, py, 0.75f); });
      const bool near =
          std::any_of(rects.begin(), rects.end(), [&](const SRect& r) { return r.Contains(px, py, -0.75f); });
      if (in) {
        ++inside;
        EXPECT_EQ(rgba[0] + rgba[1], 0) << "inside at " << x << ", " << y;
        EXPECT_GE(rgba[2], 250) << "inside at " << x << ", " << y;
      } else if (!near) {
        ++outside;
        EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0) << "outside at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(inside, 40u);
  EXPECT_GT(outside, 200u);
  EXPECT_TRUE(Log().empty()) << Log().front();
}

}  // namespace
}  // namespace vost
