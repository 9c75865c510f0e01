// Carried gear on a character with the boxman puppet: weapons and items
// given from the test gear's definitions (data/gear.hxx) through the
// world's object factory, how held weapons set the puppet's weapon kind
// and aim turn rate, reloads, and what a dying character still answers.

#include "../gameworld/LevelTestSupport.h"
#include "CharacterFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/UIFloatingMessages.h"
#include "database/DBResourceNode.h"
#include "draw2d/PlateTile.h"
#include "items/DBGameWeaponDef.h"

namespace vost::test {
namespace {

// Gives weapons and items to a character that has a puppet, then reads the result from the gear,
// the puppet, the world's record of made objects and the floating texts. A definition goes to
// GiveWeapon or GiveItem, the world makes the object and notes it in m_aCalls, and the gear takes
// it or lets it go. Selecting a weapon passes its kind and turn rate on to the puppet, so those
// are read only after a selection. Several tests write weapon fields directly to set up a state
// before the call they check.
constexpr Color4 kWhite{1, 1, 1, 1};

class CPuppetCharacter : public CGameCharacter {
 public:
  explicit CPuppetCharacter(CWorld* world) { m_pWorld = world; }
};

class GearPuppetTest : public PuppetFixture {
 protected:
  // The definitions must be loaded before a test resolves a path in them, and the message list is
  // set here because the tests read it straight from the character.
  GearPuppetTest() {
    m_App.Load(VOST_SOURCE_DIR "/tests/game/characters/data", "gear.hxx");
    m_Character->SetPuppet(Build("boxman"));
    m_Character->m_pFloatingMessages = new UIFloatingMessages(m_Character.Get());
  }
  ~GearPuppetTest() override {
    // The character goes before the world it was made in, and both go while the base fixture still
    // holds the application.
    m_Character.Reset();
    m_World.Reset();
  }
  CDBNodePtr Gear(const char* path) { return m_App.Root().ResolveString(String("/game.") + path); }
  // Needs at least one carried weapon, as the index is the count minus one.
  CGameWeapon* Last() {
    return m_Character->GetGear().GetWeapons()[m_Character->GetGear().GetWeapons().GetCount() - 1].Get();
  }
  CGamePuppet& Puppet() { return *m_Character->GetPuppet(); }

  // Declared before the character, whose initialiser already uses the world.
  TSmartPtr<CLevelTestWorld> m_World{new CLevelTestWorld(m_App.m_Services)};
  TSmartPtr<CPuppetCharacter> m_Character{new CPuppetCharacter(m_World.Get())};
};

TEST_F(GearPuppetTest, GivenWeaponsAreMadeByTheWorldAndAnnounced) {
  ASSERT_TRUE(m_Character->GetPuppet());
  const CDBNodePtr rifle = Gear("weapon2h.rifle");
  // With true a definition that is already carried is not given again; with false, as further
  // down, a second rifle is added.
  m_Character->GetGear().GiveWeapon(rifle, true);
  ASSERT_EQ(m_Character->GetGear().GetWeapons().GetCount(), 1u);
  EXPECT_EQ(m_World->m_aCalls.size(), 1u);
  EXPECT_EQ(Last()->GetWeaponDef(), rifle.Get());
  EXPECT_EQ(Last()->GetMagazineAmmo(), 30);
  EXPECT_EQ(Last()->GetOwner(), m_Character.Get());
  // Without an icon only the name shows: white, size 1, for 2 s.
  const auto& messages = m_Character->m_pFloatingMessages->GetMessages();
  ASSERT_EQ(messages.GetCount(), 1u);
  EXPECT_EQ(messages[0].m_sText, KindCast<CDBGameWeaponDef>(rifle.Get())->GetDisplayName());
  EXPECT_EQ(messages[0].m_Color, kWhite);
  EXPECT_EQ(messages[0].m_fScale, 1.0f);
  EXPECT_EQ(messages[0].m_fLife, 2.0f);

  m_Character->GetGear().GiveWeapon(rifle, true);  // carried: nothing at all
  EXPECT_EQ(m_World->m_aCalls.size(), 1u);
  EXPECT_EQ(messages.GetCount(), 1u);
  m_Character->GetGear().GiveWeapon(rifle, false);
  EXPECT_EQ(m_Character->GetGear().GetWeapons().GetCount(), 2u);
  EXPECT_NE(Last(), m_Character->GetGear().GetWeapons()[0].Get());

  // Equipment given as a weapon is made and taken away again.
  m_Character->GetGear().GiveWeapon(Gear("gear.cap"), false);
  // Two rifles and the cap: the refused rifle never reached the world, while the cap was made
  // before it was turned away.
  EXPECT_EQ(m_World->m_aCalls.size(), 3u);
  EXPECT_EQ(m_Character->GetGear().GetWeapons().GetCount(), 2u);
  EXPECT_EQ(m_World->m_aCalls.back().m_Def.Get(), Gear("gear.cap").Get());
}

/// A box that always holds the same tile.
class CTileBox : public CDBBoxNode {
 public:
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CTileBox()); }
  IObject* GetObject() override { return m_pTile.Get(); }
  TSmartPtr<CPlateTile> m_pTile{new CPlateTile()};
};

TEST_F(GearPuppetTest, AWeaponWithAnIconShowsTheIconFirst) {
  const CDBNodePtr pistol = Gear("weapon1h.pistol");
  TSmartPtr<CTileBox> box(new CTileBox());
  // The announcement finds the icon by this name below the weapon's definition, so the box must be
  // attached before the weapon is given.
  box->SetName("hud_icon");
  pistol.GetNode()->AttachChild(CDBNodePtr(box.Get()));
  m_Character->GetGear().GiveWeapon(pistol, false);
  const auto& messages = m_Character->m_pFloatingMessages->GetMessages();
  ASSERT_EQ(messages.GetCount(), 2u);
  // The icon travels in a message of its own with empty text and four times the size; the name
  // follows as a second message.
  EXPECT_EQ(messages[0].m_sText.GetLength(), 0u);
  EXPECT_EQ(messages[0].m_IconBefore.Get(), box->m_pTile.Get());
  EXPECT_EQ(messages[0].m_Color, kWhite);
  EXPECT_EQ(messages[0].m_fScale, 4.0f);
  EXPECT_EQ(messages[0].m_fLife, 2.0f);
  EXPECT_EQ(messages[1].m_sText, KindCast<CDBGameWeaponDef>(pistol.Get())->GetDisplayName());
  EXPECT_EQ(messages[1].m_IconBefore.Get(), nullptr);
  EXPECT_EQ(messages[1].m_fScale, 1.0f);
}

TEST_F(GearPuppetTest, AnimClassesGiveWeaponKindsAndWeightSlowsTheAim) {
  // Order matters: "Rifle" and the empty text match no class and keep the kind set by the row
  // before, 4 after "melee" and 6 after "melee_charge".
  const struct {
    const char* text;
    i32 kind;
  } cases[] = {{"heavy", 2}, {"gun", 0},       {"rifle", 1},        {"grenade", 3}, {"melee", 4},
               {"Rifle", 4}, {"melee_alt", 5}, {"melee_charge", 6}, {"", 6}};
  for (const auto& c : cases) {
    // Each case gets its own definition, so that changing the class leaves the baton as it is; the
    // empty class still needs a node name, hence "none".
    CDBNodePtr def =
        m_App.Root().GetOrAddChild("classes").InstantiateFromURL("/game.weapon2h.baton", c.text[0] ? c.text : "none");
    KindCast<CDBGameWeaponDef>(def.Get())->m_sAnimClass = c.text;
    m_Character->GetGear().GiveWeapon(def, false);
    const i32 index = static_cast<i32>(m_Character->GetGear().GetWeapons().GetCount()) - 1;
    // This call also selects the weapon when it can, which is why the puppet's kind can be read
    // right after it.
    ASSERT_TRUE(m_Character->GetGear().CanSelectWeapon(index)) << c.text;
    EXPECT_EQ(Puppet().m_iWeaponKind, c.kind) << c.text;
  }
  m_Character->GetGear().GiveWeapon(Gear("weapon2h.rifle"), false);
  m_Character->GetGear().SelectWeapon(static_cast<i32>(m_Character->GetGear().GetWeapons().GetCount()) - 1);
  EXPECT_FLOAT_EQ(Puppet().m_fAimTurnRate, 0.7f);
}

TEST_F(GearPuppetTest, OthersAlwaysReloadThePlayerOnlyWithAmmunitionLeft) {
  m_Character->GetGear().GiveWeapon(Gear("weapon2h.rifle"), false);
  m_Character->GetGear().SelectWeapon(0);
  CGameWeapon* rifle = Last();
  Puppet().StartReload(0.0f);
  // A magazine of 3 out of 30 leaves room, so a full magazine cannot be what stops a reload.
  rifle->m_iMagazine = 3;
  EXPECT_EQ(rifle->GetAmmo(), CGameWeapon::kEndlessAmmo);
  m_Character->GetGear().StartReload();
  EXPECT_TRUE(m_Character->GetGear().IsReloading());
  EXPECT_EQ(rifle->GetReloadTime(), 1.5f);

  m_World->m_LocalPlayer = m_Character.Get();
  // Ends the reload started above; otherwise IsReloading would still be true below.
  Puppet().StartReload(0.0f);
  rifle->m_fReloadTime = 0.0f;
  // The total includes the rounds in the magazine: with 3 of 3 already loaded nothing is left to
  // reload with.
  rifle->m_iAmmo = 3;
  m_Character->GetGear().StartReload();
  EXPECT_FALSE(m_Character->GetGear().IsReloading());
  EXPECT_EQ(rifle->GetReloadTime(), 0.0f);
}

TEST_F(GearPuppetTest, ADyingCharacterSelectsAndReloadsNothing) {
  m_Character->GetGear().GiveWeapon(Gear("weapon2h.rifle"), false);
  m_Character->GetGear().GiveWeapon(Gear("weapon1h.pistol"), false);
  m_Character->GetGear().SelectWeapon(0);
  // Room in the magazine makes dying the only thing that can prevent the reload. The selection
  // also has to be made before Die, as none is accepted afterwards.
  m_Character->GetGear().GetWeapons()[0]->m_iMagazine = 1;
  Puppet().Die();
  ASSERT_TRUE(Puppet().IsDying());
  for (i32 index : {0, 1}) EXPECT_FALSE(m_Character->GetGear().CanSelectWeapon(index)) << index;
  m_Character->GetGear().SwapWeapon();
  EXPECT_EQ(m_Character->GetGear().m_iCurrentWeapon, 0);
  m_Character->GetGear().StartReload();
  EXPECT_FALSE(m_Character->GetGear().IsReloading());
}

TEST_F(GearPuppetTest, AReplacedWeaponTakesItsSlotAndTheSelection) {
  m_Character->GetGear().GiveWeapon(Gear("weapon2h.rifle"), false);
  m_Character->GetGear().GiveWeapon(Gear("weapon2h.baton"), false);
  m_Character->GetGear().SelectWeapon(1);
  // Keeps the baton alive after the gear lets go of it, so that its list can still be checked.
  TSmartPtr<CGameWeapon> old(Last());
  // Index 1 of the weapon2h group is the baton; the new weapon may come from another group and
  // still takes over its slot.
  m_Character->GetGear().ReplaceWeapon(Gear("weapon1h.pistol"), Gear("weapon2h"), 1, false);
  ASSERT_EQ(m_Character->GetGear().GetWeapons().GetCount(), 2u);
  EXPECT_EQ(Last()->GetDef().Get(), Gear("weapon1h.pistol").Get());
  EXPECT_EQ(m_Character->GetGear().GetCurrentWeapon(), Last());
  EXPECT_EQ(Puppet().m_iWeaponKind, 0);  // the pistol's "gun"
  EXPECT_EQ(old->GetList(), nullptr);    // out of the world
}

TEST_F(GearPuppetTest, GivenItemsArePickedUp) {
  // The drop mark checked below is cleared for the local player.
  m_World->m_LocalPlayer = m_Character.Get();
  m_Character->GetGear().GiveItem(Gear("item.medkit"), true);
  ASSERT_EQ(m_Character->GetGear().GetItems().GetCount(), 1u);  // a consumable kept for the drop
  EXPECT_FALSE(m_Character->GetGear().GetItems()[0]->IsDropOnDeath());
  m_Character->GetGear().GiveItem(Gear("item.key"), false);
  m_Character->GetGear().GiveItem(Gear("item.key"), false);
  // The second key was made, as the three calls show, but not kept.
  EXPECT_EQ(m_Character->GetGear().CountItemsWithDef(Gear("item.key")), 1u);
  EXPECT_EQ(m_World->m_aCalls.size(), 3u);
}

}  // namespace
}  // namespace vost::test
