#pragma once

// The loadout and armour pages' tests: the options screens' world (the
// game's application, not started; the real UI drawer over the recording
// device at 1024 x 768, UI scale 0.5; the menu sounds; action n bound to
// key 100 + n) with the pages' images, the test weapons, outfits, specials
// and profile of data/loadout_test.hxx, the weapons' and outfits' stat
// maxima taken over those lists alone, and the application's tile map
// resolving the definitions' "icon" boxes.

#include "OptionsTestSupport.h"
#include "gameapp/AppContext.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <string>
#include <vector>

namespace vost::test {

/// Makes a platform the process's one.
struct SPlatformSwitch : CPlatform {
  using CPlatform::SetInstance;
};

class LoadoutFixture : public OptionsFixture {
 protected:
  void SetUp() override {
    // The drawing fixture reads the flat tile the bars and fills use through
    // the process's platform: its own, while it sets up.
    SPlatformSwitch::SetInstance(&m_Platform);
    OptionsFixture::SetUp();
    SPlatformSwitch::SetInstance(&m_OptionsPlatform);
    m_Input.AddBinding(18, 118, EUIImage::IOS_A);
    AddImages({{"BRICK_WEAPON", 545, 284},
               {"BRICK_EQUIPPED", 1400, 560},
               {"BRICK_ARMOR", 700, 500},
               {"ARMOR_HEAVY", 400, 700},
               {"ICON_DAMAGE", 48, 48},
               {"ICON_FIRERATE", 48, 48},
               {"ICON_HEATSINK", 48, 48},
               {"ICON_ARMOR", 48, 48},
               {"ICON_SPEED", 48, 48},
               {"ICON_POWERS", 48, 48},
               {"ICON_LEVEL", 40, 40},
               {"ICON_LEVELCOG_SMALL", 36, 36},
               {"ICON_LEVELCOG_GOLD", 130, 130},
               {"ICON_LEVELCOG_BASE", 120, 120},
               {"ICON_LEVELCOG_RIM", 120, 120},
               {"ICON_WEAPONMAXUPGRADED", 140, 140},
               {"ICON_KILLCOUNT", 72, 72},
               {"COSTBAR_END", 30, 60},
               {"COSTBAR_STRETCH", 16, 60},
               {"ICON_CURRENCY", 50, 50},
               {"ICON_CONTINUE", 64, 64},
               {"TEST_SHOTGUN", 200, 100},
               {"TEST_RIFLE", 200, 100},
               {"TEST_CANNON", 200, 100},
               {"TEST_LIGHT", 120, 240},
               {"TEST_MEDIUM", 120, 240},
               {"TEST_HEAVY", 120, 240},
               {"TEST_HEAL", 80, 80},
               {"TEST_IDLE", 80, 80},
               {"TEST_SHIELD", 80, 80}},
              0.5f);
    m_App.SetPlateRegistry(m_spTiles.Get());
    m_App.m_pDraw2D = &Draw2D();
    m_App.Sample("ui_samples", "MENU_locked");
    m_App.Path("game.ui.sounds")->SetString("MENU_locked", "/ui_samples.MENU_locked");
    m_Setup.RGB_GRAY = Color4{1, 0.6f, 0.6f, 0.6f};
    m_Setup.RGB_DARKGRAY = Color4{1, 0.3f, 0.3f, 0.3f};
    m_Setup.RGB_BRIGHTBLUE = Color4{1, 0.2f, 0.6f, 1.0f};
    m_Setup.RGB_SPLASHBLUE = Color4{1, 0.4f, 0.7f, 1.0f};
    m_Setup.RGB_DARKERBLUE = Color4{1, 0.0f, 0.1f, 0.4f};
    m_Setup.RGB_SHIELDTINT = Color4{1, 0.9f, 0.8f, 0.2f};
    m_Update.m_pSetup = &m_Setup;
    m_Update.m_fDt = 1.0f / 60.0f;
    Load("loadout_test.hxx");
    UpdateMaxima();
  }
  void TearDown() override {
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameEquipmentDef::ResetStatMaxima();
    OptionsFixture::TearDown();
  }

  /// The maxima over the test lists as they stand.
  void UpdateMaxima() {
    CDBGameWeaponDef::ResetStatRanges();
    CDBGameWeaponDef::UpdateStatRanges(m_App.Path("game.weapon2h"));
    CDBGameEquipmentDef::ResetStatMaxima();
    CDBGameEquipmentDef::UpdateStatMaxima(m_App.Path("game.outfit"));
  }
  /// Only the named children left under `list`.
  void KeepOnly(const char* list, std::initializer_list<const char*> names) {
    const CDBNodePtr node = m_App.Path(list);
    std::vector<CDBNodePtr> drop;
    for (u32 i = 0; i < node.GetChildCount(); ++i) {
      const CDBNodePtr child = node.GetChild(i);
      bool keep = false;
      for (const char* name : names) keep = keep || child.GetName() == name;
      if (!keep) drop.push_back(child);
    }
    for (CDBNodePtr& child : drop) CDBNodePtr::RemoveFromParent(child);
  }
  CDB_profile* Player() { return GetActiveProfile().Get(); }
  void SetCredits(i32 credits) { GetProfileStatistics(Player())->m_iCredits = credits; }
  i32 Credits() { return GetProfileStatistics(Player())->m_iCredits; }
  template <typename T>
  T* Def(const char* path) {
    return KindCast<T>(m_App.Path(path).GetNode());
  }
  CDBGameWeaponDef* Weapon(const char* name) {
    return Def<CDBGameWeaponDef>((std::string("game.weapon2h.") + name).c_str());
  }
  CDBGameEquipmentDef* Outfit(const char* name) {
    return Def<CDBGameEquipmentDef>((std::string("game.outfit.") + name).c_str());
  }
  /// The item the application waits to sell once the player confirms.
  CDBNode* AwaitingPurchase() { return m_App.GetContext().m_PurchaseItem.Get(); }
  /// A lifted tap at the centre of `r`.
  void TapAt(const Rect& r) {
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Touch(c, c, false);
  }
  void Updates(u32 n) {
    for (u32 i = 0; i < n; ++i) Update();
  }
  virtual void Update() = 0;
  u32 Pack(const Color4& c, float a = 1.0f) const { return PackColor(c, a); }
  std::u16string Text() { return std::u16string(Draw2D().GetTextBuilder().GetText()); }
  static Rect Bounds(const Quad& q) {
    float x0 = q[0].x, y0 = q[0].y, x1 = q[0].x, y1 = q[0].y;
    for (const SDrawVertex& p : q) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }
  /// How many of `quads` carry `colour`.
  static u32 CountColour(const std::vector<Quad>& quads, u32 colour) {
    u32 n = 0;
    for (const Quad& q : quads) n += q[0].color == colour ? 1u : 0u;
    return n;
  }

  SUIUpdateContext m_Update;
};

}  // namespace vost::test
