// The rating screen's draw through the real UI drawer at 1024 x 768: where
// its three cells go, what the render device is asked (a depth-only clear,
// the game's default shader as override while the stars draw, none after)
// and how it treats an open 2D block; and its pending losses, which it
// keeps in order whether or not its stars have clips; and the fill shown
// by shifting the stars' scrolling textures.

#include "../frontend/UIDrawSupport.h"
#include "foundation/FourCC.h"
#include "frontend/UIRating.h"
#include "gameworld/BareServices.h"
#include "render/ShaderManager.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/AppRenderMaterialArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

/// Notes each clear and the shader override at each flush of the queues.
class CRatingDevice : public CDrawRecordingDevice {
 public:
  void Clear(bool color, bool depth) override { m_aClears.emplace_back(color, depth); }
  void FlushQueues(u32 discard) override {
    m_aOverrides.push_back(GetShaderOverride());
    CDrawRecordingDevice::FlushQueues(discard);
  }
  std::vector<std::pair<bool, bool>> m_aClears;
  std::vector<CShader*> m_aOverrides;
};

class UIRatingTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    CRenderDevice::Set(&m_Device);
    ASSERT_TRUE(m_spRating);
  }

  CRatingDevice m_Device;
  CBareServices m_Services;
  TSmartPtr<UIRating> m_spRating = UIRating::Create(m_Services);
  const float m_aFills[UIRating::kStarCount] = {1.0f, 0.5f, 0.0f};
};

TEST_F(UIRatingTest, WithoutARectangleTheStarsShareAStripBelowTheTop) {
  const TArray<Rect> cells = UIRating::GetStarCells(Draw2D(), nullptr);
  ASSERT_EQ(cells.GetCount(), 3u);
  const float w = 256.0f / 3.0f;
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(cells[i].x, 384.0f + w * static_cast<float>(i));
    EXPECT_FLOAT_EQ(cells[i].y, 20.0f);
    EXPECT_FLOAT_EQ(cells[i].width, w);
    EXPECT_FLOAT_EQ(cells[i].height, 76.8f);
  }
  const Rect area{719, 263, 300, 125};
  EXPECT_EQ(UIRating::GetStarCells(Draw2D(), &area)[2], (Rect{919, 263, 100, 125})) << "or the caller's";
}

TEST_F(UIRatingTest, TheStarsDrawWithTheDefaultShaderOverADepthOnlyClear) {
  const Rect area{719, 263, 300, 125};
  m_spRating->Draw(&Draw2D(), m_aFills, &area);
  EXPECT_EQ(m_Device.m_aClears, (std::vector<std::pair<bool, bool>>{{false, true}}));
  CShader* star = CShaderManager::Get()->GetShaderByType(FourCC("ALPa"));
  ASSERT_EQ(m_Device.m_aOverrides.size(), 4u) << "after each star and once more at the end";
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(m_Device.m_aOverrides[i], star);
  EXPECT_EQ(m_Device.m_aOverrides[3], nullptr);
  EXPECT_EQ(m_Device.GetShaderOverride(), nullptr);
  for (u32 i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(m_spRating->GetStar(i).m_fFill, m_aFills[i]);
  EXPECT_EQ(m_spRating->GetStar(1).m_Cell, (Rect{819, 263, 100, 125}));
}

TEST_F(UIRatingTest, AnOpenTwoDimensionalBlockIsClosedAndOpenedAgain) {
  Begin();
  m_spRating->Draw(&Draw2D(), m_aFills, nullptr);
  EXPECT_TRUE(Draw2D().m_bDrawing);
  End();
  EXPECT_FALSE(Draw2D().m_bDrawing);
  m_spRating->Draw(&Draw2D(), m_aFills, nullptr);
  EXPECT_FALSE(Draw2D().m_bDrawing) << "outside a block it opens none";
}

TEST_F(UIRatingTest, PendingLossesAreShownMostRecentFirstAndOnce) {
  m_spRating->MarkLost(2, false);
  m_spRating->MarkLost(1, false);
  EXPECT_EQ(m_spRating->GetPendingLoss(0), 1u);
  m_spRating->LoseLast();
  EXPECT_EQ(m_spRating->GetPendingLossCount(), 1u);
  EXPECT_EQ(m_spRating->GetPendingLoss(0), 2u) << "star 1 was lost first";
  m_spRating->MarkLost(2, true);
  EXPECT_EQ(m_spRating->GetPendingLossCount(), 0u) << "2 was pending: shown once, the stack empty";
}

TEST(UIRatingFillTest, TheFillShiftsOnlyTheScrollingGameMaterials) {
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  mesh->m_spMaterials = new CAppRenderMaterialArray();
  ASSERT_TRUE(mesh->m_spMaterials->Resize(2));
  auto entry = [&](u32 i) { return static_cast<CAppRenderMaterial*>(mesh->m_spMaterials->GetEntry(i)); };
  entry(0)->m_uFlags |= kMaterialScrollUV;
  entry(1)->m_vUVOffset = Vec2{0.125f, 0.5f};
  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->m_spMesh = mesh;
  TSmartPtr<CSGGroup> scene(new CSGGroup());
  scene->AddChild(shape.Get());
  const struct { float fill, u; } cases[] = {{0.5f, 0.25f}, {1.0f, 0.5f}, {2.0f, 0.5f}, {-1.0f, 0.0f}, {NAN, 0.0f}};
  for (const auto& c : cases) {
    UIRating::ShowFill(scene.Get(), c.fill);
    EXPECT_FLOAT_EQ(entry(0)->m_vUVOffset.x, c.u) << c.fill;
    EXPECT_FLOAT_EQ(entry(0)->m_vUVOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(entry(1)->m_vUVOffset.x, 0.125f) << "without the flag it keeps its offset";
    EXPECT_FLOAT_EQ(entry(1)->m_vUVOffset.y, 0.5f);
  }
}

}  // namespace
}  // namespace vost::test
