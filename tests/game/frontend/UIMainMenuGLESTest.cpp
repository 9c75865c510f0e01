// The main menu at rest drawn on Mesa through the OpenGL ES drawer from the
// front end's generated plate at 1024 x 768, the game's content (its
// weapons, outfits, chapters and a new player's profile), fonts, palette
// and English strings, compared with its golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it): a player on floor 2 of chapter 1
// with 12,500 credits, a pistol upgraded two and a half levels and the
// outfit the game starts with, whose empty secondary slot glows at the
// sine's peak, without friends (the application is not started, so has no
// social manager). The labels' contrast is measured on the faces without
// the fonts, where nothing covers them.

#include "UITextPlateGLES.h"
#include "frontend/UIMainMenu.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"

#include <algorithm>
#include <cmath>

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_main_menu.png";

class UIMainMenuGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseGameTexts({"config.hxx", "weapons.hxx", "player.hxx", "progress.hxx"}, false));
    const CDBNodePtr root = TextRoot();
    root.GetOrAddChild("savegame")->SetString("active_profile", "current_profile");
    const TSmartPtr<CDB_profile> profile = GetActiveProfile();
    ASSERT_TRUE(profile);
    ASSERT_NE(profile->GetParent(), nullptr) << "made from the template, not the shared fallback";
    // The pistol upgraded, the secondary slot emptied.
    CDBNodePtr(profile.Get()).ResolveString(String("inventory.pistol"))->SetReal("upgrade", 2.5f);
    CDBNodePtr(profile.Get()).ResolveString(String("loadouts.default"))->SetString("weapon1", "");
    TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile.Get());
    ASSERT_TRUE(stats);
    stats->m_iSelectedFloor = 1;
    stats->m_iCredits = 12500;
    m_Setup.m_fAbsSine = 1.0f;
  }
  /// The menu after its fade in: twenty ticks of a sixtieth of a second.
  TSmartPtr<UIMainMenu> MenuAtRest() {
    TSmartPtr<UIMainMenu> page(UIMainMenu::Create(*m_pTextApp));
    if (!page) return page;
    SUIUpdateContext tick;
    tick.m_fDt = 1.0f / 60.0f;
    tick.m_pSetup = &m_Setup;
    tick.m_pServices = m_pTextApp;
    for (u32 i = 0; i < 20; ++i) page->Update(tick);
    return page;
  }
};

TEST_F(UIMainMenuGLES, TheMenuAtRestMatchesItsGoldenPicture) {
  const TSmartPtr<UIMainMenu> page = MenuAtRest();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->GetFade(), 1.0f);
  UseGameFonts(TextRoot());

  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kGolden, "ui_main_menu.png");
}

TEST_F(UIMainMenuGLES, WhiteLabelsReadOnTheFloorButtonAndThePlayButtonShowsOneMark) {
  const TSmartPtr<UIMainMenu> page = MenuAtRest();
  ASSERT_TRUE(page);
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ASSERT_EQ(rows.size(), size_t(kSheetWidth) * kSheetHeight * 4);
  const auto pixel = [&](float x, float y) { return &rows[(size_t(y) * kSheetWidth + size_t(x)) * 4]; };
  const u8 white[3] = {255, 255, 255};

  // The drawer has no fonts here: under each of the floor button's white
  // texts (the caption, the chapter and the floor, from their top-left
  // points at UI scale 0.5) lies the bare face.
  const Rect& level = page->GetButton(UIMainMenu::kLevel).m_Rect;
  for (const Vec2 at : {Vec2{8, 6}, Vec2{15, 22}, Vec2{15, 46}}) {
    SCOPED_TRACE(testing::Message() << "text at " << at.x << ", " << at.y);
    for (float dy = 2; dy <= 8; dy += 3) {
      for (float dx = 2; dx <= 40; dx += 6) {
        EXPECT_GE(Contrast(pixel(level.x + at.x + dx, level.y + at.y + dy), white), 4.5f);
      }
    }
  }

  // The play button's face is even across its middle but for its icon, 32
  // pixels wide at its centre, which reads on it.
  const Rect& play = page->GetButton(UIMainMenu::kPlay).m_Rect;
  const float cx = play.x + 0.5f * play.width;
  const float cy = play.y + 0.5f * play.height;
  const u8* face = pixel(play.x + 8, cy);
  for (float x = play.x + 8; x < play.x + play.width - 8; x += 1) {
    if (std::fabs(x - cx) < 20) continue;
    const u8* p = pixel(x, cy);
    for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(p[c], face[c], 3) << "x " << x << " channel " << c;
  }
  EXPECT_GE(Contrast(pixel(cx - 6, cy), face), 3.0f) << "the continue mark's first chevron";
}

}  // namespace
}  // namespace vost::test
