// A kill-streak banner at the middle of its hold, drawn on Mesa through the
// OpenGL ES drawer from the front end's generated plate at 1024 x 768 over
// a grey backdrop, compared with its golden picture (VOST_UPDATE_CONTENT=1
// rewrites it).

#include "../frontend/UIPlateGLES.h"
#include "frontend/UIDraw.h"
#include "hud/UINotificationBanners.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_banner.png";

class UINotificationBannersGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    // The kill streak's colours, as the game's data gives them.
    m_Setup.RGB_MEDIUMPURPLE = {1, 0.55f, 0.4f, 0.8f};
    m_Setup.RGB_LIGHTBLUE = {1, 0.6f, 0.8f, 1};
    m_Setup.m_fSpin = 0.8f;
  }
};

TEST_F(UINotificationBannersGLES, ABannerAtTheMiddleOfItsHoldMatchesItsGoldenPicture) {
  TSmartPtr<UINotificationBanners> banners(new UINotificationBanners());
  SNotificationData data;
  data.m_iKills = 10;
  data.m_iBonus = 500;
  ASSERT_TRUE(banners->Push(UINotifications::kKillStreak, data));
  SUIUpdateContext update;
  update.m_pSetup = &m_Setup;
  update.m_fDt = 1.0f / 60.0f;
  // 20 updates springing in, then half the 2 s hold.
  for (int i = 0; i < 20 + 60; ++i) banners->Update(update);
  ASSERT_EQ(banners->GetFront()->m_iState, SNotification::kHolding);

  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF808080u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    banners->Draw(m_Context);
  });
  ExpectGolden(rows, kGolden, "ui_banner.png");
}

}  // namespace
}  // namespace vost::test
