// Pickups that count in the active profile, in the started application:
// credit and weapon-upgrade pickups, the tutorial page each first one asks
// the screens for, and the upgrade level the profile keeps.

#include "../gameworld/LevelTestSupport.h"
#include "../progress/ProgressTestSupport.h"
#include "characters/GameCharacter.h"
#include "items/DBGameWeaponDef.h"
#include "notices/PlayNotices.h"
#include "scenegraph/SGNode.h"

#include <algorithm>

namespace vost::test {
namespace {

class CProfileCharacter : public CGameCharacter {
 public:
  explicit CProfileCharacter(CWorld* world) { m_pWorld = world; }
};

class GearProgressTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    m_World = new CLevelTestWorld(*IGameServices::Of(&App()));
    m_Player = new CProfileCharacter(m_World.Get());
    m_World->m_LocalPlayer = m_Player.Get();
    m_Player->GetVitals().m_fMaxHealth = 100.0f;
    const CDBNodePtr ui = Root().GetOrAddChild("game").GetOrAddChild("ui");
    for (const char* page : {"tutorial_first_credit", "tutorial_first_upgrade"}) ui.GetOrAddChild(page);
    if (m_PopupListener.Bind(this, &GearProgressTest::OnPopupAsked)) PlayNotices::PopupAsked().Connect(m_PopupListener);
  }
  void TearDown() override {
    m_Player.Reset();
    m_World.Reset();
  }
  CDBNodePtr Root() { return App().GetDBManager()->GetRoot(); }
  /// A consumable item of a new definition whose pickup effect is `effect`.
  TSmartPtr<CGameItem> Pickup(const char* name, const char* effect, float value) {
    CDBNodePtr def = Root().GetOrAddChild("pickups").GetOrAddChild(name);
    def->SetString("pickup_effect", effect);
    def->SetReal("pickup_value", value);
    return Carriable<CGameItem>(def);
  }
  template <typename T>
  TSmartPtr<T> Carriable(const CDBNodePtr& def) {
    struct CMade : public T {
      CMade(CWorld* world, const CDBNodePtr& def) {
        this->m_pWorld = world;
        this->SetDef(def);
        this->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
        this->m_bConsumable = true;
      }
    };
    TSmartPtr<T> made(new CMade(m_World.Get(), def));
    m_World->AttachObject(made.Get());
    return made;
  }
  TSmartPtr<CGameWeapon> Weapon(const char* name) {
    CDBNodePtr node = Root().GetOrAddChild("game").GetOrAddChild("weapon2h").FindOrCreateChild("game_weapon_def", name);
    TSmartPtr<CGameWeapon> weapon = Carriable<CGameWeapon>(node);
    weapon->m_pWeaponDef = KindCast<CDBGameWeaponDef>(node.Get());
    m_Player->GetGear().AddWeapon(weapon.Get());
    // Owned, so that the profile keeps its upgrade level.
    Profile::UnlockItem(&App(), ActiveProfile().Get(), String(name));
    return weapon;
  }
  /// The popups the floor asked the screens for, as "<name> <argument>".
  void OnPopupAsked(const PlayNotices::SPopupAsked& notice, CContext*) {
    m_aAsked.push_back(std::string(notice.m_Popup ? notice.m_Popup.GetName().GetCStr() : "null") + " " +
                       std::to_string(notice.m_iArgument));
  }
  size_t Popups(const char* page) const {
    return static_cast<size_t>(std::count(m_aAsked.begin(), m_aAsked.end(), std::string(page) + " 0"));
  }

  TSmartPtr<CLevelTestWorld> m_World;
  TSmartPtr<CProfileCharacter> m_Player;
  TEventListener<PlayNotices::SPopupAsked> m_PopupListener;
  std::vector<std::string> m_aAsked;
};

TEST_F(GearProgressTest, CreditPickupsCountAndTheFirstOpensItsPage) {
  const i32 credits = Stats()->m_iCredits;
  for (i32 i = 1; i <= 2; ++i) {
    TSmartPtr<CGameItem> coin = Pickup("coin", "credits", 0.04f);  // less than one credit
    m_Player->GetGear().PickUp(coin.Get());
    EXPECT_EQ(coin->GetList(), nullptr) << i;  // used up
    EXPECT_EQ(Stats()->m_iCreditPickups, i);
  }
  EXPECT_EQ(Stats()->m_iCredits, credits);
  EXPECT_EQ(Popups("tutorial_first_credit"), 1u);
}

TEST_F(GearProgressTest, UpgradePickupsCountOnlyWhenAWeaponTookThem) {
  TSmartPtr<CGameWeapon> first = Weapon("carbine"), second = Weapon("shotgun");
  m_Player->GetGear().SelectWeapon(0);
  first->m_fUpgradeValue = 10.0f;
  m_Player->GetGear().PickUp(Pickup("kit", "weapon_upgrade", 1.0f).Get());
  EXPECT_EQ(second->GetUpgradeValue(), 1.0f);
  EXPECT_EQ(Stats()->m_iWeaponPickups, 1);
  EXPECT_EQ(Popups("tutorial_first_upgrade"), 1u);
  EXPECT_EQ(Profile::GetUpgradeLevel(ActiveProfile().Get(), String("shotgun")), 1.0f);

  // Both maxed: the kit stays, nothing counts, and the profile keeps the
  // value of the weapon tried last.
  second->m_fUpgradeValue = 10.5f;
  TSmartPtr<CGameItem> kit = Pickup("kit", "weapon_upgrade", 1.0f);
  m_Player->GetGear().PickUp(kit.Get());
  EXPECT_NE(kit->GetList(), nullptr);
  EXPECT_EQ(Stats()->m_iWeaponPickups, 1);
  EXPECT_EQ(Profile::GetUpgradeLevel(ActiveProfile().Get(), String("shotgun")), 10.5f);

  second->m_fUpgradeValue = 2.0f;
  m_Player->GetGear().PickUp(kit.Get());
  EXPECT_EQ(Stats()->m_iWeaponPickups, 2);
  EXPECT_EQ(Popups("tutorial_first_upgrade"), 1u);
}

}  // namespace
}  // namespace vost::test
