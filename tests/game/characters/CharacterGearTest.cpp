// The gear as a part of its character: indices a caller gets wrong stop a
// debug build and change nothing in a release one, while the slots the HUD
// and the console ask for stay plain answers; the held gear's tick tells
// the current weapon from the holstered ones under its character.

#include "../gameworld/LevelTestSupport.h"
#include "characters/CharacterGear.h"
#include "characters/GameCharacter.h"
#include "items/DBGameWeaponDef.h"
#include "scenegraph/SGNode.h"

#include <gtest/gtest.h>
#include <functional>

namespace vost::test {
namespace {

class CGearOwner : public CGameCharacter {
 public:
  explicit CGearOwner(CWorld* world) { m_pWorld = world; }
};

/// A weapon that records how its character's tick reached it.
class CTickedWeapon : public CGameWeapon {
 public:
  CTickedWeapon(CWorld* world, const CDBNodePtr& def) {
    m_pWorld = world;
    SetDef(def);
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  }
  void TickHeld(float dt) override {
    ++m_iHeld;
    m_pWalkOwner = SHeldGearWalk::GetOwner();
    CGameWeapon::TickHeld(dt);
  }
  void TickHolstered(float dt) override {
    ++m_iHolstered;
    m_pWalkOwner = SHeldGearWalk::GetOwner();
    CGameWeapon::TickHolstered(dt);
  }
  i32 m_iHeld = 0;
  i32 m_iHolstered = 0;
  CWorldObject* m_pWalkOwner = nullptr;
};

class CLooseItem : public CGameItem {
 public:
  CLooseItem(CWorld* world, const CDBNodePtr& def) {
    m_pWorld = world;
    SetDef(def);
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  }
};

class CharacterGearTest : public ::testing::Test {
 protected:
  CharacterGearTest() {
    CDBNodePtr node = m_App.Path("game.weapon2h").FindOrCreateChild("game_weapon_def", "rifle");
    for (TSmartPtr<CTickedWeapon>& weapon : m_aWeapons) {
      weapon = new CTickedWeapon(m_World.Get(), node);
      m_World->AttachObject(weapon.Get());
      m_Owner->GetGear().AddWeapon(weapon.Get());
    }
    TSmartPtr<CGameItem> item(new CLooseItem(m_World.Get(), m_App.Path("game.item.key")));
    m_World->AttachObject(item.Get());
    m_Owner->GetGear().PickUp(item.Get());
  }
  ~CharacterGearTest() override {
    m_Owner.Reset();
    m_World.Reset();
  }

  CLevelTestPlatform m_Platform;
  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_World{new CLevelTestWorld(*m_App.GetDBManager())};
  TSmartPtr<CGearOwner> m_Owner{new CGearOwner(m_World.Get())};
  TSmartPtr<CTickedWeapon> m_aWeapons[3];
};

TEST_F(CharacterGearTest, AnIndexOutOfItsListIsTheCallersFault) {
  // The world's threads run: the dying child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CCharacterGear& gear = m_Owner->GetGear();
  ASSERT_EQ(gear.GetWeapons().GetCount(), 3u);
  ASSERT_EQ(gear.GetItems().GetCount(), 1u);
  ASSERT_TRUE(gear.SelectWeapon(1));
  struct SCase {
    const char* name;
    std::function<void(CCharacterGear&)> call;
  };
  const SCase cases[] = {
      {"remove weapon -1", [](CCharacterGear& g) { g.RemoveWeaponAt(-1); }},
      {"remove weapon 3", [](CCharacterGear& g) { g.RemoveWeaponAt(3); }},
      {"remove equipment 0", [](CCharacterGear& g) { g.RemoveEquipmentAt(0); }},
      {"remove item 1", [](CCharacterGear& g) { g.RemoveItemAt(1); }},
      {"drop item -1", [](CCharacterGear& g) { g.DropItemAt(-1); }},
      {"drop weapon 3", [](CCharacterGear& g) { g.DropWeaponAt(3, Vec3{}); }},
      {"select 3", [](CCharacterGear& g) { EXPECT_FALSE(g.SelectWeapon(3)); }},
      {"select -2", [](CCharacterGear& g) { EXPECT_FALSE(g.SelectWeapon(-2)); }},
      {"pick up nothing", [](CCharacterGear& g) { g.PickUp(nullptr); }},
      {"add no weapon", [](CCharacterGear& g) { g.AddWeapon(nullptr); }},
  };
  for (const SCase& c : cases) {
    EXPECT_DEBUG_DEATH(c.call(gear), "assertion failed") << c.name;
    // Without the check (a release build) the safe return holds.
    EXPECT_EQ(gear.GetWeapons().GetCount(), 3u) << c.name;
    EXPECT_EQ(gear.GetItems().GetCount(), 1u) << c.name;
    EXPECT_EQ(gear.m_iCurrentWeapon, 1) << c.name;
  }
}

TEST_F(CharacterGearTest, SlotsTheHudAndConsoleAskForAreAnswered) {
  CCharacterGear& gear = m_Owner->GetGear();
  for (i32 index : {-1, 3, 40}) EXPECT_FALSE(gear.CanSelectWeapon(index)) << index;
  EXPECT_EQ(gear.GetCurrentWeapon(), nullptr);
  EXPECT_TRUE(gear.CanSelectWeapon(2));
  EXPECT_EQ(gear.GetCurrentWeapon(), m_aWeapons[2].Get());
  gear.SwapWeapon();  // (2 + 1) mod 2
  EXPECT_EQ(gear.m_iCurrentWeapon, 1);
}

TEST_F(CharacterGearTest, TheHeldTickHoldsTheCurrentWeaponUnderItsCharacter) {
  CCharacterGear& gear = m_Owner->GetGear();
  ASSERT_TRUE(gear.SelectWeapon(1));
  gear.UpdateHeldGear(0.1f);
  for (u32 i = 0; i < 3; ++i) {
    const CTickedWeapon& weapon = *m_aWeapons[i];
    EXPECT_EQ(weapon.m_iHeld, i == 1 ? 1 : 0) << i;
    EXPECT_EQ(weapon.m_iHolstered, i == 1 ? 0 : 1) << i;
    EXPECT_EQ(weapon.m_pWalkOwner, m_Owner.Get()) << i;
    EXPECT_EQ(weapon.GetOwner(), m_Owner.Get()) << i;
  }
  EXPECT_EQ(SHeldGearWalk::GetOwner(), nullptr);

  // With no current weapon every weapon is holstered.
  gear.m_iCurrentWeapon = -1;
  gear.UpdateHeldGear(0.1f);
  EXPECT_EQ(m_aWeapons[1]->m_iHeld, 1);
  EXPECT_EQ(m_aWeapons[1]->m_iHolstered, 1);
}

}  // namespace
}  // namespace vost::test
