// The loadout page on the primary slot and the armour page drawn on Mesa
// through the OpenGL ES drawer from the front end's generated plate at
// 1024 x 768, in the game's fonts and English texts, over the game's own
// weapons, outfits, combo specials and palette (data/db) and a player of
// data/loadout_player.hxx who owns some of them; each compared with its
// golden picture. The backdrops have no frame to blur. Regenerate the
// pictures with
//   VOST_UPDATE_CONTENT=1 build/test/tests/game/game_ui_tests --gtest_filter='UILoadoutGLES*'
// Also: the weapon panel's parts stand apart inside the panel at the
// screens the game runs on, and the power panel's captions are texts.

#include <algorithm>
#include <string>
#include <vector>

#include "UITextPlateGLES.h"
#include "database/DBManager.h"
#include "files/LocString.h"
#include "files/LocaleManager.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UILoadout.h"
#include "frontend/UISetup.h"
#include "gameapp/App.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

namespace vost::test {
namespace {

constexpr const char* kLoadoutGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_loadout.png";
constexpr const char* kArmourGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_armour.png";

class UILoadoutGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    m_pApp = new CApp(m_spPlatform.get());
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    CDBManager& database = *m_pApp->GetDBManager();
    // The texts' lexicon, the fonts, the palette, and what the pages show.
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(
        database, {"app.hxx", "fonts.hxx", "ui_palette.hxx", "weapons.hxx", "player.hxx", "combo.hxx"}));
    ASSERT_NO_FATAL_FAILURE(LoadSources(database, VOST_SOURCE_DIR "/tests/game/frontend/data", {"loadout_player.hxx"}));
    const CDBNodePtr root = database.GetRoot();
    UseGameFonts(root);
    ASSERT_NO_FATAL_FAILURE(UseEnglish(m_pApp->GetLocale(), root));
    // As the game does once its database has loaded.
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameWeaponDef::UpdateStatRanges(root.ResolveString("/game.weapon1h"));
    CDBGameWeaponDef::UpdateStatRanges(root.ResolveString("/game.weapon2h"));
    CDBGameEquipmentDef::ResetStatMaxima();
    CDBGameEquipmentDef::UpdateStatMaxima(root.ResolveString("/game.outfit"));
    UISetup_Load(m_Setup, root.ResolveString("/game.ui"));
    m_Tick.m_fDt = 1.0f / 60.0f;
    m_Tick.m_pSetup = &m_Setup;
  }
  void TearDown() override {
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameEquipmentDef::ResetStatMaxima();
    CLocaleManager::SetInstance(nullptr);
    if (m_pApp) m_pApp->SetPlateRegistry(nullptr);
    delete m_pApp;
    m_pApp = nullptr;
    UITextPlateGLES::TearDown();
  }

  /// The page shown, its cards built, faded in and settled.
  template <typename Page>
  void Settle(Page& page) {
    page.Update(m_Tick);
    Render([&](CDrawBase&) { page.Draw(m_Context); });
    for (u32 i = 0; i < 60; ++i) page.Update(m_Tick);
  }
  /// The UI drawer laid out for a screen of `w` x `h`.
  void ScreenOf(float w, float h) {
    m_spUI->SetScreenSize(Rect{0, 0, w, h}, false);
    m_spUI->OnScreenSize(Vec2{w, h});
  }

  CApp* m_pApp = nullptr;
  SUIUpdateContext m_Tick;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST_F(UILoadoutGLES, ThePrimarySlotMatchesItsGoldenPicture) {
  TSmartPtr<UILoadout> page = UILoadout::Create(*m_pApp);
  ASSERT_TRUE(page);
  page->Show(true);
  Settle(*page);
  ASSERT_EQ(page->GetEntries().GetCount(), 5u) << "the pistol and the two-handed four";
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kLoadoutGolden, "ui_loadout.png");
}

TEST_F(UILoadoutGLES, TheArmourPageMatchesItsGoldenPicture) {
  TSmartPtr<UIArmorSelect> page = UIArmorSelect::Create(*m_pApp);
  ASSERT_TRUE(page);
  page->Show(true);
  Settle(*page);
  ASSERT_EQ(page->GetEntries().GetCount(), 3u);
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kArmourGolden, "ui_armour.png");
}

TEST_F(UILoadoutGLES, TheWeaponPanelsPartsStandApartAtEveryScreen) {
  TSmartPtr<UILoadout> page = UILoadout::Create(*m_pApp);
  ASSERT_TRUE(page);
  page->Show(true);
  const struct { float w, h; } screens[] = {{1334, 750}, {1024, 768}, {2048, 1536}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.w << " x " << screen.h);
    ScreenOf(screen.w, screen.h);
    // Twice: the font set follows the new scale at the next frame.
    Settle(*page);
    Render([&](CDrawBase&) { page->Draw(m_Context); });
    const Rect panel = page->GetPanel().m_Rect;
    EXPECT_TRUE(Inside(panel, Rect{0, 0, screen.w, screen.h})) << "on the screen";
    EXPECT_FALSE(Overlap(panel, page->GetContinueButton().m_Rect));
    for (const UIShelfPage::Entry& card : page->GetEntries()) EXPECT_FALSE(Overlap(panel, card.m_Rect));
    for (const UIShelfPage::Entry& card : page->GetEntries()) {
      const auto* weapon = KindCast<CDBGameWeaponDef>(card.m_Def.Get());
      ASSERT_NE(weapon, nullptr);
      SCOPED_TRACE(weapon->GetName().GetCStr());
      const UILoadout::WeaponPanel::SParts parts = UILoadout::WeaponPanel::Layout(*m_spUI, panel, weapon);
      const bool owned = Profile::HasItem(GetActiveProfile().Get(), weapon);
      const struct {
        const char* name;
        Rect box;
      } boxes[] = {{"name", parts.m_Name},
                   {"rating", parts.m_Rating},
                   {"damage", parts.m_Rows[0]},
                   {"fire rate", parts.m_Rows[1]},
                   {"heatsink", parts.m_Rows[2]},
                   {"cog", parts.m_Cog},
                   {owned ? "kills" : "price", owned ? parts.m_Kills : parts.m_Price}};
      for (size_t i = 0; i < std::size(boxes); ++i) {
        EXPECT_TRUE(Inside(boxes[i].box, panel)) << boxes[i].name;
        EXPECT_GT(boxes[i].box.width * boxes[i].box.height, 0.0f) << boxes[i].name;
        for (size_t j = i + 1; j < std::size(boxes); ++j)
          EXPECT_FALSE(Overlap(boxes[i].box, boxes[j].box)) << boxes[i].name << " and " << boxes[j].name;
      }
    }
  }
}

TEST_F(UILoadoutGLES, ThePowerPanelsCaptionsAreTexts) {
  CDBGameEquipmentDef* outfit =
      KindCast<CDBGameEquipmentDef>(m_pApp->GetDBManager()->GetRoot().ResolveString("/game.outfit.heavy_armor").Get());
  ASSERT_NE(outfit, nullptr);
  const TArray<SPowerRecord> powers = UIArmorSelect::BuildPowerList(outfit);
  ASSERT_EQ(powers.GetCount(), 7u);
  for (const SPowerRecord& power : powers) {
    const std::string key = power.m_spDef->m_sName.GetCStr();
    SCOPED_TRACE(key);
    Render([&](CDrawBase&) { UIArmorSelect::DrawPowerCell(m_Context, Rect{0, 500, 300, 120}, power, 1.0f); });
    const std::u16string caption(m_spUI->GetTextBuilder().GetText());
    EXPECT_FALSE(caption.empty());
    EXPECT_NE(caption, std::u16string(key.begin(), key.end())) << "the key itself";
    EXPECT_EQ(caption.find(u'_'), std::u16string::npos);
  }
}

}  // namespace
}  // namespace vost::test
