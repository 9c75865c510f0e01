// The inventory, purchases and loadouts, over the progress tests' data: the
// weapon "/game.weapon1h.pistol" (cost 300) and the hat "/game.hats.cap"
// (cost 120), and a profile template with the loadout "default".

#include "../progress/ProgressTestSupport.h"
#include "items/DBGameEquipmentDef.h"

namespace vost::test {
namespace {

// Holds the profile by raw pointer, cached once in SetUp, while its children are looked up afresh
// on each call. A test can therefore detach or add children without a helper handing back a stale
// node.
class InventoryTest : public ProgressTest {
 protected:
  // The order matters: the save is resolved before the active profile is read from it, and the
  // journal is cleared last so that it holds only what the test itself causes. One test compares
  // the whole journal.
  void SetUp() override {
    ProgressTest::SetUp();
    App().ResolveSave();
    m_pProfile = ActiveProfile().Get();
    Journal().clear();
  }
  CDBNode* Pistol() { return Node("/game.weapon1h.pistol").GetNode(); }
  CDBNode* Cap() { return Node("/game.hats.cap").GetNode(); }
  CDBNodePtr Child(const char* name) { return CDBNodePtr(m_pProfile).ResolveChild(name); }
  // Tests compare this with absolute numbers, so they rely on the revision standing at 0 when
  // SetUp ends.
  u64 Saves() { return App().GetSave()->GetRevision(); }

  CDB_profile* m_pProfile = nullptr;
};

TEST_F(InventoryTest, UnlockingMakesTheEntryFlagsTheGroupAndSavesOnce) {
  EXPECT_FALSE(Profile::HasItem(m_pProfile, Pistol()));
  Profile::UnlockItem(&App(), m_pProfile, String("/game.weapon1h.pistol"));
  const CDBNodePtr entry = Child("inventory").ResolveChild("pistol");
  ASSERT_TRUE(entry.IsValid());
  // The fallback of -1 tells a stored 0 from a parameter that is absent.
  EXPECT_EQ(entry->GetInt("upgrade", -1), 0);
  EXPECT_TRUE(Child("new_unlock_flags")->GetBool("weapon1h", false));
  EXPECT_EQ(Saves(), 1u);

  // Cleared by hand so that a second unlock which flagged the group again would show. Unlocking an
  // owned item must leave the flag, the entry count and the revision as they are.
  Child("new_unlock_flags")->SetBool("weapon1h", false);
  Profile::UnlockItem(&App(), m_pProfile, String("/game.weapon1h.pistol"));
  EXPECT_EQ(Saves(), 1u);
  EXPECT_FALSE(Child("new_unlock_flags")->GetBool("weapon1h", true));
  EXPECT_EQ(Child("inventory").GetChildCount(), 1u);
  EXPECT_TRUE(Profile::HasItem(m_pProfile, Pistol()));
  // The entry is named "pistol", so the match ignores case here, unlike the loadout comparison
  // further down.
  EXPECT_TRUE(Profile::HasItemByName(m_pProfile, String("PISTOL"), false));
  EXPECT_TRUE(Profile::HasItemNode(m_pProfile, Node("/game.weapon1h.pistol"), true));
  EXPECT_FALSE(Profile::HasItem(m_pProfile, nullptr));

  // A bare name finds no definition: no group is flagged.
  Profile::UnlockItem(&App(), m_pProfile, String("cap"));
  EXPECT_TRUE(Profile::HasItem(m_pProfile, Cap()));
  // Still one parameter, the earlier "weapon1h": unlocking "cap" made an entry but added no flag
  // for hats.
  EXPECT_EQ(Child("new_unlock_flags").GetParamCount(), 1u);
  Profile::ClearNewUnlockFlag(m_pProfile, String("weapon1h"));
  // With true as the fallback, this passes only if clearing stores false rather than removing the
  // parameter.
  EXPECT_FALSE(Child("new_unlock_flags")->GetBool("weapon1h", true));
}

TEST_F(InventoryTest, AnItemNamedLikeANodeKindIsOwnedOnceUnlocked) {
  // Made by its name whatever the name: made as a node of that kind
  // instead, unnamed, it would never be owned, and every unlock or purchase
  // would add another entry and take the credits again.
  for (const char* item : {"node", "/game.weapon1h.gloc"}) {
    Profile::UnlockItem(&App(), m_pProfile, String(item));
    Profile::UnlockItem(&App(), m_pProfile, String(item));
    EXPECT_TRUE(Profile::HasItemByName(m_pProfile, String(item), false)) << item;
  }
  // Two names unlocked twice each give two entries and two saves, so the repeats found the entry
  // already there.
  EXPECT_EQ(Child("inventory").GetChildCount(), 2u);
  EXPECT_EQ(Saves(), 2u);
  // An empty key names an entry as any other: one, owned.
  Profile::UnlockItem(&App(), m_pProfile, String("/game.weapon1h."));
  // The URL above ends at its dot, so both calls come down to the same key and the second adds
  // nothing: three entries, three saves.
  Profile::UnlockItem(&App(), m_pProfile, String());
  EXPECT_TRUE(Profile::HasItemByName(m_pProfile, String(), false));
  EXPECT_EQ(Child("inventory").GetChildCount(), 3u);
  EXPECT_EQ(Saves(), 3u);
}

TEST_F(InventoryTest, APurchaseNeedsTheWholeCost) {
  struct Case {
    i32 credits;
    bool bought;
    i32 left;
  };
  // The pistol costs 300, so 299 is one short and 300 just enough. The failing case must run
  // first: both share one profile, and a pistol once owned is refused whatever the credits.
  for (const Case& c : {Case{299, false, 299}, Case{300, true, 0}}) {
    Stats()->m_iCredits = c.credits;
    EXPECT_EQ(Stats::CanAfford(m_pProfile, Pistol()), c.bought) << c.credits;
    EXPECT_EQ(Profile::Purchase(&App(), m_pProfile, Pistol()), c.bought) << c.credits;
    EXPECT_EQ(Stats()->m_iCredits, c.left) << c.credits;
    EXPECT_EQ(Profile::HasItem(m_pProfile, Pistol()), c.bought) << c.credits;
  }
  // Owned: not again.
  Stats()->m_iCredits = 1000;
  // 1000 credits would cover the cost, so the refusal comes from owning the pistol, and nothing is
  // taken.
  EXPECT_FALSE(Profile::Purchase(&App(), m_pProfile, Pistol()));
  EXPECT_EQ(Stats()->m_iCredits, 1000);
  EXPECT_FALSE(Profile::Purchase(&App(), m_pProfile, nullptr));
  EXPECT_FALSE(Stats::CanAfford(m_pProfile, nullptr));
}

TEST_F(InventoryTest, APurchaseIsReportedByKindAndFlagsItsGroup) {
  Stats()->m_iCredits = 500;
  EXPECT_TRUE(Profile::Purchase(&App(), m_pProfile, Pistol()));
  EXPECT_TRUE(Profile::Purchase(&App(), m_pProfile, Cap()));
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"analytics WEAPON_BOUGHT weapon=pistol", "analytics ARMOR_BOUGHT armor=cap"}));
  // 500 less 300 for the pistol and 120 for the cap leaves 80.
  EXPECT_EQ(Stats()->m_iCredits, 80);
  EXPECT_TRUE(Child("new_unlock_flags")->GetBool("weapon1h", false));
  EXPECT_TRUE(Child("new_unlock_flags")->GetBool("hats", false));
  EXPECT_EQ(KindCast<CDBGameEquipmentDef>(Cap())->m_fHighlight, 1.0f);
  EXPECT_EQ(Saves(), 2u);
}

TEST_F(InventoryTest, TheActiveLoadoutIsDefaultWhenUnnamed) {
  const CDBNodePtr loadouts = Child("loadouts");
  // The template brings a "default" loadout; it is detached so that GetActiveLoadout has to make
  // one. GetDefaultLoadoutNode only looks and makes nothing.
  loadouts.DetachChild("default");
  EXPECT_FALSE(Profile::GetDefaultLoadoutNode(m_pProfile));
  const TSmartPtr<CDBGameLoadout> active = Profile::GetActiveLoadout(m_pProfile);
  ASSERT_TRUE(active);
  // Asking for the active loadout also writes the name it settled on into the profile. The second
  // call below finds that same node, so there is still one child.
  EXPECT_EQ(m_pProfile->m_sActiveLoadout, String("default"));
  EXPECT_EQ(CDBNodePtr(active), loadouts.ResolveChild("default"));
  EXPECT_EQ(Profile::GetActiveLoadout(m_pProfile).Get(), active.Get());
  EXPECT_EQ(loadouts.GetChildCount(), 1u);
}

TEST_F(InventoryTest, WritersChangeTheActiveLoadoutReadersReadDefault) {
  // No loadout has this name yet; the first write makes it.
  m_pProfile->m_sActiveLoadout = "alt";
  EXPECT_TRUE(Profile::SetLoadoutWeapon(m_pProfile, Pistol(), 0));
  // A slot above 1 is not refused but falls to the second weapon: 5 writes m_sWeapon1, and 7 and 3
  // below read it.
  EXPECT_TRUE(Profile::SetLoadoutWeapon(m_pProfile, Pistol(), 5));
  EXPECT_TRUE(Profile::SetLoadoutOutfit(m_pProfile, Cap()));
  const TSmartPtr<CDBGameLoadout> alt = Profile::FindLoadout(m_pProfile, String("alt"));
  ASSERT_TRUE(alt);
  EXPECT_EQ(alt->m_sWeapon0, String("pistol"));
  EXPECT_EQ(alt->m_sWeapon1, String("pistol"));
  EXPECT_EQ(alt->m_sOutfit, String("cap"));
  // The writes went to "alt" while this reads "default", which is still empty.
  EXPECT_EQ(Profile::GetLoadoutWeapon(m_pProfile, 0), String(""));
  EXPECT_FALSE(Profile::IsLoadoutWeapon(m_pProfile, Pistol(), 0));

  // With no name set, the writers fall back to "default", the loadout the readers use, so the
  // write can now be read back.
  m_pProfile->m_sActiveLoadout = "";
  EXPECT_TRUE(Profile::SetLoadoutWeapon(m_pProfile, Pistol(), 1));
  EXPECT_EQ(Profile::GetLoadoutWeapon(m_pProfile, 1), String("pistol"));
  EXPECT_EQ(Profile::GetLoadoutWeapon(m_pProfile, 7), String("pistol"));
  EXPECT_TRUE(Profile::IsLoadoutWeapon(m_pProfile, Pistol(), 3));
  EXPECT_FALSE(Profile::SetLoadoutWeapon(m_pProfile, nullptr, 0));
  EXPECT_FALSE(Profile::SetLoadoutOutfit(m_pProfile, nullptr));

  // Names compare exactly.
  Profile::GetDefaultLoadoutNode(m_pProfile)->m_sWeapon0 = "pistol";
  // Renames the definition itself, so "Pistol" is compared with the stored "pistol" and differs
  // only in case.
  Pistol()->SetName("Pistol");
  EXPECT_FALSE(Profile::IsLoadoutWeapon(m_pProfile, Pistol(), 0));
  Profile::GetDefaultLoadoutNode(m_pProfile)->m_sOutfit = "cap";
  EXPECT_TRUE(Profile::IsLoadoutOutfit(m_pProfile, Cap()));
  EXPECT_EQ(Profile::GetLoadoutOutfit(m_pProfile), String("cap"));
}

TEST_F(InventoryTest, WithoutADefaultLoadoutTheReadersAnswerNothing) {
  Child("loadouts").DetachChild("default");
  EXPECT_EQ(Profile::GetLoadoutWeapon(m_pProfile, 0), String(""));
  EXPECT_EQ(Profile::GetLoadoutOutfit(m_pProfile), String(""));
  EXPECT_FALSE(Profile::IsLoadoutWeapon(m_pProfile, Pistol(), 0));
  EXPECT_FALSE(Profile::IsLoadoutOutfit(m_pProfile, Cap()));
  // A child of another kind under the name is no loadout.
  Child("loadouts").FindOrCreateChild("node", "default");
  // The lookup checks the node's kind as well as its name.
  EXPECT_FALSE(Profile::GetLoadout(m_pProfile, String("default")));
}

TEST_F(InventoryTest, UpgradesAndKillsNeedAnEntry) {
  Profile::SetUpgradeLevel(m_pProfile, String("pistol"), 2.5f);
  Profile::AddWeaponKill(m_pProfile, String("pistol"));
  EXPECT_EQ(Profile::GetUpgradeLevel(m_pProfile, String("pistol")), 0.0f);
  EXPECT_EQ(Profile::GetWeaponKills(m_pProfile, String("pistol")), 0);
  // Neither setter makes an entry for an item that isn't owned; both calls are dropped, and the
  // getters answer zero.
  EXPECT_EQ(Child("inventory").GetChildCount(), 0u);

  Profile::UnlockItem(&App(), m_pProfile, String("/game.weapon1h.pistol"));
  // The integer 0 an unlock stores is no real.
  EXPECT_EQ(Profile::GetUpgradeLevel(m_pProfile, String("pistol")), 0.0f);
  // Now that the entry exists the same calls take effect: the level is stored as a real and reads
  // back as 2.5, and two kills count as 2.
  Profile::SetUpgradeLevel(m_pProfile, String("pistol"), 2.5f);
  Profile::AddWeaponKill(m_pProfile, String("pistol"));
  Profile::AddWeaponKill(m_pProfile, String("pistol"));
  EXPECT_EQ(Profile::GetUpgradeLevel(m_pProfile, String("pistol")), 2.5f);
  EXPECT_EQ(Profile::GetWeaponKills(m_pProfile, String("pistol")), 2);
  // No key rule here: the URL names no entry.
  EXPECT_EQ(Profile::GetWeaponKills(m_pProfile, String("/game.weapon1h.pistol")), 0);
}

}  // namespace
}  // namespace vost::test
