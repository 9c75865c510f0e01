// The in-game loadout picker open on the outfit slot (three cards, the
// detail card of the outfit worn, the slot row), drawn on Mesa through the
// OpenGL ES drawer from the front end's generated plate at 1024 x 768 over
// the picker tests' items and profile, compared with the golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it). The plate's "LIGHTBLOB" is drawn
// 600 x 160 as the picker tests draw it; the definitions' icons are plate
// images; the drawer has no fonts, so the picture holds no text.

#include "../frontend/UIPlateGLES.h"
#include "../gameworld/DBPath.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "files/FileDevice.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHudLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_hud_loadout.png";

class CGlesPlayer : public CGameCharacter {
 public:
  explicit CGlesPlayer(CWorld* world) { m_pWorld = world; }
};

class CGlesWeapon : public CGameWeapon {
 public:
  explicit CGlesWeapon(CWorld* world) { m_pWorld = world; }
};

class UIHudLoadoutGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_pApp = new CApp(m_spPlatform.get());
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    CDBManager& database = *m_pApp->GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/hud/data", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("loadout_picker.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    BoxIcons(database.GetRoot(), {{"game.weapon1h.pistol_a.icon", "ICON_PISTOL"},
                                  {"game.weapon1h.pistol_a.brand", "LOGO_QUARVEL"},
                                  {"game.weapon2h.rifle_a.icon", "ICON_RIFLE"},
                                  {"game.grenade.frag.icon", "ICON_GRENADE"},
                                  {"game.outfit.steady.icon", "ICON_ARMOR"},
                                  {"game.outfit.quick.icon", "ICON_ARMOR"},
                                  {"game.outfit.slow.icon", "ICON_HAT"}});
    CDBNodePtr still = FindOrMakePath(database.GetRoot(), "savegame.current_profile.inventory.still");
    CDBNodePtr::RemoveFromParent(still);

    CPlateTile* blob = m_spTiles->FindTile("LIGHTBLOB");
    ASSERT_NE(blob, nullptr);
    blob->m_uWidth = 1200;
    blob->m_uHeight = 320;
    blob->m_fPixelWidth = 1200.0f;
    blob->m_fPixelHeight = 320.0f;

    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_DARKRED = {1, 0.5f, 0.05f, 0.05f};
    m_Setup.m_vLeftStick = Vec2{150, 618};
    m_Setup.m_vRightStick = Vec2{874, 618};
    m_Setup.m_fTenSecondFraction = 0.1f;
    m_spWorld = new CGameWorld();
    m_spPlayer = new CGlesPlayer(m_spWorld.Get());
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spPlayer->SetDef(FindOrMakePath(database.GetRoot(), "game.outfit_stats.quick"));
    for (const char* path : {"game.weapon1h.pistol_a", "game.weapon2h.rifle_a", "game.grenade.frag"}) {
      CDBGameWeaponDef* def = KindCast<CDBGameWeaponDef>(FindOrMakePath(database.GetRoot(), path).GetNode());
      ASSERT_NE(def, nullptr);
      TSmartPtr<CGameWeapon> weapon(new CGlesWeapon(m_spWorld.Get()));
      weapon->SetDef(CDBNodePtr(def));
      weapon->m_pWeaponDef = def;
      weapon->m_iAmmo = 40;
      m_spPlayer->GetGear().AddWeapon(weapon.Get());
      m_aWeapons.push_back(weapon);
    }
    ASSERT_TRUE(m_spPlayer->GetGear().CanSelectWeapon(0));
    m_Context.m_pWorld = m_spWorld.Get();
    m_Context.m_pServices = m_pApp;
  }
  void TearDown() override {
    m_aWeapons.clear();
    m_spPlayer.Reset();
    m_spWorld.Reset();
    delete m_pApp;
    m_pApp = nullptr;
    UIPlateGLES::TearDown();
  }

  CApp* m_pApp = nullptr;
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<CGameCharacter> m_spPlayer;
  std::vector<TSmartPtr<CGameWeapon>> m_aWeapons;
};

TEST_F(UIHudLoadoutGLES, TheOutfitPickerMatchesItsGoldenPicture) {
  UIHudLoadout picker;
  UIHudLoadout::Open(picker, m_Context, CDBNodePtr(), String("outfit"));
  ASSERT_EQ(picker.m_aItems.GetCount(), 3u);
  const std::vector<u8> rows = Render([&](CDrawBase&) { UIHudLoadout::Draw(picker, m_Context); });
  EXPECT_EQ(picker.m_aSlotButtons.GetCount(), 4u);
  ExpectGolden(rows, kGolden, "ui_hud_loadout.png");
}

}  // namespace
}  // namespace vost::test
