// The carried weapons, equipment and items, pickups, health and status
// effects of a character without puppet in a bare game world; weapons and
// items made by hand from definitions of the database.

#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "items/DBGameWeaponDef.h"
#include "objects/GameObject.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Checks carried weapons, equipment, items, health and status effects without a puppet, so the
// results come from the gear and vitals alone. The fixture makes one character the local player,
// and its helpers build weapons and items by hand, attach them to the world and leave it to the
// tests to hand them over. Picking up takes an object off the world's active list and gives it an
// owner; dropping reverses both. Pickups and heals also report through the character's floating
// messages, which the tests read back as texts and popup requests.
class CTestCharacter : public CGameCharacter {
 public:
  explicit CTestCharacter(CWorld* world) { m_pWorld = world; }
};

/// An item of kind T in `world` with a bare scene node, on the active list.
template <typename T>
TSmartPtr<T> MakeCarriable(CWorld* world, const CDBNodePtr& def) {
  // The local subclass can set members that are out of reach from outside. The base depends on T,
  // so inherited names need this-> to be found.
  struct CMade : public T {
    CMade(CWorld* world, const CDBNodePtr& def) {
      this->m_pWorld = world;
      this->SetDef(def);
      // The temporary pointer lasts until the end of the statement, so the node cannot be freed
      // while SetSceneNode runs.
      this->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    }
  };
  TSmartPtr<T> made(new CMade(world, def));
  world->AttachObject(made.Get());
  return made;
}

class GearTest : public ::testing::Test {
 protected:
  GearTest() {
    m_World->m_LocalPlayer = m_Player.Get();
    // With a maximum of 100 a heal fraction reads directly as points: 0.25 is 25.
    m_Player->GetVitals().m_fMaxHealth = 100.0f;
    m_Player->m_pFloatingMessages = new UIFloatingMessages(m_Player.Get());
  }
  ~GearTest() override {
    // The player is released before its world, and both before the application, which is a member
    // and goes after this body.
    m_Player.Reset();
    m_World.Reset();
  }
  // The same name gives the same node again, so weapons made from it share one definition.
  CDBGameWeaponDef* WeaponDef(const char* name) {
    CDBNodePtr node = m_App.Path("game.weapon2h").FindOrCreateChild("game_weapon_def", name);
    return KindCast<CDBGameWeaponDef>(node.Get());
  }
  // Ammunition starts at the definition's maximum; a test that wants to add some must lower it
  // first.
  TSmartPtr<CGameWeapon> Weapon(CDBGameWeaponDef* def, i32 magazine = 12) {
    TSmartPtr<CGameWeapon> weapon = MakeCarriable<CGameWeapon>(m_World.Get(), CDBNodePtr(def));
    weapon->m_pWeaponDef = def;
    weapon->m_iMagazine = magazine;
    weapon->m_iAmmo = def->m_iAmmoMax;
    return weapon;
  }
  TSmartPtr<CGameItem> Item(const char* name) {
    return MakeCarriable<CGameItem>(m_World.Get(), m_App.Path((std::string("game.item.") + name).c_str()));
  }
  // Looks the list up on each call, so it follows a test that replaces the list.
  const TArray<UIFloatingMessages::SMessage>& Messages() { return m_Player->m_pFloatingMessages->GetMessages(); }
  static std::u16string Text(const UIFloatingMessages::SMessage& message) {
    return std::u16string(message.m_sText.GetCStr(), message.m_sText.GetLength());
  }

  // The order of these members matters: each initialiser uses the one before it, and they are
  // destroyed the other way round.
  CLevelTestPlatform m_Platform;
  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_World{new CLevelTestWorld(*m_App.GetDBManager())};
  TSmartPtr<CTestCharacter> m_Player{new CTestCharacter(m_World.Get())};
};

TEST_F(GearTest, SelectionSwapsTheFirstTwoAndRemovalKeepsTheIndex) {
  CDBGameWeaponDef* def = WeaponDef("rifle");
  TSmartPtr<CGameWeapon> a = Weapon(def), b = Weapon(def), c = Weapon(def);
  for (CGameWeapon* weapon : {a.Get(), b.Get(), c.Get(), a.Get()}) m_Player->GetGear().AddWeapon(weapon);
  ASSERT_EQ(m_Player->GetGear().GetWeapons().GetCount(), 3u);  // the second AddWeapon of a adds nothing
  // A carried weapon is hidden and off the active list until it is dropped again.
  EXPECT_TRUE(a->IsHidden());
  EXPECT_FALSE(m_World->IsActiveObject(a.Get()));
  EXPECT_EQ(a->GetOwner(), m_Player.Get());

  m_Player->GetGear().SwapWeapon();  // from -1: the first
  EXPECT_EQ(m_Player->GetGear().GetCurrentWeapon(), a.Get());
  EXPECT_TRUE(a->IsHeld());
  // The question also makes the selection: the weapon held before is put away and the index
  // becomes 2, where the next swap starts.
  EXPECT_TRUE(m_Player->GetGear().CanSelectWeapon(2));
  EXPECT_FALSE(a->IsHeld());
  m_Player->GetGear().SwapWeapon();  // (2 + 1) mod 2
  EXPECT_EQ(m_Player->GetGear().m_iCurrentWeapon, 1);
  EXPECT_TRUE(m_Player->GetGear().CanSelectWeapon(1));
  // Valid indices run from 0 to the count minus one; both neighbours of that range are refused.
  EXPECT_FALSE(m_Player->GetGear().CanSelectWeapon(-1));
  EXPECT_FALSE(m_Player->GetGear().CanSelectWeapon(3));

  // A weapon put away while reloading goes on reloading: nothing is lost.
  b->m_fReloadTime = 1.5f;
  m_Player->GetGear().SelectWeapon(0);
  m_Player->GetGear().SelectWeapon(1);
  EXPECT_EQ(b->GetReloadTime(), 1.5f);

  m_Player->GetGear().SelectWeapon(0);
  m_Player->GetGear().RemoveWeaponAt(0);
  // The index stays 0 while the list closes up from a, b, c to b, c, so b becomes current without
  // being selected.
  EXPECT_EQ(m_Player->GetGear().m_iCurrentWeapon, 0);
  EXPECT_EQ(m_Player->GetGear().GetCurrentWeapon(), b.Get());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In a debug build the call dies in a child process. In a release build it runs right here and
  // must leave the list alone, so the count of 2 below holds in both.
  EXPECT_DEBUG_DEATH(m_Player->GetGear().RemoveWeaponAt(5), "assertion failed");
  EXPECT_EQ(m_Player->GetGear().GetWeapons().GetCount(), 2u);
  // One past the last weapon, an index written past the checks, must read as no weapon at all.
  m_Player->GetGear().m_iCurrentWeapon = 2;
  EXPECT_EQ(m_Player->GetGear().GetCurrentWeapon(), nullptr);
  EXPECT_EQ(m_Player->GetGear().GetCurrentWeaponDef(), nullptr);
}

TEST_F(GearTest, OnlyThePlayersWeaponsTakeAmmunition) {
  CDBGameWeaponDef* def = WeaponDef("rifle");
  TSmartPtr<CGameWeapon> mine = Weapon(def);
  mine->m_iAmmo = 50;
  m_Player->GetGear().AddWeapon(mine.Get());
  TSmartPtr<CTestCharacter> other(new CTestCharacter(m_World.Get()));
  TSmartPtr<CGameWeapon> theirs = Weapon(def);
  other->GetGear().AddWeapon(theirs.Get());
  // Weapon() filled in the definition's maximum, yet in the hands of anyone but the local player
  // the weapon reads as endless.
  EXPECT_EQ(theirs->GetAmmo(), CGameWeapon::kEndlessAmmo);

  EXPECT_TRUE(m_Player->GetGear().AddAmmo(0.0f));
  // A fraction of zero still adds one round, while a full weapon takes none even for a fraction of
  // 1.
  EXPECT_EQ(mine->GetAmmo(), 51);
  EXPECT_FALSE(other->GetGear().AddAmmo(0.0f));
  mine->m_iAmmo = def->m_iAmmoMax;
  EXPECT_FALSE(m_Player->GetGear().AddAmmo(1.0f));
}

TEST_F(GearTest, ListsByDefinitionDropAndDiscard) {
  const CDBNodePtr key = m_App.Path("game.item.key");
  TSmartPtr<CGameItem> keys[3] = {Item("key"), Item("key"), Item("key")};
  TSmartPtr<CGameItem> other = Item("coin");
  // Picked up first, the coin sits at index 0 and is all that is left once the keys are gone.
  m_Player->GetGear().PickUp(other.Get());
  for (auto& item : keys) m_Player->GetGear().PickUp(item.Get());
  EXPECT_EQ(m_Player->GetGear().CountItemsWithDef(key), 3u);
  EXPECT_TRUE(m_Player->GetGear().HasAnyWithDef(key));

  TSmartPtr<CGameEquipment> hat = MakeCarriable<CGameEquipment>(m_World.Get(), m_App.Path("game.gear.hat"));
  EXPECT_TRUE(m_Player->GetGear().AddEquipment(hat.Get()));
  // Equipment is not checked for duplicates as weapons are: the same hat is listed twice. An item
  // is refused, being no equipment.
  EXPECT_TRUE(m_Player->GetGear().AddEquipment(hat.Get()));
  EXPECT_EQ(m_Player->GetGear().GetEquipment().GetCount(), 2u);
  EXPECT_FALSE(m_Player->GetGear().AddEquipment(other.Get()));
  m_Player->GetGear().RemoveEquipmentOfGroup(m_App.Path("game.gear"), 1);
  EXPECT_EQ(m_Player->GetGear().GetEquipment().GetCount(), 1u);

  // With true a single match goes, 3 keys becoming 2; with false all the remaining ones do.
  m_Player->GetGear().DiscardGear(key, true);
  EXPECT_EQ(m_Player->GetGear().CountItemsWithDef(key), 2u);
  m_Player->GetGear().DiscardGear(key, false);
  EXPECT_EQ(m_Player->GetGear().CountItemsWithDef(key), 0u);
  EXPECT_EQ(m_Player->GetGear().GetItems().GetCount(), 1u);

  // Dropping undoes the pickup: the coin is visible, without owner and active again, at the
  // player's position.
  m_Player->GetGear().DropItemAt(0);
  EXPECT_TRUE(m_Player->GetGear().GetItems().IsEmpty());
  EXPECT_FALSE(other->IsHidden());
  EXPECT_EQ(other->GetOwner(), nullptr);
  EXPECT_TRUE(m_World->IsActiveObject(other.Get()));
  EXPECT_EQ(other->GetPosition(), m_Player->GetPosition());
}

TEST_F(GearTest, DroppingTheCurrentWeaponLeavesTheNextUnheld) {
  CDBGameWeaponDef* def = WeaponDef("rifle");
  TSmartPtr<CGameWeapon> a = Weapon(def), b = Weapon(def);
  m_Player->GetGear().AddWeapon(a.Get());
  m_Player->GetGear().AddWeapon(b.Get());
  m_Player->GetGear().SelectWeapon(0);
  m_Player->GetGear().DropWeaponAt(0, Vec3{3, 0, 4});
  EXPECT_EQ(m_Player->GetGear().GetCurrentWeapon(), b.Get());
  // The index still names slot 0, so b is current, but no selection has run to put it in the hand.
  EXPECT_FALSE(b->IsHeld());
  EXPECT_EQ(a->GetPosition(), (Vec3{3, 0, 4}));
  EXPECT_EQ(a->GetOwner(), nullptr);

  // A definition that makes nothing (this world makes no objects without
  // the definition's kind) takes the slot away.
  TSmartPtr<CGameWeapon> c = Weapon(def);
  m_Player->GetGear().AddWeapon(c.Get());
  // Slot 0 now belongs to b, as a was dropped; b goes and c moves down into its place.
  m_Player->GetGear().ReplaceWeapon(m_App.Path("game.nothing"), m_App.Path("game.weapon2h"), 0, false);
  ASSERT_EQ(m_Player->GetGear().GetWeapons().GetCount(), 1u);
  EXPECT_EQ(m_Player->GetGear().GetWeapons()[0].Get(), c.Get());
}

TEST_F(GearTest, ConsumablesActOnceTheyApply) {
  CDBNodePtr heal = m_App.Path("game.item.heal");
  heal->SetString("pickup_effect", "heal");
  heal->SetReal("pickup_value", 0.25f);
  m_Player->GetVitals().m_fHealth = 10.0f;
  TSmartPtr<CGameItem> item = Item("heal");
  item->m_bConsumable = true;
  m_Player->GetGear().PickUp(item.Get());
  // A quarter of 100 on top of 10 gives 35. The same 25 points show as the text and as one popup
  // request each.
  EXPECT_EQ(m_Player->GetHealth(), 35.0f);
  EXPECT_EQ(item->GetList(), nullptr);  // used up
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"+25");
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests().GetCount(), 25u);

  m_Player->GetVitals().m_fHealth = 100.0f;
  TSmartPtr<CGameItem> stays = Item("heal");
  stays->m_bConsumable = true;
  // At full health the heal does not apply, so the item is not used up and stays active in the
  // world.
  m_Player->GetGear().PickUp(stays.Get());
  EXPECT_TRUE(m_World->IsActiveObject(stays.Get()));

  CDBNodePtr wrong = m_App.Path("game.item.wrong");
  // Effect names match by exact case. An unknown effect still uses the item up, but heals nothing.
  wrong->SetString("pickup_effect", "Heal");
  m_Player->GetVitals().m_fHealth = 10.0f;
  TSmartPtr<CGameItem> capital = Item("wrong");
  capital->m_bConsumable = true;
  m_Player->GetGear().PickUp(capital.Get());
  EXPECT_EQ(capital->GetList(), nullptr);
  EXPECT_EQ(m_Player->GetHealth(), 10.0f);

  // Kept for a drop on death, even a consumable; the player clears it.
  TSmartPtr<CGameItem> kept = Item("heal");
  kept->m_bConsumable = true;
  kept->SetDropOnDeath(true);
  m_Player->GetGear().PickUp(kept.Get());
  EXPECT_EQ(m_Player->GetGear().GetItems().GetCount(), 1u);
  EXPECT_FALSE(kept->IsDropOnDeath());
}

TEST_F(GearTest, AStackLimitKeepsTheSecondKeyOnTheFloor) {
  TSmartPtr<CGameItem> first = Item("key"), second = Item("key");
  for (CGameItem* item : {first.Get(), second.Get()}) {
    item->m_bStackable = true;
    // With one key carried the limit is reached, so the second pickup leaves that key without
    // owner.
    item->m_iMaxStack = 1;
    m_Player->GetGear().PickUp(item);
  }
  EXPECT_EQ(m_Player->GetGear().GetItems().GetCount(), 1u);
  EXPECT_EQ(second->GetOwner(), nullptr);
}

TEST_F(GearTest, CreditsAreWholeUnitsWithOneIconAtLeast) {
  m_Player->GetGear().AddCredits(false, 2.5f);
  ASSERT_EQ(Messages().GetCount(), 1u);
  // One unit of value is 20 credits, so 2.5 gives 50.
  EXPECT_EQ(Text(Messages()[0]), u"+50");
  EXPECT_EQ(Messages()[0].m_fScale, 1.0f);
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests().GetCount(), 50u);
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests()[0].m_iKind, 0);
  m_Player->GetGear().AddCredits(false, 0.04f);
  // 0.04 * 20 = 0.8 is cut to 0 in the text, yet one popup is still requested, making 51.
  EXPECT_EQ(Text(Messages()[1]), u"+0");
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests().GetCount(), 51u);
}

TEST_F(GearTest, UpgradesFallBackToTheOtherSlot) {
  CDBGameWeaponDef* def = WeaponDef("rifle");
  TSmartPtr<CGameWeapon> a = Weapon(def), b = Weapon(def);
  m_Player->GetGear().AddWeapon(a.Get());
  m_Player->GetGear().SelectWeapon(0);
  a->m_fUpgradeValue = 10.0f;
  EXPECT_FALSE(m_Player->GetGear().UpgradeWeapon(true));  // one weapon, maxed
  m_Player->GetGear().AddWeapon(b.Get());
  // The current weapon is at the limit of 10, so the upgrade goes to the other one, from 0 to 1.
  EXPECT_TRUE(m_Player->GetGear().UpgradeWeapon(true));
  EXPECT_EQ(b->GetUpgradeValue(), 1.0f);
  // A value above the limit counts as maxed just like 10 itself.
  b->m_fUpgradeValue = 10.5f;
  EXPECT_FALSE(m_Player->GetGear().UpgradeWeapon(true));
}

TEST_F(GearTest, HealingAtOnceAndOverTime) {
  struct SCase {
    float health, fraction, duration, healed, rate;
  };
  // The second case stops at the maximum, 80 + 50 becoming 100. In the third the 60 missing points
  // are spread over 4 s: a rate of 15, with health still at 40 when the call returns.
  for (const SCase& c : {SCase{30, 0.5f, 0, 80, 0}, SCase{80, 0.5f, 0, 100, 0}, SCase{40, 1, 4, 40, 15}}) {
    m_Player->GetVitals().m_fHealth = c.health;
    EXPECT_TRUE(m_Player->GetVitals().Heal(true, c.fraction, c.duration));
    EXPECT_EQ(m_Player->GetHealth(), c.healed);
    EXPECT_EQ(m_Player->GetVitals().m_fHealRate, c.rate);
  }
  m_Player->GetVitals().m_fHealth = 100.0f;
  EXPECT_FALSE(m_Player->GetVitals().Heal(false, 1, 0));

  // Not silent: the number and one heart for each point.
  m_Player->GetVitals().m_fHealth = 30.0f;
  EXPECT_TRUE(m_Player->GetVitals().Heal(false, 0.5f, 0));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"+50");
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests().GetCount(), 50u);
  // Over time no numbers show, and a second heal replaces the first.
  m_Player->GetVitals().m_fHealth = 40.0f;
  EXPECT_TRUE(m_Player->GetVitals().Heal(false, 1, 4));
  EXPECT_TRUE(m_Player->GetVitals().Heal(false, 0.5f, 5));
  // 50 points over 5 s give 10; adding to the running heal would have given 25.
  EXPECT_EQ(m_Player->GetVitals().m_fHealRate, 10.0f);
  EXPECT_EQ(Messages().GetCount(), 1u);
  // A fresh list drops the earlier message and its requests, so the counts below start from zero.
  m_Player->m_pFloatingMessages = new UIFloatingMessages(m_Player.Get());

  m_Player->ShowHealNumber(12.4f);
  ASSERT_EQ(Messages().GetCount(), 1u);
  // The text rounds 12.4 up to 13, while the popups count only the 12 whole points.
  EXPECT_EQ(Text(Messages()[0]), u"+13");
  EXPECT_EQ(m_Player->m_pFloatingMessages->GetPopupRequests().GetCount(), 12u);

  m_Player->GetVitals().m_fMaxShield = 20.0f;
  m_Player->GetVitals().m_fShield = 20.0f;
  EXPECT_FALSE(m_Player->GetVitals().AddShield(5.0f));
}

TEST_F(GearTest, StatusEffectsLengthenEndAndIgnoreOtherKinds) {
  EXPECT_TRUE(m_Player->GetVitals().SetStatusEffect(4, 10.0f));
  // A shorter time than the one running is refused and leaves the 10 s as they were.
  EXPECT_FALSE(m_Player->GetVitals().SetStatusEffect(4, 5.0f));
  EXPECT_EQ(m_Player->GetVitals().m_afStatusTimers[4], 10.0f);
  EXPECT_EQ(m_Player->GetVitals().GetStatusEffectFraction(4), 1.0f);
  // Changes only the time left, not the length the fraction is measured against: 5 of 10 s is 0.5.
  m_Player->GetVitals().SetStatusTimer(4, 5.0f);
  EXPECT_EQ(m_Player->GetVitals().GetStatusEffectFraction(4), 0.5f);
  // A negative time ends a running effect and reports the change; ending one that does not run, as
  // with kind 3, reports none.
  EXPECT_TRUE(m_Player->GetVitals().SetStatusEffect(4, -1.0f));
  EXPECT_FALSE(m_Player->HasStatusEffect(4));
  EXPECT_FALSE(m_Player->GetVitals().SetStatusEffect(3, 0.0f));

  // As an unsigned number -1 is the largest kind there is. Kinds outside the known ones must
  // answer false or 0.
  EXPECT_FALSE(m_Player->GetVitals().SetStatusEffect(static_cast<u32>(-1), 5.0f));
  EXPECT_FALSE(m_Player->IsAfflicted(13));
  EXPECT_FALSE(m_Player->IsAfflicted(static_cast<u32>(-1)));
  EXPECT_FALSE(m_Player->HasStatusEffect(7));
  EXPECT_EQ(m_Player->GetVitals().GetStatusEffectFraction(7), 0.0f);

  TSmartPtr<CGameWeapon> only = Weapon(WeaponDef("rifle"));
  m_Player->GetGear().AddWeapon(only.Get());
  m_Player->GetGear().SelectWeapon(0);
  only->m_fHeat = 0.7f;
  EXPECT_TRUE(m_Player->GetVitals().SetStatusEffect(5, 10.0f));
  // Starting this effect also cools the selected weapon at once.
  EXPECT_EQ(only->GetHeat(), 0.0f);
}

TEST_F(GearTest, FullRestoreRefillsAndCloaks) {
  TSmartPtr<CGameWeapon> weapon = Weapon(WeaponDef("rifle"));
  weapon->m_iAmmo = 10;
  weapon->m_fHeat = 1.0f;
  m_Player->GetGear().AddWeapon(weapon.Get());
  m_Player->GetVitals().m_fHealth = 5.0f;
  m_Player->GetVitals().m_fMaxShield = 30.0f;
  m_Player->GetVitals().SetAfflictionTimer(2, 3.0f);
  m_Player->GetVitals().SetStatusEffect(3, 4.0f);
  m_Player->GetVitals().FullRestore();
  EXPECT_EQ(m_Player->GetHealth(), 100.0f);
  EXPECT_EQ(m_Player->GetVitals().GetShield(), 30.0f);
  // Adds 12 rounds to the 10 left and does not fill the weapon up; the ammunition test above gets
  // 51 rounds into a rifle.
  EXPECT_EQ(weapon->GetAmmo(), 22);
  EXPECT_EQ(weapon->GetHeat(), 0.0f);
  EXPECT_FALSE(m_Player->IsAfflicted(2));
  EXPECT_FALSE(m_Player->HasStatusEffect(3));
  EXPECT_EQ(m_Player->GetVitals().m_afStatusTimers[6], 7.0f);
  // The rate is one over the duration, so that time left times rate gives the fraction, here 7 *
  // 1/7 = 1.
  EXPECT_FLOAT_EQ(m_Player->GetVitals().m_afStatusRates[6], 1.0f / 7.0f);
  EXPECT_EQ(m_Player->m_fCloak, 1.0f);
  EXPECT_EQ(m_Player->m_fCloakShown, 1.0f);
}

TEST_F(GearTest, FloatingMessagePopupsAndPhysicsSteps) {
  UIFloatingMessages& list = *m_Player->m_pFloatingMessages;
  list.AddPopupRequests(1, 500);
  // Zero would normally add one request, but with 200 pending there is no room for it.
  list.AddPopupRequests(1, 0);
  TArray<UIFloatingMessages::SPopupRequest> taken;
  list.TakePopupRequests(taken);
  EXPECT_EQ(taken.GetCount(), 200u) << "a list keeps no more than 200 pending";
  EXPECT_TRUE(list.GetPopupRequests().IsEmpty());

  // At 60 steps a second 0.05 s makes three steps, 0.02 s is rounded up from 1.2 to two, and 0.01
  // s is less than one step and makes none.
  const float steps[] = {0.05f, 0.02f, 0.01f};
  const float moved[] = {3, 2, 0};
  for (u32 i = 0; i < 3; ++i) {
    // Each step of 1/60 s moves the text by one unit.
    UIFloatingMessages copy(m_Player.Get());
    copy.SetMotion(true, Vec3{60, 0, 0}, Vec3{}, 1.0f);
    copy.AddAt(Vec3{}, StringW(), Color4{1, 1, 1, 1}, false, nullptr, nullptr, 1, 5, 0);
    copy.Update(steps[i]);
    EXPECT_FLOAT_EQ(copy.GetMessages()[0].m_vPosition.x, moved[i]) << steps[i];
  }
  // Without a character there is nothing to attach a list to; with one that has a list already,
  // that same list comes back.
  EXPECT_EQ(UIFloatingMessages::GetOrCreate(nullptr, nullptr), nullptr);
  EXPECT_EQ(UIFloatingMessages::GetOrCreate(m_Player.Get(), nullptr), &list);
}

/// An object that accepts or declines every use.
class CAnsweringObject : public CGameObject {
 public:
  explicit CAnsweringObject(bool answer) : m_bAnswer(answer) {}
  bool Interact(CGameCharacter*) override { return m_bAnswer; }
  bool m_bAnswer;
};

TEST_F(GearTest, PickupsAndAcceptedUsesRunTheirScripts) {
  const CDBNodePtr scripts = m_App.Path("scripts");
  // A script is found by the event and the object's name, so these nodes must exist under the
  // names given to the objects below.
  for (const char* name : {"OnPickup_gem", "OnInteract_lever", "OnInteract_door"}) scripts.GetOrAddChild(name);
  m_Player->m_Scripts.Start(m_World.Get(), scripts, m_Player.Get());
  // A reference to the live list: a newly started script appears at index `before`.
  const auto& running = m_Player->m_Scripts.GetRunning();
  const u32 before = running.GetCount();

  TSmartPtr<CGameItem> gem = Item("gem");
  gem->SetNameFromCString("gem");
  m_Player->GetGear().m_pTouchItem = gem.Get();
  m_Player->GetGear().Use();
  EXPECT_EQ(gem->GetOwner(), m_Player.Get());
  EXPECT_FALSE(m_Player->GetGear().m_pTouchItem.Get());
  ASSERT_EQ(Messages().GetCount(), 1u);
  // The pickup text starts with two line breaks and is drawn at double size.
  EXPECT_EQ(Text(Messages()[0]).substr(0, 2), u"\n\n");
  EXPECT_EQ(Messages()[0].m_fScale, 2.0f);
  EXPECT_EQ(Messages()[0].m_fLife, 2.0f);
  ASSERT_EQ(running.GetCount(), before + 1);
  EXPECT_EQ(running[before]->GetScript().Get(), scripts.ResolveChild("OnPickup_gem").Get());

  for (bool accepted : {true, false}) {
    TSmartPtr<CAnsweringObject> object(new CAnsweringObject(accepted));
    // Both names have a script, so only the declined use can explain why the door's does not run.
    object->SetNameFromCString(accepted ? "lever" : "door");
    // The touched item was cleared by the pickup above, so Use now turns to the object.
    m_Player->GetGear().m_pTouchObject = object.Get();
    m_Player->GetGear().Use();
  }
  ASSERT_EQ(running.GetCount(), before + 2);  // the declined door runs nothing
  EXPECT_EQ(running[before + 1]->GetScript().Get(), scripts.ResolveChild("OnInteract_lever").Get());
}

}  // namespace
}  // namespace vost::test
