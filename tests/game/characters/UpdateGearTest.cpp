// The character's tick with its gear and body: the stance a move asks
// for, the automatic reload, which carried gear gets the held update, the
// puppet under freezing and slowdown, a sleeping character, the magnet and
// the loot of fully upgraded weapons, and the launch of dropped loot.

#include <string>
#include <vector>

#include "UpdateFixtures.h"
#include "characters/GamePuppet.h"
#include "items/GameEquipment.h"
#include "items/GameWeapon.h"

namespace vost::test {
namespace {

/// Counts the held and holstered updates the owner gives it.
class CRecordingWeapon : public CGameWeapon {
 public:
  // Neither override calls the base class, so the weapon's own held and holstered work does not
  // run and only the calls are counted.
  void TickHeld(float) override { ++m_uHeld; }
  void TickHolstered(float) override { ++m_uHolstered; }
  u32 m_uHeld = 0;
  u32 m_uHolstered = 0;
};

// Keeps a count of held updates alone, as carried equipment is expected to be held whichever
// weapon is current.
class CRecordingEquipment : public CGameEquipment {
 public:
  void TickHeld(float) override { ++m_uHeld; }
  u32 m_uHeld = 0;
};

class UpdateGearTest : public UpdateFixture {
 protected:
  /// A character carrying the test pistol and rifle (the local player when
  /// `player`), each at upgrade level `level`.
  CSetupCharacter& Armed(const char* name, bool player, float level) {
    // The weapon names go into the copied def before the character is made from it, because making
    // it is what fills the gear. The count of 2 below confirms that both were picked up.
    const CDBNodePtr def = Copy(name);
    def->SetString("weapon", "pistol");
    def->SetString("weapon2", "rifle");
    CSetupCharacter& c = MakeAt(def, {0.5f, 0, 0.5f}, player);
    EXPECT_EQ(c.GetGear().GetWeapons().GetCount(), 2u);
    // Level 1.0 stores 10 and level 0.9 stores 9. The loot test relies on the first counting as
    // fully upgraded and the second not.
    for (const TSmartPtr<CGameWeapon>& weapon : c.GetGear().GetWeapons()) weapon->m_fUpgradeValue = 10.0f * level;
    return c;
  }
  /// An item of "/game.item.<name>" lying at `position`, flying up.
  CGameItem* Item(const char* name, const Vec3& position) {
    CWorldLocator at = Locator("", position, CDBNodePtr());
    CDBNodePtr def = m_App.Node((std::string("/game.item.") + name).c_str());
    CGameItem* item = KindCast<CGameItem>(m_World->CreateObject(def, &at, CWorld::kNewId, 0));
    EXPECT_NE(item, nullptr) << name;
    // The upward vector is a marker: an item the magnet leaves alone still has exactly (0, 1, 0)
    // as its velocity, while a pulled one has it replaced.
    if (item) item->SetLaunchVector(Vec3{0, 1, 0});
    return item;
  }
};

TEST_F(UpdateGearTest, AMoveStandsACrouchedCreatureButNotThePlayer) {
  struct SCase {
    bool player, crouchRequest;
    float amount;
    bool crouched;
  } cases[] = {
      {false, false, 0.0f, true},   // stays down in its cover
      {false, false, 1.0f, false},  // stands to move
      {true, true, 1.0f, true},     // the player crouches as asked
      {true, false, 0.0f, false},
  };
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, t.player);
    // Every case starts with the puppet down, whatever the request says, so the final stance shows
    // what the locomotion step decided.
    c.GetPuppet()->Crouch();
    c.GetMotion().m_bCrouched = t.crouchRequest;
    c.GetMotion().m_vMoveDir = Vec3{1, 0, 0};
    c.GetMotion().m_fMoveAmount = t.amount;
    SCharacterTick tick;
    c.GetMotion().UpdateLocomotion(1.0f / 60.0f, tick);
    EXPECT_EQ(c.GetPuppet()->IsCrouched(true), t.crouched) << t.player << " " << t.amount;
  }
}

TEST_F(UpdateGearTest, AnEmptyMagazineReloadsEvenWhileAiming) {
  // The baton has no magazine: its aim is never dropped for a reload.
  struct SCase {
    const char* weapon;
    i32 magazine, ammo;
    bool reloads;
  } cases[] = {{"pistol", 0, 12, true}, {"pistol", 0, 0, false}, {"pistol", 5, 12, false}, {"baton", 0, 120, false}};
  u32 n = 0;
  for (const SCase& t : cases) {
    // Each case writes its weapon into a def of its own, reloader0 to reloader3, so no case sees
    // the weapon of the one before.
    const CDBNodePtr def = Copy(("reloader" + std::to_string(n++)).c_str());
    def->SetString("weapon", t.weapon);
    CSetupCharacter& c = MakeAt(def, {}, true);
    CGameWeapon* weapon = c.GetGear().GetCurrentWeapon();
    ASSERT_NE(weapon, nullptr);
    weapon->m_iMagazine = t.magazine;
    weapon->m_iAmmo = t.ammo;
    // The aim must be up before the tick, or there would be nothing for the reload to drop. The
    // checks below work both ways: a reload ends the aim, and a case without one must keep it.
    c.GetMotion().AimAt(Vec3{0, 0, 1});
    SCharacterTick tick;
    c.GetMotion().UpdateLocomotion(1.0f / 60.0f, tick);
    EXPECT_EQ(c.GetGear().IsReloading(), t.reloads) << t.weapon << " " << t.magazine << " " << t.ammo;
    EXPECT_EQ(c.GetMotion().m_bAiming == 0, t.reloads) << t.weapon << " " << t.magazine << " " << t.ammo;
    EXPECT_EQ(c.GetPuppet()->m_fAimingTarget <= 0.0f, t.reloads) << t.weapon;
  }
}

TEST_F(UpdateGearTest, TheCurrentWeaponAndTheEquipmentAreHeldTheRestHolstered) {
  for (const i32 current : {1, -1}) {
    CSetupCharacter& c = MakeAt({}, true);
    // Keeps typed references to the weapons, since the gear stores them as plain CGameWeapon
    // pointers and the counters are read after the tick.
    std::vector<TSmartPtr<CRecordingWeapon>> weapons;
    for (u32 i = 0; i < 3; ++i) {
      weapons.emplace_back(new CRecordingWeapon());
      c.GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>(weapons.back().Get()));
    }
    // An empty slot among the weapons: the tick has to pass over a null entry.
    c.GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>());
    // The index counts within the whole array, so the checks rely on the gear starting empty: 1 is
    // then the second recording weapon. With -1 nothing is in hand and all three must be
    // holstered.
    c.GetGear().m_iCurrentWeapon = current;
    TSmartPtr<CRecordingEquipment> equipment(new CRecordingEquipment());
    c.GetGear().m_aEquipment.Append(TSmartPtr<CGameEquipment>(equipment.Get()));
    c.Update(0.25f);
    for (u32 i = 0; i < 3; ++i) {
      const bool held = static_cast<i32>(i) == current;
      EXPECT_EQ(weapons[i]->m_uHeld, held ? 1u : 0u) << current << " " << i;
      EXPECT_EQ(weapons[i]->m_uHolstered, held ? 0u : 1u) << current << " " << i;
    }
    EXPECT_EQ(equipment->m_uHeld, 1u);
    c.GetGear().m_aWeapons.Clear();
    c.GetGear().m_aEquipment.Clear();
  }
}

TEST_F(UpdateGearTest, FreezingStopsThePuppetSlowdownSlowsPuppetAndBody) {
  struct SCase {
    u32 affliction;
    float slowdown, puppetTime, moved;
  } cases[] = {
      {0, 0.0f, 0.1f, 0.1f},  // nothing: both at full pace
      {4, 0.0f, 0.0f, 0.1f},  // frozen: the body still moves
      {11, 0.0f, 0.0f, 0.1f},
      {12, 0.6f, 0.04f, 0.04f},
  };
  for (const SCase& t : cases) {
    // Five units up, the body is in free fall, so no ground contact takes away the fall speed
    // checked below.
    CSetupCharacter& c = MakeAt({0.5f, 5.0f, 0.5f}, true);
    if (t.affliction) c.GetVitals().SetAfflictionTimer(t.affliction, 1.0f);
    c.GetVitals().m_fSlowdown = t.slowdown;
    c.GetMotion().m_vVelocity = Vec3{1, 0, 0};
    // The reload time serves as the puppet's clock: it runs down by the time the puppet is given.
    // A slowdown of 0.6 leaves 0.4 of the 0.1 s step, so 1.0 becomes 0.96.
    c.GetPuppet()->m_fReloadTime = 1.0f;
    c.GetMotion().UpdateBody(0.1f);
    EXPECT_NEAR(c.GetPuppet()->m_fReloadTime, 1.0f - t.puppetTime, 1e-6f) << t.affliction;
    EXPECT_NEAR(c.GetPosition().x, 0.5f + t.moved, 1e-6f) << t.affliction;
    // The full step counts here even when slowed: the fall speed is -0.982 in all four cases,
    // although the slowed body moves only 0.04.
    EXPECT_NEAR(c.GetMotion().m_vVelocity.y, -9.82f * 0.1f, 1e-6f) << "gravity acts: " << t.affliction;
  }
}

TEST_F(UpdateGearTest, ASleepingCharacterKeepsItsTimersAndScriptsButDoesNotMove) {
  m_World->SetWorldNode(m_App.Node("/level_tests"));
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"));
  const CWorldLocator locator = Locator("walker", {}, m_App.GetDBManager()->GetRoot().GetOrAddChild("walker"));
  c.ApplyInstance(&locator);
  Place(c, {25, 0, 0});
  c.m_Scripts.RunByName("OnEnter_must_sneak");
  ASSERT_EQ(c.m_Scripts.GetRunning().GetCount(), 1u);
  c.GetVitals().m_fMaxHealth = 100.0f;
  c.GetVitals().m_fHealth = 50.0f;
  // With regeneration off, the heal alone changes the health: 0.1 of the maximum 100 over one
  // second is 10 a second, so a tick of 0.25 s adds 2.5 to the 50.
  c.GetVitals().m_fHealthRegen = 0.0f;
  c.GetVitals().Heal(true, 0.1f, 1.0f);
  // The velocity and the running reload give the tick something to advance. Both are compared
  // exactly afterwards, so even a small body or puppet step would show.
  c.GetMotion().m_vVelocity = Vec3{1, 0, 0};
  c.GetPuppet()->m_fReloadTime = 1.0f;
  c.Update(0.25f);
  EXPECT_EQ(c.m_bDormant, 1);
  EXPECT_EQ(c.GetPosition(), (Vec3{25, 0, 0}));
  EXPECT_EQ(c.GetPuppet()->m_fReloadTime, 1.0f);
  EXPECT_NEAR(c.GetVitals().m_fHealth, 52.5f, 1e-5f);
  EXPECT_EQ(c.m_Scripts.GetRunning().GetCount(), 0u) << "the script ran to its end";
}

TEST_F(UpdateGearTest, FullyUpgradedWeaponsLeaveAnUpgradeLyingAndTurnItsLootIntoCredits) {
  struct SCase {
    float level;
    bool pulled;
    const char* loot;
  } cases[] = {{1.0f, false, "PU_CREDITS"}, {0.9f, true, "PU_WEAPON_UPGRADE"}};
  u32 n = 0;
  for (const SCase& t : cases) {
    CSetupCharacter& player = Armed(("armed" + std::to_string(n)).c_str(), true, t.level);
    player.m_fPlayerFactor = 1.0f;
    // The two items lie 1.5 to either side of the player at x = 0.5, so a pull towards the player
    // has opposite signs: -7.5 for the upgrade and 7.5 for the credits.
    CGameItem* upgrade = Item("PU_WEAPON_UPGRADE", {2.0f, 0, 0.5f});
    CGameItem* credits = Item("PU_CREDITS", {-1.0f, 0, 0.5f});
    ASSERT_TRUE(upgrade && credits);
    player.GetGear().AttractItems();
    EXPECT_EQ(upgrade->GetVelocity(), (t.pulled ? Vec3{-7.5f, 0, 0} : Vec3{0, 1, 0})) << t.level;
    EXPECT_EQ(credits->GetVelocity(), (Vec3{7.5f, 0, 0})) << t.level;
    // The magnet's items must go before the loot drops, because ItemsIn lists every item in the
    // world and the check expects a single name.
    m_World->RemoveAllOfType(&CGameItem::ms_RTTI, 0);

    CSetupCharacter& looter = MakeAt({5, 0, 5});
    looter.SetDef(Looter(("upgrade_looter" + std::to_string(n++)).c_str(), "upgrade"));
    looter.GetGear().m_iLootDropCount = 1;
    looter.GetGear().DropLoot();
    EXPECT_EQ(ItemsIn(*m_World), t.loot) << t.level;
    m_World->RemoveAllOfType(&CGameItem::ms_RTTI, 0);
  }
  // Without a local player the name stands.
  m_World->m_LocalPlayer.Reset();
  CSetupCharacter& looter = MakeAt({5, 0, 5});
  looter.SetDef(Looter("lone_looter", "upgrade"));
  looter.GetGear().m_iLootDropCount = 1;
  looter.GetGear().DropLoot();
  EXPECT_EQ(ItemsIn(*m_World), "PU_WEAPON_UPGRADE");
}

TEST_F(UpdateGearTest, DroppedLootIsLaunchedWithinItsRanges) {
  // The draw, then the three of the launch.
  const float nearOne = 0.9999998f;
  // Sideways a draw u gives -3 + 6u, upwards 2.5 + 2.5u; a draw of 0.5 therefore gives (0, 3.75,
  // 0). The near-one draw stays about 0.000001 below the top, enough not to round up to it.
  struct SCase {
    std::vector<float> draws;
    Vec3 low, high;
  } cases[] = {
      {{0.1f, 0.0f, 0.0f, 0.0f}, {-3.0f, 2.5f, -3.0f}, {-3.0f, 2.5f, -3.0f}},
      {{0.1f, nearOne, nearOne, nearOne}, {2.9999f, 4.9999f, 2.9999f}, {3.0f, 5.0f, 3.0f}},
      {{0.1f, 0.5f, 0.5f, 0.5f}, {0, 3.75f, 0}, {0, 3.75f, 0}},
  };
  u32 n = 0;
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({5, 0, 5});
    c.SetDef(Looter(("launcher" + std::to_string(n++)).c_str(), "plain"));
    c.GetGear().m_iLootDropCount = 1;
    // Queued only now, after the character is made and its def set, so that the drop takes the
    // first value and the launch the next three.
    m_Platform.m_Random.m_Floats.assign(t.draws.begin(), t.draws.end());
    c.GetGear().DropLoot();
    CGameItem* item = nullptr;
    for (CWorldObject* object = m_World->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      if (CGameItem* found = KindCast<CGameItem>(object)) item = found;
    }
    // n was already raised above, so a failure in the first case prints 1.
    ASSERT_NE(item, nullptr) << n;
    const Vec3& v = item->GetVelocity();
    const float low[3] = {t.low.x, t.low.y, t.low.z};
    const float top[3] = {t.high.x, t.high.y, t.high.z};
    const float got[3] = {v.x, v.y, v.z};
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_GE(got[i], low[i]) << n << " " << i;
      EXPECT_LE(got[i], top[i]) << n << " " << i;
      // Where low and top are equal, the two checks above already pin the exact value, and a
      // strict comparison could not hold.
      if (top[i] != low[i]) {
        EXPECT_LT(got[i], top[i]) << "the top stays out: " << n << " " << i;
      }
    }
    // Leaves the world without items, so the search in the next case can find only its own drop.
    m_World->RemoveAllOfType(&CGameItem::ms_RTTI, 0);
  }
}

}  // namespace
}  // namespace vost::test
