// Combo specials: the list and its cooldown filter, slots loaded from an
// outfit, selection, and firing with its active time, cooldown, effect and
// action by name.

#include "ComboTestSupport.h"
#include "effects/GameEffects.h"

namespace vost::test {
namespace {

// Runs specials through their whole life on a test world: defined with Special as a duration and a
// cooldown, put into slots by Load, fired by Fire and aged by Run. Load names specials by database
// path, so they have to be defined before it is called. It also fills the meter, because a slot's
// lock follows the meter's level and a locked slot can't be selected. Firing sets the slot's
// active time and cooldown, and the tests read the result from the slot, the player's status and
// the world's effects.
class ComboPowersTest : public ComboTest {
 protected:
  /// The specials named, loaded into slots 0... of an outfit with the
  /// reduction and increase, every slot unlocked and the meter held.
  void Load(std::initializer_list<const char*> names, float reduction = 0.0f, float increase = 0.0f) {
    std::vector<std::string> urls;
    for (const char* name : names) urls.push_back(std::string("/game.combo.specials.") + name);
    // The outfit is made without slots and the keys slot0, slot1 and so on are written afterwards,
    // so the position in names is the slot's index.
    const CDBNodePtr outfit = Outfit({}, reduction, increase);
    for (size_t i = 0; i < urls.size(); ++i) outfit->SetString(("slot" + std::to_string(i)).c_str(), urls[i].c_str());
    Combo().LoadSpecials(outfit);
    // Five full levels open all five slots. The long grace then stops the drain, which would lock
    // them again during a test's Run calls.
    Combo().AddToMeter(5.0f);
    Combo().m_fGraceTimer = 1000.0f;
    // Reading these lists also empties them, so the notices of the unlocking don't turn up in a
    // test's own checks.
    m_App.Played();
    m_App.Banners();
  }
  // False can mean a refused selection or a refused use. When the selection fails, the use isn't
  // tried.
  bool Fire(i32 slot) { return Combo().SelectSpecial(slot) && Combo().UseSpecial(); }
  CComboSlot& Slot(i32 index) { return *Combo().GetSlot(index); }
};

TEST_F(ComboPowersTest, TheListKeepsSpecialsInOrderAndTheFilterDropsThoseWithoutCooldown) {
  Special("full_heal", 0, 20);
  // A node without a special's type in the same folder, which the list has to pass over.
  m_App.Path("game.combo.specials.not_a_special");
  Special("bullet_time", 5, 0);
  Special("life_steal", 5, 40);
  std::vector<std::string> all, cooling;
  for (const auto& special : CDBComboSpecialDef::GetAll(m_App.GetDBManager()))
    all.push_back(special->m_sName.GetCStr());
  for (const auto& special : CDBComboSpecialDef::GetWithCooldown(m_App.GetDBManager()))
    cooling.push_back(special->m_sName.GetCStr());
  EXPECT_EQ(all, (std::vector<std::string>{"full_heal", "bullet_time", "life_steal"}));
  EXPECT_EQ(cooling, (std::vector<std::string>{"full_heal", "life_steal"}));
}

TEST_F(ComboPowersTest, SlotsLoadTheSpecialsTheOutfitNamesAndStayLocked) {
  Special("damage_boost", 10, 30).SetString("desc", "hits harder");
  m_App.Path("game.combo.other");
  // Four entries for five slots: slot 4 gets no key at all, which is a different case from the
  // empty text in slot 1.
  const CDBNodePtr outfit =
      Outfit({"/game.combo.specials.damage_boost", "", "/game.combo.other", "/game.combo.nothing"}, 0.2f, 0.5f);
  Combo().LoadSpecials(outfit);
  EXPECT_EQ(Combo().CountAssignedSlots(), 1);
  EXPECT_TRUE(Slot(0).IsAssigned());
  // Loading assigns but doesn't unlock: the meter is still at zero, so the slot can't be used yet.
  EXPECT_TRUE(Slot(0).IsUnavailable());
  EXPECT_EQ(Slot(0).GetName(), "damage_boost");
  EXPECT_EQ(Slot(0).GetDesc(), "hits harder");
  EXPECT_FLOAT_EQ(Slot(0).m_fCooldownReduction, 0.2f);
  EXPECT_FLOAT_EQ(Slot(0).m_fDurationIncrease, 0.5f);
  // Empty, another kind of node, nothing, and no key at all.
  for (i32 i = 1; i < 5; ++i) {
    EXPECT_TRUE(Slot(i).IsUnassigned()) << i;
    EXPECT_EQ(Slot(i).GetName(), "") << i;
    EXPECT_EQ(Slot(i).GetIcon(), nullptr) << i;
    // The outfit's reduction of 0.2 reaches only slots that took a special.
    EXPECT_FLOAT_EQ(Slot(i).m_fCooldownReduction, 0.0f) << i;
  }
  // Without the outfit's node every slot stays empty, the meter counts on.
  Combo().LoadSpecials(CDBNodePtr());
  EXPECT_EQ(Combo().CountAssignedSlots(), 0);
  Combo().AddToMeter(2.0f);
  EXPECT_EQ(Combo().GetLevel(), 2);
}

TEST_F(ComboPowersTest, ABoostLastsItsLengthenedTimeThenCoolsItsShortenedCooldown) {
  Special("damage_boost", 10, 30);
  Load({"damage_boost"}, 0.2f, 0.5f);
  ASSERT_TRUE(Fire(0));
  // 10 s lengthened by half gives 15 s, and 30 s shortened by a fifth gives 24 s. The player's own
  // status timer gets the same 15 s, so both end together.
  EXPECT_FLOAT_EQ(Slot(0).m_fActiveLeft, 15.0f);
  EXPECT_FLOAT_EQ(Slot(0).m_fCooldownLeft, 24.0f);
  EXPECT_FLOAT_EQ(m_spPlayer->GetVitals().m_afStatusTimers[CGameCharacter::kStatusDamageBoost], 15.0f);
  Run(7.5f);
  EXPECT_FLOAT_EQ(Slot(0).GetDurationFraction(), 0.5f);
  // The cooldown is set on firing but waits for the active time to end, so it is still full
  // halfway through the boost.
  EXPECT_FLOAT_EQ(Slot(0).GetCooldownFraction(), 1.0f);
  EXPECT_FALSE(Combo().UseSpecial());
  Run(7.5f);
  EXPECT_FALSE(Slot(0).IsActive());
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"HUD_combo_end"}));
  Run(23.75f);
  // 24 s less the 23.75 s just run leaves 0.25 s.
  EXPECT_FLOAT_EQ(Slot(0).GetCooldownFraction(), 0.25f / 24.0f);
  // A cooling slot can be selected but not fired.
  EXPECT_TRUE(Combo().SelectSpecial(0));
  EXPECT_FALSE(Combo().UseSpecial());
  Run(0.25f);
  EXPECT_TRUE(Slot(0).CanActivate());
  EXPECT_TRUE(Combo().UseSpecial());
}

TEST_F(ComboPowersTest, WithoutCooldownASlotFiresAgainAtOnceAndRestartsItsTime) {
  Special("heat_nullifier", 10, 30);
  Special("bullet_time", 8, 0);
  // Two ways to have no cooldown: a reduction of 1 turns heat_nullifier's 30 s into 0, while
  // bullet_time is defined with none.
  Load({"heat_nullifier", "bullet_time"}, 1.0f, 0.0f);
  for (i32 slot : {0, 1}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(Fire(slot));
    Run(2.0f);
    EXPECT_FLOAT_EQ(Slot(slot).GetCooldownFraction(), 0.0f);
    ASSERT_TRUE(Combo().UseSpecial());
    // Firing again after 2 s sets the time back to its full length. It isn't added to the 8 s or 6
    // s still left.
    EXPECT_FLOAT_EQ(Slot(slot).m_fActiveLeft, slot == 0 ? 10.0f : 8.0f);
  }
  EXPECT_TRUE(m_spPlayer->HasStatusEffect(CGameCharacter::kStatusHeatNullifier));
}

TEST_F(ComboPowersTest, ACooldownRunsPastZeroAndAReductionAboveOneLeavesNone) {
  Special("damage_boost", 0, 1);
  Load({"damage_boost"}, 0.5f, 0.0f);
  ASSERT_TRUE(Fire(0));
  EXPECT_FLOAT_EQ(Slot(0).m_fCooldownLeft, 0.5f);
  // Two steps of 0.3 s take 0.5 to 0.2 and then to -0.1. The value isn't clamped, so code that
  // reads it must accept a negative number.
  Run(0.6f, 0.3f);
  EXPECT_NEAR(Slot(0).m_fCooldownLeft, -0.1f, 1e-6f);
  Run(1.0f);
  EXPECT_NEAR(Slot(0).m_fCooldownLeft, -0.1f, 1e-6f) << "it runs only while above zero";
  EXPECT_TRUE(Slot(0).CanActivate());

  Load({"damage_boost"}, 1.5f, 0.0f);
  ASSERT_TRUE(Fire(0));
  // 1 s times (1 - 1.5) is -0.5. Anything not above zero counts as ready, and the fraction is held
  // at 0 for display.
  EXPECT_FLOAT_EQ(Slot(0).m_fCooldownLeft, -0.5f);
  EXPECT_FALSE(Slot(0).IsCoolingDown());
  EXPECT_FLOAT_EQ(Slot(0).GetCooldownFraction(), 0.0f);
  EXPECT_TRUE(Combo().UseSpecial()) << "ready again at once";
}

TEST_F(ComboPowersTest, AFullHealNeedsMissingHealthAndWithoutDurationHealsAtOnce) {
  Special("full_heal", 0, 30);
  Special("speed_boost", 0, 30);
  Load({"full_heal", "speed_boost"});
  // The player is at full health, so the heal is refused and no cooldown is spent.
  EXPECT_FALSE(Fire(0));
  EXPECT_FALSE(Slot(0).IsCoolingDown());
  m_spPlayer->GetVitals().m_fHealth = 50.0f;
  ASSERT_TRUE(Fire(0));
  EXPECT_FLOAT_EQ(m_spPlayer->GetHealth(), 200.0f);
  EXPECT_TRUE(Slot(0).IsCoolingDown());
  // A boost of no length does not start, yet the special counts as fired.
  EXPECT_TRUE(Fire(1));
  EXPECT_FALSE(m_spPlayer->HasStatusEffect(CGameCharacter::kStatusSpeedBoost));
}

TEST_F(ComboPowersTest, AFullHealWithADurationHealsOverIt) {
  Special("full_heal", 4, 30);
  Load({"full_heal"});
  m_spPlayer->GetVitals().m_fHealth = 100.0f;
  ASSERT_TRUE(Fire(0));
  EXPECT_FLOAT_EQ(m_spPlayer->GetHealth(), 100.0f);
  // The 100 points missing from the maximum of 200, spread over 4 s, make 25 a second. Health
  // itself is unchanged at the moment of firing.
  EXPECT_FLOAT_EQ(m_spPlayer->GetVitals().m_fHealRate, 25.0f);
}

TEST_F(ComboPowersTest, SelectionNeedsAnAssignedUnlockedSlot) {
  Special("life_steal", 5, 10);
  Special("bullet_time", 5, 10);
  Load({"life_steal", "", "bullet_time"});
  Combo().AddToMeter(-3.5f);  // level 1: slot 0 open, slot 2 locked again
  EXPECT_FALSE(Combo().SelectSpecial(2));
  EXPECT_FALSE(Combo().SelectSpecial(1));
  EXPECT_FALSE(Combo().SelectSpecial(-1));
  EXPECT_FALSE(Combo().SelectSpecial(5));
  // The refused selections above leave the earlier choice in place.
  EXPECT_EQ(Combo().GetSelectedIndex(), 0);
  EXPECT_TRUE(Combo().SelectSpecial(0));
  // An index outside the slots fires nothing.
  Combo().m_iSelected = 9;
  EXPECT_FALSE(Combo().UseSpecial());
  EXPECT_EQ(Combo().GetSelectedSlot(), Combo().GetSlot(-1));
}

TEST_F(ComboPowersTest, TheRingOfFrostPlaysWhereThePlayerStandsTheOthersOnThePlayer) {
  const CDBNodePtr frost = Effect("game.fx.frost_ring");
  const CDBNodePtr drain = Effect("game.fx.life_drain");
  const CDBNodePtr afflicting = frost.GetOrAddChild("chill");
  afflicting->SetReal("afflict_dur", 3.0f);
  const CDBNodePtr plain = frost.GetOrAddChild("sparkle");
  plain->SetReal("afflict_dur", 0.0f);
  Special("ring_of_frost", 6, 30).SetString("player_fx", "/game.fx.frost_ring");
  Special("life_steal", 9, 30).SetString("player_fx", "/game.fx.life_drain");
  Special("bullet_time", 9, 30).SetString("player_fx", "/game.fx.nothing_here");
  // The increase of 0.5 turns the ring's 6 s into 9 s, the number checked on the effect's node
  // below.
  Load({"ring_of_frost", "life_steal", "bullet_time"}, 0.0f, 0.5f);
  CGameEffects& effects = *m_spWorld->m_spEffects;

  ASSERT_TRUE(Fire(0));
  // The ring is found at a fixed point in the world and not attached to the player, so it stays
  // behind when the player walks on.
  EXPECT_NE(effects.FindNearest(frost, Vec3{4, 0, 6}, 0.01f), nullptr);
  EXPECT_EQ(effects.FindAttached(frost, m_spPlayer.Get()), nullptr);
  // Firing writes the special's lengthened time into the effect's children that afflict. A child
  // with a zero time is left alone, as the next check shows.
  EXPECT_FLOAT_EQ(afflicting->GetReal("afflict_dur", 0.0f), 9.0f);
  EXPECT_FLOAT_EQ(plain->GetReal("afflict_dur", -1.0f), 0.0f);

  ASSERT_TRUE(Fire(1));
  EXPECT_NE(effects.FindAttached(drain, m_spPlayer.Get()), nullptr);
  const u32 count = effects.GetCount();
  // An effect that names nothing plays nothing; the special still fires.
  EXPECT_TRUE(Fire(2));
  EXPECT_EQ(effects.GetCount(), count);
}

TEST_F(ComboPowersTest, NothingFiresWithoutAPlayer) {
  Special("life_steal", 5, 10);
  Load({"life_steal"});
  // The player goes after Load, so the slot is assigned and unlocked and the missing player is the
  // one reason left to refuse.
  m_spWorld->m_LocalPlayer.Reset();
  EXPECT_FALSE(Fire(0));
  EXPECT_FALSE(Slot(0).IsActive());
}

}  // namespace
}  // namespace vost::test
