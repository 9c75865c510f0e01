// The notification banners drawn on Mesa through the OpenGL ES drawer from
// the front end's generated plate, the game's fonts, palette and English
// strings at 1024 x 768 over a grey backdrop: a kill-streak banner at the
// middle of its hold compared with its golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it), and every kind's texts fitted
// within the plate.

#include "../frontend/UITextPlateGLES.h"
#include "frontend/UIDraw.h"
#include "hud/UINotificationBanners.h"

#include <algorithm>
#include <vector>

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_banner.png";
/// Updates to the middle of the hold: 20 springing in, then half of two
/// seconds.
constexpr int kToMidHold = 20 + 60;

class UINotificationBannersGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseGameTexts({}, false));
    m_Setup.m_fSpin = 0.8f;
  }

  /// A queue holding one banner of `kind`, at the middle of its hold.
  TSmartPtr<UINotificationBanners> AtMidHold(i32 kind, const SNotificationData& data) {
    TSmartPtr<UINotificationBanners> banners(new UINotificationBanners());
    EXPECT_TRUE(banners->Push(kind, data));
    SUIUpdateContext update;
    update.m_pSetup = &m_Setup;
    update.m_fDt = 1.0f / 60.0f;
    for (int i = 0; i < kToMidHold; ++i) banners->Update(update);
    EXPECT_EQ(banners->GetFront()->m_iState, SNotification::kHolding);
    return banners;
  }
  std::vector<u8> Drawn(UINotificationBanners& banners) {
    return Render([&](CDrawBase&) {
      m_spUI->m_iAlign = 0;
      m_spUI->m_uColor0 = 0xFF808080u;
      UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
      banners.Draw(m_Context);
    });
  }
};

TEST_F(UINotificationBannersGLES, AKillStreakAtTheMiddleOfItsHoldMatchesItsGoldenPicture) {
  SNotificationData data;
  data.m_iKills = 10;
  data.m_iBonus = 1500;
  const TSmartPtr<UINotificationBanners> banners = AtMidHold(UINotifications::kKillStreak, data);
  UseGameFonts(TextRoot());
  ExpectGolden(Drawn(*banners), kGolden, "ui_banner.png");
}

TEST_F(UINotificationBannersGLES, EveryKindsTextsKeepTenUnitsInsideThePlate) {
  // Drawn without the fonts and with them, the pixels that differ are the
  // texts'.
  SNotificationData data;
  data.m_iKills = 15;
  data.m_iBonus = 12500;
  constexpr i32 kKinds = 9;
  std::vector<std::vector<u8>> bare;
  for (i32 kind = 0; kind < kKinds; ++kind) bare.push_back(Drawn(*AtMidHold(kind, data)));
  UseGameFonts(TextRoot());
  // The plate at the spring's rest (0.981 of its place, about its centre).
  const Rect place = UINotificationBanners::GetPlace(m_Context);
  const float k = 0.05f + 0.95f * 0.98f;
  const Rect plate{place.x + place.width * (1 - k) * 0.5f, place.y + place.height * (1 - k) * 0.5f, place.width * k,
                   place.height * k};
  float widest = 0.0f;
  for (i32 kind = 0; kind < kKinds; ++kind) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    const std::vector<u8> lettered = Drawn(*AtMidHold(kind, data));
    float left = float(kSheetWidth), right = 0, top = float(kSheetHeight), bottom = 0;
    u32 letters = 0;
    for (u32 y = 0; y < kSheetHeight; ++y) {
      for (u32 x = 0; x < kSheetWidth; ++x) {
        if (At(lettered, float(x), float(y)) == At(bare[kind], float(x), float(y))) continue;
        ++letters;
        left = std::min(left, float(x));
        right = std::max(right, float(x));
        top = std::min(top, float(y));
        bottom = std::max(bottom, float(y));
      }
    }
    ASSERT_GT(letters, 100u) << "a title is written";
    // Fitted to the plate's width less 20 units (10 at 0.5); two pixels for
    // the letters' shadow and their edges' blending.
    EXPECT_GE(left, plate.x + 5.0f - 2.0f);
    EXPECT_LE(right, plate.x + plate.width - 5.0f + 2.0f);
    EXPECT_GE(top, plate.y);
    EXPECT_LE(bottom, plate.y + plate.height);
    widest = std::max(widest, right - left);
  }
  // The longest title is shrunk to that width (the pixels at its ends are
  // its letters' edges, blended).
  EXPECT_GE(widest, plate.width - 10.0f - 4.0f);
}

}  // namespace
}  // namespace vost::test
