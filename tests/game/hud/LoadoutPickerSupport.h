#pragma once

// The loadout picker's tests: the HUD fixture with the items and profile of
// data/loadout_picker.hxx, a "LIGHTBLOB" drawn 600 x 160 at the fixture's
// UI scale 0.5 (so the cards' offsets fall inside a card), icon images of
// their own, a font set whose glyphs are tiles (so drawn texts can be read
// back from the quads, with their colours and places), the sticks' anchors
// at (150, 618) and (874, 618), and a local player carrying the first
// pistol (in hand), the first rifle, a frag and a smoke grenade.

#include "../frontend/GlyphTextSupport.h"
#include "../frontend/OptionsTestSupport.h"
#include "HudTestSupport.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/FontRegistry.h"
#include "files/FileDevice.h"
#include "hud/UIHudLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "items/Inventory.h"
#include "progress/Profile.h"

#include <string>
#include <vector>

namespace vost::test {

/// A weapon in the fixture's world, so the local player's count holds.
class CPickerWeapon : public CGameWeapon {
 public:
  explicit CPickerWeapon(CWorld* world) { m_pWorld = world; }
};

class LoadoutPickerFixture : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    SetBlobSize(1200, 320);
    float u = 0.05f;
    for (const char* name : {"TEST_PISTOL", "TEST_RIFLE", "TEST_GRENADE", "TEST_BRAND", "ICON_BIOHAZARD"}) {
      AddTile(name, {u, 0.5f, 0.01f, 0.01f}, 100, 60);
      u += 0.02f;
    }
    m_Text.Install(m_spTiles.Get(), Draw2D(),
                   [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
    m_App.SetPlateRegistry(m_spTiles.Get());
    for (const char* sound : {"MENU_back"}) {
      const CDBNodePtr node = m_App.Path("ui_samples").FindOrCreateChild("sample", sound);
      static_cast<CDBResource*>(node.GetNode())->SetObject(new CSample());
      m_App.Path("game.ui.sounds")->SetString(sound, (std::string("/ui_samples.") + sound).c_str());
    }
    m_App.GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");
    m_In.m_pSounds = m_App.GetUISoundEvents();
    Load("loadout_picker.hxx");

    m_Setup.RGB_BLUETEXT = Color4{1, 0.1f, 0.2f, 0.9f};
    m_Setup.RGB_BLUETEXTLIGHT = Color4{1, 0.4f, 0.6f, 1.0f};
    m_Setup.RGB_GREENTEXTLIGHT = Color4{1, 0.4f, 1.0f, 0.4f};
    m_Setup.RGB_GREENDULL = Color4{1, 0.3f, 0.6f, 0.3f};
    m_Setup.RGB_DARKRED = Color4{1, 0.5f, 0.0f, 0.0f};
    m_Setup.RGB_RED = Color4{1, 1.0f, 0.0f, 0.0f};
    m_Setup.m_vLeftStick = Vec2{150, 618};
    m_Setup.m_vRightStick = Vec2{874, 618};
    m_spPlayer->m_pFloatingMessages = new UIFloatingMessages(m_spPlayer.Get());
    for (const char* item : {"weapon1h.pistol_a", "weapon2h.rifle_a", "grenade.frag", "grenade.smoke"}) {
      Give(item, 30);
    }
    ASSERT_TRUE(m_spPlayer->GetGear().CanSelectWeapon(0));
  }
  void TearDown() override {
    m_aWeapons.clear();
    HudFixture::TearDown();
  }

  /// "LIGHTBLOB" at `w` by `h` pixels (drawn at half that).
  void SetBlobSize(u16 w, u16 h) {
    CPlateTile* blob = Named("LIGHTBLOB");
    blob->m_uWidth = w;
    blob->m_uHeight = h;
    blob->m_fPixelWidth = w;
    blob->m_fPixelHeight = h;
  }
  void Load(const char* file) {
    CDBManager& database = *m_App.GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/hud/data", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile(file, database.GetRoot())) << file;
    database.SetFileSystem(nullptr);
  }
  CDBNodePtr Def(const char* path) { return m_App.Path((std::string("game.") + path).c_str()); }
  CDBGameWeaponDef* WeaponDef(const char* path) { return KindCast<CDBGameWeaponDef>(Def(path).GetNode()); }
  /// The player carries a weapon of `path` below "game" with `ammo` rounds.
  CGameWeapon* Give(const char* path, i32 ammo) {
    CDBGameWeaponDef* def = WeaponDef(path);
    EXPECT_NE(def, nullptr) << path;
    TSmartPtr<CGameWeapon> weapon(new CPickerWeapon(m_spWorld.Get()));
    weapon->SetDef(CDBNodePtr(def));
    weapon->m_pWeaponDef = def;
    weapon->m_iAmmo = ammo;
    m_spPlayer->GetGear().AddWeapon(weapon.Get());
    m_aWeapons.push_back(weapon);
    return weapon.Get();
  }
  CGameWeapon* Carried(u32 index) { return m_spPlayer->GetGear().GetWeapons()[index].Get(); }
  CDB_profile* ActiveProfile() { return GetActiveProfile().Get(); }
  bool NewFlag(const char* group) {
    return CDBNodePtr(ActiveProfile()).ResolveChild("new_unlock_flags")->GetBool(group, false);
  }
  /// The profile no longer owns the item named.
  void Disown(const char* name) {
    const CDBNodePtr inventory = CDBNodePtr(ActiveProfile()).ResolveChild("inventory");
    CDBNodePtr child = inventory.ResolveChild(name);
    ASSERT_TRUE(child.IsValid()) << name;
    CDBNodePtr::RemoveFromParent(child);
  }
  /// The "default" loadout's weapon0, weapon1, grenade0, grenade1 and hat.
  std::string DefaultLoadout() {
    const TSmartPtr<CDBGameLoadout> loadout = Profile::GetDefaultLoadoutNode(ActiveProfile());
    if (!loadout) return "?";
    std::string text;
    for (const String* field :
         {&loadout->m_sWeapon0, &loadout->m_sWeapon1, &loadout->m_sGrenade0, &loadout->m_sGrenade1, &loadout->m_sHat}) {
      text += std::string(field->GetCStr()) + ";";
    }
    return text;
  }

  // --- The picker ------------------------------------------------------------------------

  void Open(const char* slot, const CDBNodePtr& group = CDBNodePtr()) {
    UIHudLoadout::Open(m_Picker, m_Draw, group, String(slot));
  }
  std::vector<Quad> DrawPicker() {
    return Quads([&] { UIHudLoadout::Draw(m_Picker, m_Draw); });
  }
  bool TapPicker(const CTrackedTouch& touch) {
    CTrackedTouch copy = touch;
    m_In.m_pTouch = &copy;
    const bool taken = UIHudLoadout::Tap(m_Picker, m_In);
    m_In.m_pTouch = nullptr;
    return taken;
  }
  /// A lifted quick tap at `at`.
  bool TapAt(const Vec2& at) { return TapPicker(Touch(at, at)); }
  static Vec2 Centre(const Rect& r) { return Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }
  /// The listed items' names, "-" for the empty entry.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const UIHudLoadout::SLoadoutItemEntry& entry : m_Picker.m_aItems) {
      names.push_back(entry.m_Item.IsValid() ? entry.m_Item.GetName().GetCStr() : "-");
    }
    return names;
  }
  /// The sounds played since the last call, "MENU_back" among them.
  std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    const auto* back = m_App.Path("ui_samples").ResolveChild("MENU_back").GetResource();
    for (CSoundSource* source = m_App.m_Sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      if (source->GetSample() == back) names.push_back("MENU_back");
      for (const char* name : CHudApp::kSounds) {
        if (m_App.Path("ui_samples").ResolveChild(name).GetResource() == source->GetSample()) names.push_back(name);
      }
    }
    m_App.m_Sounds.Clear();
    return names;
  }

  // --- Reading what was drawn -------------------------------------------------------------

  char16_t GlyphOf(const Quad& q) const { return m_Text.GlyphOf(q); }
  std::vector<SDrawnText> Texts(const std::vector<Quad>& quads) const { return m_Text.Texts(quads); }
  std::vector<std::u16string> Strings(const std::vector<Quad>& quads) const { return m_Text.Strings(quads); }
  const SDrawnText* FindText(const std::vector<SDrawnText>& texts, const std::u16string& text) const {
    return CGlyphText::FindText(texts, text);
  }
  /// The quads that are not glyphs.
  std::vector<Quad> Images(const std::vector<Quad>& quads) const { return m_Text.Images(quads); }
  std::vector<Quad> Blobs(const std::vector<Quad>& quads) { return Of(quads, "LIGHTBLOB"); }
  static void ExpectRectNear(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
  }
  static void ExpectNear(const Vec2& got, const Vec2& want, float tolerance = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
  }
  /// How far a glyph's box may stand from its text's point.
  static constexpr float kGlyphSlack = 4.0f;

  UIHudLoadout m_Picker;
  CGlyphText m_Text;
  std::vector<TSmartPtr<CGameWeapon>> m_aWeapons;
};

}  // namespace vost::test
