// Weapon upgrades in the started application: the value each pickup adds,
// the new-level announcement (HUD glow and banner) once the profile has
// seen two upgrade pickups, and the stored value a weapon starts from; the
// weapon class from the application's perk table.

#include "../gameworld/LevelTestSupport.h"
#include "../progress/ProgressTestSupport.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "notices/UIHudEvents.h"
#include "notices/UINotifications.h"
#include "progress/AchievementManager.h"
#include "scenegraph/SGNode.h"

#include <cmath>
#include <limits>
#include <string>

namespace vost::test {
namespace {

// Builds bare weapons against the running application's profile, notifications and modifier table.
// The application must be up before the world is made, since the world takes its services from it.
class WeaponUpgradeTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    m_World = new CLevelTestWorld(*IGameServices::Of(&App()));
    // The highlights are kept for the whole process, so a glow from an earlier test would
    // otherwise be read as this one's.
    UIHudEvents::ClearWeaponHighlights();
    App().GetNotifications()->Clear();
  }
  void TearDown() override { m_World.Reset(); }
  TSmartPtr<CGameWeapon> Weapon(const char* name) {
    // Finds the definition if the name was used before, so a second call builds another weapon
    // from the same node, including changes made to it in between.
    CDBNodePtr def = App()
                         .GetDBManager()
                         ->GetRoot()
                         .GetOrAddChild("game")
                         .GetOrAddChild("weapon2h")
                         .FindOrCreateChild("game_weapon_def", name);
    // A bare scene node stands in for the mesh the definition lacks.
    struct CBare : public CGameWeapon {
      CBare() { SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get()); }
    };
    TSmartPtr<CGameWeapon> weapon(new CBare());
    EXPECT_TRUE(weapon->Setup(def, 1, m_World.Get())) << name;
    return weapon;
  }
  u32 Banners() { return App().GetNotifications()->GetCount(); }

  TSmartPtr<CLevelTestWorld> m_World;
};

TEST_F(WeaponUpgradeTest, FiftyNinePickupsReachTheLastLevel) {
  TSmartPtr<CGameWeapon> weapon = Weapon("carbine");
  ASSERT_TRUE(weapon);
  i32 pickups = 0;
  while (weapon->AddUpgrade()) ++pickups;
  EXPECT_EQ(pickups, 59);
  EXPECT_EQ(weapon->GetUpgradeLevel(), 1.0f);
}

TEST_F(WeaponUpgradeTest, ANewLevelIsAnnouncedAfterTwoPickups) {
  Stats()->m_iWeaponPickups = 2;
  // An achievement for the last level shows the level was reported.
  Node("/achievements").GetOrAddChild("weapon_upgrade").GetOrAddChild("max")->SetI32("requirement", 10);
  App().GetAchievements()->Init(Node("/achievements"));
  TSmartPtr<CGameWeapon> weapon = Weapon("carbine");
  // The first pickup adds 0.0917 and stops at 9.9917, still below a whole level, so no banner
  // appears. The second adds a little less, 0.0910, and crosses 10: glow, banner and achievement
  // follow together. A third is refused, as 10 is the last level.
  weapon->m_fUpgradeValue = 9.9f;
  EXPECT_TRUE(weapon->AddUpgrade());
  EXPECT_NEAR(weapon->GetUpgradeValue(), 9.9917f, 0.0001f);
  EXPECT_EQ(Banners(), 0u);
  EXPECT_TRUE(weapon->AddUpgrade());
  EXPECT_NEAR(weapon->GetUpgradeValue(), 10.0827f, 0.0001f);
  EXPECT_EQ(UIHudEvents::GetWeaponHighlight(String("carbine")), 1.0f);
  ASSERT_EQ(Banners(), 1u);
  EXPECT_EQ(App().GetNotifications()->GetAt(0)->m_iKind, CGameWeapon::kBannerMaxed);
  EXPECT_TRUE(GetAchievementQueue().ResolveChild("weapon_upgrademax").IsValid());
  EXPECT_FALSE(weapon->AddUpgrade());

  TSmartPtr<CGameWeapon> other = Weapon("pistol2");
  // One pickup crosses 5, which is not the last level, so the plain upgrade banner is queued. Its
  // m_iKills field carries the level reached.
  other->m_fUpgradeValue = 4.9f;
  other->AddUpgrade();
  ASSERT_EQ(Banners(), 2u);
  EXPECT_EQ(App().GetNotifications()->GetAt(1)->m_iKind, CGameWeapon::kBannerUpgrade);
  EXPECT_EQ(App().GetNotifications()->GetAt(1)->m_Data.m_iKills, 5);
}

TEST_F(WeaponUpgradeTest, TheFirstPickupAnnouncesNothing) {
  // One short of the two pickups needed. The value still crosses from 4.9 past 5, so only the
  // announcement is held back and not the upgrade.
  Stats()->m_iWeaponPickups = 1;
  TSmartPtr<CGameWeapon> weapon = Weapon("carbine");
  weapon->m_fUpgradeValue = 4.9f;
  EXPECT_TRUE(weapon->AddUpgrade());
  EXPECT_EQ(Banners(), 0u);
  EXPECT_EQ(UIHudEvents::GetWeaponHighlight(String("carbine")), 0.0f);
}

TEST_F(WeaponUpgradeTest, AStoredValueThatIsNoUpgradeCountsAsZero) {
  const struct {
    float stored;
    float value;
  } kCases[] = {{3.5f, 3.5f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& c : kCases) {
    Profile::UnlockItem(&App(), ActiveProfile().Get(), String("carbine"));
    // Stored before the weapon is made, because the weapon takes its starting value from the
    // profile during Setup.
    Profile::SetUpgradeLevel(ActiveProfile().Get(), String("carbine"), c.stored);
    TSmartPtr<CGameWeapon> weapon = Weapon("carbine");
    ASSERT_TRUE(weapon);
    EXPECT_EQ(weapon->GetUpgradeValue(), c.value) << c.stored;
  }
}

TEST_F(WeaponUpgradeTest, TheWeaponClassComesFromTheApplicationsTable) {
  const struct {
    const char* type;
    u32 weaponClass;
  } kCases[] = {{"shotgun", 3}, {"grenade", 5}, {"flamethrower", 0}};
  for (const auto& c : kCases) {
    const std::string name = std::string("w_") + c.type;
    TSmartPtr<CGameWeapon> weapon = Weapon(name.c_str());
    // The first weapon serves only to reach its definition, as its class was settled before the
    // type was written. The second, built from the same definition, is the one that shows the
    // class. Each type uses its own name, so the rows share no definition.
    weapon->GetWeaponDef()->SetString("m_type", c.type);
    EXPECT_EQ(Weapon(name.c_str())->m_uWeaponClass, c.weaponClass) << c.type;
  }
  EXPECT_EQ(App().GetModifierTable().GetWeaponClass(String("assault")), 4u);
}

}  // namespace
}  // namespace vost::test
