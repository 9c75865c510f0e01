#pragma once

// The floor-select screen's tests: the options fixture (the game's
// application, its UI sound bank, the recording drawer at 1024 x 768, UI
// scale 0.5) with the floor page's images, "MENU_locked", the three test
// chapters of "floor_select.hxx", the flat tile that fills rectangles, a font
// whose drawn texts read back, and the application's 2D drawer set to the
// test's, so the pages lay out on the test's screen.

#include "GlyphTextSupport.h"
#include "OptionsTestSupport.h"
#include "database/DBNode.h"
#include "frontend/UIChapterPage.h"
#include "frontend/UIWorld.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"

namespace vost::test {

class FloorSelectFixture : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    AddImages({{"LEVEL_BTN", 400, 120},
               {"ELEVATOR_CLOSED", 100, 140},
               {"ELEVATOR_OPEN", 80, 120},
               {"ICON_PLAY", 64, 64},
               {"ADDITIVE_BLOB", 64, 64},
               {"LEVEL_SHAFT", 300, 200},
               {"ARROW_LARGE_SWIPE", 100, 200},
               {"ICON_BIOHAZARD", 32, 32},
               {"ICON_RATING", 40, 40},
               {"BRICK_RATING", 200, 80}},
              0.5f);
    ReadFlatPlateHere();
    m_Text.Install(m_spTiles.Get(), Draw2D(),
                   [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
    m_App.Sample("ui_samples", "MENU_locked");
    m_App.Path("game.ui.sounds")->SetString("MENU_locked", "/ui_samples.MENU_locked");
    Load("floor_select.hxx");
    m_App.m_pDraw2D = &Draw2D();
    m_Setup.RGB_GRAY = Color4{1, 0.5f, 0.5f, 0.5f};
    m_Setup.RGB_DARKGRAY = Color4{1, 0.3f, 0.3f, 0.3f};
    m_Setup.RGB_NEARBLACK = Color4{1, 0.05f, 0.05f, 0.05f};
    m_Setup.RGB_DARKRED = Color4{1, 0.4f, 0.0f, 0.0f};
    m_Setup.RGB_DARKBLUE = Color4{1, 0.0f, 0.0f, 0.4f};
    m_Update.m_pSetup = &m_Setup;
    m_Update.m_fDt = 1.0f / 60.0f;
    m_spWorld = UIWorld::Create(m_App);
  }
  void TearDown() override {
    m_spWorld.Reset();
    OptionsFixture::TearDown();
  }

  static CDB_chapter_def* Chapter(u32 index) {
    return KindCast<CDB_chapter_def>(GetChaptersNode().GetChild(index).Get());
  }
  TSmartPtr<CDB_profile> ActiveProfile() { return GetActiveProfile(); }
  /// Chapter `index`'s statistics in the active profile.
  TSmartPtr<CDB_chapter_stats> ChapterStats(u32 index) {
    return GetChapterStats(ActiveProfile().Get(), Chapter(index));
  }
  TSmartPtr<CDB_profile_stats> ProfileStats() { return GetProfileStatistics(ActiveProfile().Get()); }
  /// A page of chapter `index` owned by the fixture's (unloaded) screen.
  TSmartPtr<UIChapterPage> Page(u32 index) {
    return TSmartPtr<UIChapterPage>(new UIChapterPage(m_App, Chapter(index), m_spWorld.Get()));
  }
  /// Shown and faded in, its list built by a draw with the shaft at the top
  /// centre.
  void Open(UIChapterPage& page) {
    page.Show(true);
    for (int i = 0; i < 15; ++i) page.Update(m_Update);
    page.SetShaftPoint(Vec2{512.0f, 0.0f});
    Quads([&] { page.Draw(m_Draw); });
    Played();
  }
  void TapOn(UIChapterPage& page, const Rect& r) {
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Touch(c, c, false);
    EXPECT_TRUE(page.OnTap(m_Context));
  }
  bool Challenge() { return CDBNode::GetBoolByURL(m_App.Path("game.ui"), CDBURL("is_challenge"), false); }
  static u32 GreyWord(u32 level) { return 0xFF000000u | (level << 16) | (level << 8) | level; }

  CGlyphText m_Text;
  SUIUpdateContext m_Update;
  TSmartPtr<UIWorld> m_spWorld;
};

}  // namespace vost::test
