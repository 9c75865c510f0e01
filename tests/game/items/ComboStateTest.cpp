// The combo meter: levels passed and lost with their slots, banners, sounds
// and grace; the drain and the player's hits; the kill streak's timer,
// score, announcements and payout; the player's death.

#include "ComboTestSupport.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"

namespace vost::test {
namespace {

// Follows the two counts a kill feeds: the meter, whose levels lock and unlock slots, and the
// streak, whose score is paid to CStageStats when its timer runs out. A kill adds its value
// divided by the current level's threshold to the meter, and 0.15 of its score to the streak. Run
// lets time pass, which uses up the grace first, then drains the meter, and also runs the streak's
// timer. The stage's score values are static, so the constructor sets them for each test. Played
// and Banners empty their lists when read, so tests call them to discard earlier notices.
class ComboStateTest : public ComboTest {
 protected:
  ComboStateTest() {
    // Every slot holds a special, so each level passed brings its notices.
    const char* names[] = {"full_heal", "speed_boost", "damage_boost", "heat_nullifier", "bullet_time"};
    for (const char* name : names) Special(name, 10.0f, 30.0f);
    m_Tiles.AddTile(String("ICON_HEAL"), m_spHealIcon.Get());
    m_App.SetPlateRegistry(&m_Tiles);
    // Asking for full_heal again gives access to its node, where the icon's box is added. That box
    // names the tile registered above.
    CDBNodePtr(&Special("full_heal", 10.0f, 30.0f)).FindOrCreateChild("box", "icon")->SetString("box", "ICON_HEAL");
    Combo().LoadSpecials(Outfit({"/game.combo.specials.full_heal", "/game.combo.specials.speed_boost",
                                 "/game.combo.specials.damage_boost", "/game.combo.specials.heat_nullifier",
                                 "/game.combo.specials.bullet_time"}));
    CStageStats::ms_aScoreValue[0] = 100;
    CStageStats::ms_fScoreMultiplier = 1.0f;
  }
  /// The meter at `level` and `fraction`, the grace over.
  void Meter(i32 level, float fraction) {
    // Adding to the meter starts the grace, so it is ended by hand afterwards. Otherwise the first
    // hit or drain of a test would be ignored.
    Combo().AddToMeter(static_cast<float>(level) + fraction);
    Combo().m_fGraceTimer = 0.0f;
    m_App.Played();
    m_App.Banners();
  }
  // The app keeps a pointer to m_Tiles, a member of this class that is gone before the base
  // class's app is. It has to be taken back first.
  ~ComboStateTest() override { m_App.SetPlateRegistry(nullptr); }
  std::vector<bool> Locks() {
    std::vector<bool> locks;
    for (i32 i = 0; i < 5; ++i) locks.push_back(Combo().GetSlot(i)->m_bLocked);
    return locks;
  }

  CTileMap m_Tiles;
  TSmartPtr<CPlateTile> m_spHealIcon{new CPlateTile()};
};

TEST_F(ComboStateTest, TheWorldMakesItEmptyWithTheThresholds) {
  TSmartPtr<CComboState> fresh = CComboState::Create(m_spWorld.Get());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->m_Owner.Get(), m_spWorld.Get());
  EXPECT_EQ(CComboState::Create(nullptr), nullptr);
  // One threshold per level: the first needs a value of 2, the fifth a value of 6.
  EXPECT_EQ(std::vector<i32>(fresh->m_aiThresholds, fresh->m_aiThresholds + 5), (std::vector<i32>{2, 3, 4, 5, 6}));
  EXPECT_EQ(fresh->GetLevel(), 0);
  EXPECT_EQ(fresh->GetSelectedIndex(), 0);
  EXPECT_EQ(fresh->CountAssignedSlots(), 0);
  EXPECT_EQ(fresh->m_aStreakSamples[2], m_App.Path("samples.KillstreakC"));
  for (i32 index : {-1, 5}) {
    // An index out of range gives an inert slot, locked and empty, and not the nearest real one.
    const CComboSlot* inert = fresh->GetSlot(index);
    EXPECT_TRUE(inert->m_bLocked && !inert->m_bAssigned && !inert->m_Special) << index;
    EXPECT_NE(inert, fresh->GetSlot(4));
  }
}

TEST_F(ComboStateTest, TwoKillsOfOneFillTheFirstLevelAndUnlockSlotZero) {
  Kill();
  EXPECT_EQ(Combo().GetLevel(), 0);
  // A value of 1 against the first threshold of 2 is half a level.
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.5f);
  EXPECT_TRUE(m_App.Banners().empty());
  Kill();
  EXPECT_EQ(Combo().GetLevel(), 1);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.0f);
  EXPECT_FLOAT_EQ(Combo().GetGraceTimer(), 5.0f);
  EXPECT_EQ(Locks(), (std::vector<bool>{false, true, true, true, true}));
  EXPECT_FLOAT_EQ(Combo().GetSlot(0)->GetFlash(), 1.0f);
  const std::vector<SNotification> banners = m_App.Banners();
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_EQ(banners[0].m_iKind, UINotifications::kPowerUnlocked);
  EXPECT_EQ(banners[0].m_Data.m_sText, "full_heal");
  // The banner carries the tile itself, found through the registry by the box name ICON_HEAL.
  EXPECT_EQ(banners[0].m_Data.m_Icon.Get(), m_spHealIcon.Get());
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"HUD_combo_gained"}));
  EXPECT_FLOAT_EQ(Combo().GetMeterTotal(), 1.0f);
  // One level of five is a fifth of the meter.
  EXPECT_FLOAT_EQ(Combo().GetMeterFraction(), 0.2f);
}

TEST_F(ComboStateTest, AKillOfThreePassesOneLevelAndKeepsTheRest) {
  Kill(3.0f);
  EXPECT_EQ(Combo().GetLevel(), 1);
  // 3 / 2 is 1.5 levels. The half left over is carried as it is and not converted to the next
  // threshold of 3, which would give a third.
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.5f);
}

TEST_F(ComboStateTest, AfterTheGraceTheMeterDrainsAndLocksTheLevelItLoses) {
  // Just above level 2, so that one second of drain is enough to cross the boundary.
  Combo().AddToMeter(2.01f);
  EXPECT_FLOAT_EQ(Combo().GetGraceTimer(), 5.0f);
  Run(5.0f);
  EXPECT_EQ(Combo().GetLevel(), 2);
  EXPECT_NEAR(Combo().GetFraction(), 0.01f, 1e-5f);
  m_App.Played();
  Run(1.0f);
  EXPECT_EQ(Combo().GetLevel(), 1);
  // The drain is 0.03 a second: 2.01 becomes 1.98, which is level 1 and a fraction of 0.98.
  EXPECT_NEAR(Combo().GetFraction(), 0.98f, 1e-4f);
  EXPECT_EQ(Locks(), (std::vector<bool>{false, true, true, true, true}));
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"HUD_combo_lost"}));
}

TEST_F(ComboStateTest, TheLocalPlayersHitDrainsItsShareOfTheMaximumHealth) {
  Meter(1, 0.1f);
  Combo().OnPlayerDamaged(m_spPlayer.Get(), 50.0f);
  EXPECT_EQ(Combo().GetLevel(), 0);
  // 50 of 200 health is a quarter, so the meter goes from 1.1 to 0.85 and slot 0 locks.
  EXPECT_NEAR(Combo().GetFraction(), 0.85f, 1e-5f);
  EXPECT_FLOAT_EQ(Combo().GetDamageFlash(), 1.0f);
  EXPECT_TRUE(Combo().GetSlot(0)->m_bLocked);
  // The grace keeps the meter still during this update, so the later checks can expect 0.85 again.
  // The flash fades regardless, by 0.4 in a tenth of a second.
  Combo().m_fGraceTimer = 10.0f;
  Combo().Update(0.1f);
  EXPECT_NEAR(Combo().GetDamageFlash(), 0.6f, 1e-5f);
  // Another character's hit, or one without a maximum health, is ignored.
  TSmartPtr<CGameCharacter> other = Character("Z_A", 7);
  other->GetVitals().m_fMaxHealth = 10.0f;
  Combo().m_fGraceTimer = 0.0f;
  Combo().OnPlayerDamaged(other.Get(), 10.0f);
  // With a maximum of zero the share of health can't be worked out, so the hit must leave the
  // meter as it is.
  m_spPlayer->GetVitals().m_fMaxHealth = 0.0f;
  Combo().OnPlayerDamaged(m_spPlayer.Get(), 10.0f);
  EXPECT_NEAR(Combo().GetFraction(), 0.85f, 1e-5f);
  // A kill clears the flash.
  Kill();
  EXPECT_FLOAT_EQ(Combo().GetDamageFlash(), 0.0f);
}

TEST_F(ComboStateTest, AHitEndsTheSpeedBoostButNotDuringTheGrace) {
  Meter(2, 0.5f);
  ASSERT_TRUE(Combo().SelectSpecial(1));
  ASSERT_TRUE(Combo().UseSpecial());
  ASSERT_TRUE(m_spPlayer->HasStatusEffect(CGameCharacter::kStatusSpeedBoost));
  Combo().m_fGraceTimer = 1.0f;
  // Half the player's health would cost half a level, but during the grace the hit has no effect
  // on the meter or the boost.
  Combo().OnPlayerDamaged(m_spPlayer.Get(), 100.0f);
  EXPECT_EQ(Combo().GetLevel(), 2);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.5f);
  EXPECT_TRUE(Combo().GetSlot(1)->IsActive());
  EXPECT_TRUE(m_spPlayer->HasStatusEffect(CGameCharacter::kStatusSpeedBoost));
  EXPECT_TRUE(m_App.Played().empty());

  Combo().m_fGraceTimer = 0.0f;
  // A tenth of the health takes 2.5 to 2.4. No level is lost, so the end of the boost is the one
  // sound expected.
  Combo().OnPlayerDamaged(m_spPlayer.Get(), 20.0f);
  EXPECT_FALSE(Combo().GetSlot(1)->IsActive());
  EXPECT_FALSE(m_spPlayer->HasStatusEffect(CGameCharacter::kStatusSpeedBoost));
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"HUD_combo_end"}));
}

TEST_F(ComboStateTest, AKillExtendsTheStreakTimerUpToItsCap) {
  // A value of 10 against the kills' score of 100 makes each extension large enough to reach the
  // cap.
  CStageStats::ms_aScoreValue[0] = 10;
  Kill();
  EXPECT_FLOAT_EQ(Combo().GetStreakTimer(), 3.5f);
  Run(3.0f);
  Kill();
  // 0.5 s is left, and 100 x 0.7 / 10 would add 7 s. The sum of 7.5 is cut to the cap of 7.
  EXPECT_FLOAT_EQ(Combo().GetStreakTimer(), 7.0f);
  EXPECT_FLOAT_EQ(Combo().GetStreakTimeFraction(), 1.0f);

  // A smaller score extends by its share: 20 x 0.7 / 10.
  Run(3.0f);
  Kill(1.0f, 20);
  EXPECT_NEAR(Combo().GetStreakTimer(), 5.4f, 1e-4f);
}

TEST_F(ComboStateTest, WithoutAKindZeroValueAScoringKillTakesTheTimerToTheCap) {
  // The extension divides by this value, so zero needs its own rule: a kill with no score adds
  // nothing, and one with a score fills the timer.
  CStageStats::ms_aScoreValue[0] = 0;
  Kill();
  Run(1.0f);
  Kill(1.0f, 0);
  EXPECT_NEAR(Combo().GetStreakTimer(), 2.5f, 1e-5f);
  Kill(1.0f, 100);
  EXPECT_FLOAT_EQ(Combo().GetStreakTimer(), 7.0f);
}

TEST_F(ComboStateTest, TheFifthTenthAndFifteenthKillsAreAnnounced) {
  for (int i = 0; i < 4; ++i) Kill();
  m_App.Played();
  m_App.Banners();
  const struct {
    i32 kills;
    const char* sample;
    i32 kind;
    i32 bonus;
  } announced[] = {{5, "KillstreakA", 6, 5 * 75}, {10, "KillstreakB", 7, 10 * 150}, {15, "KillstreakC", 8, 15 * 225}};
  for (const auto& a : announced) {
    SCOPED_TRACE(a.kills);
    while (Combo().GetStreakKills() < a.kills) {
      Combo().m_fStreakTimer = 1.0f;
      Kill();
    }
    std::vector<std::string> played = m_App.Played();
    // Levels passed on the way bring their own sound.
    std::erase(played, "HUD_combo_gained");
    EXPECT_EQ(played, (std::vector<std::string>{a.sample}));
    std::vector<SNotification> banners = m_App.Banners();
    std::erase_if(banners, [](const SNotification& n) { return n.m_iKind == UINotifications::kPowerUnlocked; });
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].m_iKind, a.kind);
    EXPECT_EQ(banners[0].m_Data.m_iKills, a.kills);
    EXPECT_EQ(banners[0].m_Data.m_iBonus, a.bonus);
    // The kill after each mark, the 6th, 11th and 16th, must be silent. With thresholds of 2, 3, 4
    // and 5 the levels come at kills 2, 5, 9 and 14, so no unlocking falls on these either.
    Kill();
    EXPECT_TRUE(m_App.Played().empty());
    EXPECT_TRUE(m_App.Banners().empty());
  }
}

TEST_F(ComboStateTest, TheStreakIsPaidWhenItsTimerRunsOut) {
  for (int i = 0; i < 6; ++i) Kill();
  EXPECT_FLOAT_EQ(Combo().GetStreakScore(), 90.0f);
  // Longer than the cap of 7 s, so the timer has run out however far the kills extended it.
  Run(7.5f);
  EXPECT_EQ(Combo().GetStreakKills(), 0);
  EXPECT_FLOAT_EQ(Combo().GetStreakScore(), 0.0f);
  // Six kills times the score of 90.
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 540);
  // A streak of one kill is handed over and pays nothing.
  Kill();
  Run(4.0f);
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 540);
  EXPECT_EQ(Combo().GetStreakKills(), 0);
}

TEST_F(ComboStateTest, TheStreakTimerStopsWhereItsLastStepTakesIt) {
  Kill();
  Kill();
  // 3.5, then 0.7 more for the second kill: ten steps of 0.45 pass zero.
  Run(4.5f, 0.45f);
  EXPECT_NEAR(Combo().GetStreakTimer(), -0.3f, 1e-5f);
  // The fraction isn't clamped either, so a display has to cope with a value slightly below zero.
  EXPECT_NEAR(Combo().GetStreakTimeFraction(), -0.3f / 7.0f, 1e-6f);
  EXPECT_EQ(Combo().GetStreakKills(), 0) << "paid as it passed zero";
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 2 * 30);
  Run(2.0f);
  EXPECT_NEAR(Combo().GetStreakTimer(), -0.3f, 1e-5f) << "it runs only while above zero";
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 2 * 30) << "and pays once";
  Kill();
  // The new streak starts from the full 3.5 s and doesn't inherit the -0.3 left over.
  EXPECT_FLOAT_EQ(Combo().GetStreakTimer(), 3.5f) << "a new streak";
}

TEST_F(ComboStateTest, FlushingPaysTheStreakAndLeavesTheTimerRunning) {
  for (int i = 0; i < 3; ++i) Kill();
  Combo().FlushStreak();
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 3 * 45);
  EXPECT_EQ(Combo().GetStreakKills(), 0);
  // 3.5 s plus twice 0.7 s: flushing clears the kills and score but not the time.
  EXPECT_NEAR(Combo().GetStreakTimer(), 4.9f, 1e-5f);
  Run(5.0f);
  // The timer now runs out on an empty streak, so the same kills aren't paid a second time.
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 3 * 45);
  // Without a running timer there is nothing to flush.
  Kill();
  Kill();
  // With the timer at zero the flush does nothing, and both kills stay in the count.
  Combo().m_fStreakTimer = 0.0f;
  Combo().FlushStreak();
  EXPECT_EQ(Combo().GetStreakKills(), 2);
}

TEST_F(ComboStateTest, OnlyThePlayersKillsCount) {
  TSmartPtr<CGameCharacter> other = Character("Z_B", 9);
  // With a victim given, the killer has to be the local player: another character and no killer at
  // all are both turned away.
  Combo().OnKill(Victim(), other.Get());
  Combo().OnKill(Victim(), nullptr);
  EXPECT_FLOAT_EQ(Combo().GetMeterTotal(), 0.0f);
  EXPECT_EQ(Combo().GetStreakKills(), 0);
  // A kill without a victim counts as value 1 and score 100, whoever made it.
  Combo().OnKill(nullptr, nullptr);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.5f);
  EXPECT_FLOAT_EQ(Combo().GetStreakScore(), 15.0f);
}

TEST_F(ComboStateTest, ABreederKilledWithCreaturesToComeAddsTheirScore) {
  CGameCharacter* breeder = Victim();
  breeder->m_Spawner.m_Owner = breeder;
  // Creatures remaining but no type set yet, so the first kill below scores as an ordinary one,
  // 15.
  breeder->m_Spawner.m_iRemaining = 4;
  // Without a creature to release it is no breeder.
  Combo().OnKill(breeder, m_spPlayer.Get());
  EXPECT_FLOAT_EQ(Combo().GetStreakScore(), 15.0f);
  breeder->m_Spawner.m_SpawnType = m_App.Path("test_defs.Z_A");
  Combo().OnKill(breeder, m_spPlayer.Get());
  // Two kills bring 30, and the four creatures still to come add 100 x 0.15 each, 90 in all.
  EXPECT_FLOAT_EQ(Combo().GetStreakScore(), 30.0f + 100.0f * 4 * 0.15f);
}

TEST_F(ComboStateTest, ThePlayersDeathResetsTheMeterAndLocksEverySlot) {
  Meter(4, 0.5f);
  Kill();
  Kill();
  // The player is the victim here and there is no killer, so the death has to be recognised before
  // the check of who made the kill.
  Combo().OnKill(m_spPlayer.Get(), nullptr);
  EXPECT_EQ(Combo().GetLevel(), 0);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.0f);
  EXPECT_EQ(Combo().GetStreakKills(), 0);
  EXPECT_FLOAT_EQ(Combo().GetStreakTimer(), 0.0f);
  EXPECT_EQ(Locks(), std::vector<bool>(5, true));
  // The specials stay loaded.
  EXPECT_EQ(Combo().CountAssignedSlots(), 5);
}

TEST_F(ComboStateTest, AtTheLastLevelKillsUseTheLastThresholdAndTheFractionStaysWithinOne) {
  Meter(5, 0.0f);
  EXPECT_EQ(Locks(), std::vector<bool>(5, false));
  // Level 5 has no threshold of its own, so the last one, 6, is used: 3 / 6 is half.
  Kill(3.0f);
  EXPECT_EQ(Combo().GetLevel(), 5);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 0.5f);
  for (int i = 0; i < 10; ++i) Kill(3.0f);
  EXPECT_EQ(Combo().GetLevel(), 5);
  EXPECT_FLOAT_EQ(Combo().GetFraction(), 1.0f);
  // At level 5 with a full fraction this reads 2, not 6 / 5, so code that draws the meter can't
  // take 1 as its upper limit.
  EXPECT_FLOAT_EQ(Combo().GetMeterFraction(), 2.0f);
}

TEST_F(ComboStateTest, ALevelWithoutASpecialCountsWithoutNotices) {
  // Loading from a null node empties all the slots the fixture filled.
  Combo().LoadSpecials(CDBNodePtr());
  // A value of 2 fills the first level exactly. It is counted, but with no special to unlock there
  // is no banner and no sound.
  Kill(2.0f);
  EXPECT_EQ(Combo().GetLevel(), 1);
  EXPECT_TRUE(m_App.Banners().empty());
  EXPECT_TRUE(m_App.Played().empty());
}

}  // namespace
}  // namespace vost::test
