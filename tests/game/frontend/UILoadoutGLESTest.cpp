// The loadout page on the secondary slot and the armour page drawn on Mesa
// through the OpenGL ES drawer from the front end's generated plate at
// 1024 x 768, over the loadout tests' weapons, outfits and profile, each
// compared with its golden picture (VOST_UPDATE_CONTENT=1 rewrites it). The
// definitions' icons are images of the UI plate; the drawer has no fonts
// here, so the pictures hold no text, and the backdrops have no frame to
// blur.

#include "../gameworld/DBPath.h"
#include "UIPlateGLES.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UILoadout.h"
#include "gameapp/App.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"

namespace vost::test {
namespace {

constexpr const char* kTestData = VOST_SOURCE_DIR "/tests/game/frontend/data";
constexpr const char* kLoadoutGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_loadout.png";
constexpr const char* kArmourGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_armour.png";

class UILoadoutGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_pApp = new CApp(m_spPlatform.get());
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    CDBManager& database = *m_pApp->GetDBManager();
    CFileDevice device(kTestData, nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("loadout_test.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    // The test's icon names are not on the plate: give each a plate image.
    BoxIcons(database.GetRoot(), {{"game.weapon2h.shotgun.icon", "ICON_DAMAGE"},
                                  {"game.weapon2h.rifle.icon", "ICON_FIRERATE"},
                                  {"game.weapon2h.cannon.icon", "ICON_HEATSINK"},
                                  {"game.outfit.light.icon", "ICON_SPEED"},
                                  {"game.outfit.medium.icon", "ICON_ARMOR"},
                                  {"game.outfit.heavy.icon", "ARMOR_HEAVY"},
                                  {"game.combo.specials.heal.icon", "ICON_POWERS"},
                                  {"game.combo.specials.shield.icon", "ICON_LEVEL"}});
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameWeaponDef::UpdateStatRanges(FindOrMakePath(database.GetRoot(), "game.weapon2h"));
    CDBGameEquipmentDef::ResetStatMaxima();
    CDBGameEquipmentDef::UpdateStatMaxima(FindOrMakePath(database.GetRoot(), "game.outfit"));
    // The palette entries the pages read, as the game's data gives them.
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_GRAY = {1, 0.6f, 0.6f, 0.6f};
    m_Setup.RGB_DARKGRAY = {1, 0.3f, 0.3f, 0.3f};
    m_Setup.RGB_LIGHTGREEN = {1, 0.45f, 0.95f, 0.45f};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.2f, 0.6f, 1.0f};
    m_Setup.RGB_SPLASHBLUE = {1, 0.4f, 0.7f, 1.0f};
    m_Setup.RGB_DARKERBLUE = {1, 0.0f, 0.1f, 0.4f};
    m_Setup.RGB_SHIELDTINT = {1, 0.9f, 0.8f, 0.2f};
    m_Tick.m_fDt = 1.0f / 60.0f;
    m_Tick.m_pSetup = &m_Setup;
  }
  void TearDown() override {
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameEquipmentDef::ResetStatMaxima();
    delete m_pApp;
    m_pApp = nullptr;
    UIPlateGLES::TearDown();
  }

  CApp* m_pApp = nullptr;
  SUIUpdateContext m_Tick;
};

TEST_F(UILoadoutGLES, TheSecondarySlotMatchesItsGoldenPicture) {
  TSmartPtr<UILoadout> page = UILoadout::Create();
  ASSERT_TRUE(page);
  page->Show(true);
  page->SetWeaponSlot(1);
  page->Update(m_Tick);
  Render([&](CDrawBase&) { page->Draw(m_Context); });  // builds the cards
  for (u32 i = 0; i < 60; ++i) page->Update(m_Tick);
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kLoadoutGolden, "ui_loadout.png");
}

TEST_F(UILoadoutGLES, TheArmourPageMatchesItsGoldenPicture) {
  TSmartPtr<UIArmorSelect> page = UIArmorSelect::Create();
  ASSERT_TRUE(page);
  page->Show(true);
  page->Update(m_Tick);
  Render([&](CDrawBase&) { page->Draw(m_Context); });  // builds the cards
  for (u32 i = 0; i < 60; ++i) page->Update(m_Tick);
  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kArmourGolden, "ui_armour.png");
}

}  // namespace
}  // namespace vost::test
