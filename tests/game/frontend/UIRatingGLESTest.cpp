// The rating screen's three stars drawn on Mesa through the OpenGL ES
// device at 1024 x 768 from sgbuild's star scene (the test copy) and its
// texture: three copies of one scene filled to 1, 0.5 and 0 over a grey
// backdrop, compared with their golden picture. The copies may share
// their material array, so each star must draw with its own fill.
// Regenerate the picture with
//   VOST_UPDATE_CONTENT=1 build/test/tests/game/game_ui_tests --gtest_filter='UIRatingGLES*'

#include <filesystem>
#include <memory>
#include <vector>

#include "../gameworld/InstanceTestSupport.h"
#include "UIPlateGLES.h"
#include "files/FactoryContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIRating.h"
#include "gameworld/BareServices.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "shaders/AppRenderMaterialArray.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_rating_stars.png";

class UIRatingGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path data = m_Scratch.GetPath() / "data";
    std::filesystem::create_directories(data / "textures");
    std::filesystem::copy_file(VOST_SOURCE_DIR "/tests/game/states/data/ui/rating_star.sg",
                               data / "ui" / "rating_star.sg");
    std::filesystem::copy_file(VOST_SOURCE_DIR "/data/archives/data/textures/rating_star.png",
                               data / "textures" / "rating_star.png");
    // The widget finds its scene through the application's database and
    // reads it with the application's factory, which knows the scene
    // graph's classes and the game's material array.
    RegisterEngineFactoryHolders();
    // The device's size is the platform's screen, which the stars' cameras
    // centre their projections in: the sheet's, as in the game.
    CPlatform::Get()->SetScreenWidth(kSheetWidth);
    CPlatform::Get()->SetScreenHeight(kSheetHeight);
    m_spFactory = std::make_unique<CFactoryContext>();
    CAppRenderMaterialArray::Register(*m_spFactory);
    m_spApp = std::make_unique<CInstanceTestApp>();
    m_spApp->SetFactoryContext(m_spFactory.get());
    const CDBNodePtr rating = m_spApp->Path("game.ui.rating");
    rating.FindOrCreateChild("res", "nuke")->SetString("url", "file:ui/rating_star.sg");
    rating.GetOrAddChild("anim_events");
  }
  void TearDown() override {
    m_spRating.Reset();
    if (m_spApp) m_spApp->SetFactoryContext(nullptr);
    m_spApp.reset();
    m_spFactory.reset();
    UIPlateGLES::TearDown();
  }

  std::unique_ptr<CFactoryContext> m_spFactory;
  std::unique_ptr<CInstanceTestApp> m_spApp;
  TSmartPtr<UIRating> m_spRating;
};

TEST_F(UIRatingGLES, ThreeStarsFilledToOneHalfAndNothingMatchTheirGoldenPicture) {
  CBareServices services(m_spApp.get());
  m_spRating = UIRating::Create(services);
  ASSERT_TRUE(m_spRating);
  for (u32 i = 0; i < UIRating::kStarCount; ++i) {
    ASSERT_TRUE(m_spRating->GetStar(i).m_spScene) << i;
    ASSERT_TRUE(m_spRating->GetStar(i).m_spCamera) << i;
  }
  const float fills[UIRating::kStarCount] = {1.0f, 0.5f, 0.0f};
  const Rect area{212.0f, 234.0f, 600.0f, 300.0f};
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF808080u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    m_spRating->Draw(m_spUI.Get(), fills, &area);
  });

  // Each cell's centre: gold on the full star, slate on the empty one, and
  // on the half star gold left of its middle and slate right of it.
  const float cell = area.width / 3.0f, y = area.y + area.height * 0.5f;
  const auto gold = [](const std::array<u8, 3>& p) { return p[0] > 200 && p[2] < 140; };
  const auto slate = [](const std::array<u8, 3>& p) { return p[0] < 110 && p[2] > p[0]; };
  EXPECT_TRUE(gold(At(rows, area.x + cell * 0.5f, y)));
  EXPECT_TRUE(gold(At(rows, area.x + cell * 1.5f - 8.0f, y)));
  EXPECT_TRUE(slate(At(rows, area.x + cell * 1.5f + 8.0f, y)));
  EXPECT_TRUE(slate(At(rows, area.x + cell * 2.5f, y)));

  ExpectGolden(rows, kGolden, "ui_rating_stars.png");
}

}  // namespace
}  // namespace vost::test
