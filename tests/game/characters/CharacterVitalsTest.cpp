// A character's vitals on a bare character (no world, no puppet): how a hit
// splits between shield and health, what a hit that kills leaves, status
// effects lengthened and ending, the follow-up afflictions with the tick's
// order, a heal over time, and kinds out of range.

#include "characters/CharacterVitals.h"
#include "characters/GameCharacter.h"
#include "effects/DamageMessage.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TSmartPtr<CGameCharacter> MakeBareCharacter() {
  TSmartPtr<CGameCharacter> made(new (std::nothrow) CGameCharacter());
  EXPECT_NE(made.Get(), nullptr);
  return made;
}

/// A damage message of `amount` points, `pierce` of them through the shield.
struct SVitalsHit {
  SVitalsHit(float amount, float pierce, bool ambush = false) {
    message.SetAmount(amount);
    message.SetShieldPierce(pierce);
    message.SetAmbush(ambush);
  }
  WMsg_Damage message;
};

TEST(CharacterVitalsTest, AHitSplitsBetweenShieldAndHealth) {
  const struct {
    float shield, maxPierce, amount, pierce;
    bool ambush;
    float shieldPart, healthPart;
  } cases[] = {
      {50, 1, 30, 0, false, 30, 0},        // the shield takes it all
      {10, 1, 30, 0, false, 10, 20},       // the rest goes through
      {50, 1, 30, 0.5f, false, 15, 15},    // half pierces, whole points
      {50, 1, 5, 0.5f, false, 3, 2},       // floor(2.5) pierces
      {50, 0.2f, 30, 0.5f, false, 24, 6},  // the character caps the pierce
      {50, 1, 30, 0, true, 0, 30},         // an ambush passes the shield
      {0, 1, 30, 0, false, 0, 30},         // no shield
  };
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  for (const auto& t : cases) {
    v.m_fShield = t.shield;
    v.m_fShieldMaxPierce = t.maxPierce;
    const SDamageResult result = v.ComputeDamage(SVitalsHit(t.amount, t.pierce, t.ambush).message);
    EXPECT_EQ(result.m_fShieldPart, t.shieldPart) << t.shield << " " << t.amount << " " << t.pierce;
    EXPECT_EQ(result.m_fHealthPart, t.healthPart) << t.shield << " " << t.amount << " " << t.pierce;
    EXPECT_EQ(v.m_fShield, t.shield) << "computing changes nothing";
  }
}

TEST(CharacterVitalsTest, AProtectedCharacterTakesNothing) {
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  v.m_fShield = 10;
  v.m_bNoDamage = 1;
  SDamageResult result = v.ComputeDamage(SVitalsHit(30, 0).message);
  EXPECT_EQ(result.m_fShieldPart + result.m_fHealthPart, 0.0f);
  EXPECT_EQ(result.m_uSurface, SDamageResult::kNoSurface);
  v.m_bNoDamage = 0;
  ASSERT_TRUE(v.SetStatusEffect(CCharacterVitals::kStatusRespawnCloak, 2.0f));
  result = v.ComputeDamage(SVitalsHit(30, 0).message);
  EXPECT_EQ(result.m_fShieldPart + result.m_fHealthPart, 0.0f);
  EXPECT_EQ(result.m_uSurface, SDamageResult::kSurfaceMetal);
}

TEST(CharacterVitalsTest, AHitThatKillsCountsOnceAndEndsFreezeAndShock) {
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  v.m_fHealth = v.m_fMaxHealth = 10;
  v.m_fShield = v.m_fMaxShield = 4;
  v.m_fShieldDelay = 3;
  for (u32 kind : {3u, 4u, 11u}) v.SetAfflictionTimer(kind, 1.0f);
  const SVitalsHit hit(30, 0);
  v.ApplyDamage(v.ComputeDamage(hit.message), hit.message);
  EXPECT_EQ(v.m_fShield, 0.0f);
  EXPECT_EQ(v.m_fShieldDelayTimer, 3.0f);
  EXPECT_EQ(v.m_fHealth, 0.0f) << "never below 0";
  EXPECT_EQ(v.m_uDeathCount, 1u);
  EXPECT_FALSE(v.IsAfflicted(4));
  EXPECT_FALSE(v.IsAfflicted(11));
  EXPECT_TRUE(v.IsAfflicted(3)) << "burning goes on";

  // Immortal: one point is always left.
  TSmartPtr<CGameCharacter> other = MakeBareCharacter();
  CCharacterVitals& w = other->GetVitals();
  w.m_fHealth = w.m_fMaxHealth = 10;
  w.m_bImmortal = 1;
  w.ApplyDamage(w.ComputeDamage(hit.message), hit.message);
  EXPECT_EQ(w.m_fHealth, 1.0f);
  EXPECT_EQ(w.m_uDeathCount, 0u);
}

TEST(CharacterVitalsTest, StatusEffectsLengthenNeverShortenAndEndOnTheTick) {
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  EXPECT_TRUE(v.SetStatusEffect(CCharacterVitals::kStatusInvisible, 1.0f));
  EXPECT_EQ(c->m_fCloak, 1.0f);
  EXPECT_FALSE(v.SetStatusEffect(CCharacterVitals::kStatusInvisible, 0.5f));
  EXPECT_EQ(v.m_afStatusTimers[CCharacterVitals::kStatusInvisible], 1.0f);
  v.Update(0.75f);
  EXPECT_FLOAT_EQ(v.GetStatusEffectFraction(CCharacterVitals::kStatusInvisible), 0.25f);
  EXPECT_TRUE(c->HasStatusEffect(CCharacterVitals::kStatusInvisible));
  v.Update(0.5f);
  EXPECT_FALSE(c->HasStatusEffect(CCharacterVitals::kStatusInvisible));
  EXPECT_EQ(v.m_uStatuses, 0u);
  EXPECT_EQ(c->m_fCloak, 0.0f) << "the cloak goes with the effect";

  EXPECT_TRUE(v.SetStatusEffect(4, 2.0f));
  v.ClearStatuses();
  EXPECT_FALSE(v.HasStatusEffect(4));
  EXPECT_EQ(v.GetStatusEffectFraction(4), 0.0f);
}

TEST(CharacterVitalsTest, AnEndingAfflictionStartsItsFollowUpInTheSameTickOrder) {
  // A follow-up of a later kind is counted down in the tick that starts it;
  // one of an earlier kind waits for the next tick.
  const struct {
    u32 kind, next;
    float left;
  } cases[] = {{8, 10, 1.9f}, {9, 1, 1.5f}, {2, 1, 1.0f}};
  for (const auto& t : cases) {
    for (bool immortal : {false, true}) {
      TSmartPtr<CGameCharacter> c = MakeBareCharacter();
      CCharacterVitals& v = c->GetVitals();
      v.m_bImmortal = immortal ? 1 : 0;
      v.SetAfflictionTimer(t.kind, 0.05f);
      v.Update(0.1f);
      EXPECT_FALSE(v.IsAfflicted(t.kind)) << t.kind;
      EXPECT_EQ(v.IsAfflicted(t.next), !immortal) << t.kind;
      EXPECT_NEAR(v.m_afAfflictionTimers[t.next], immortal ? 0.0f : t.left, 1e-6f) << t.kind;
    }
  }
}

TEST(CharacterVitalsTest, AHealOverTimeHandsOutItsAmountAndStops) {
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  v.m_fMaxHealth = 100;
  v.m_fHealth = 50;
  EXPECT_TRUE(v.Heal(true, 0.3f, 2.0f));
  v.Update(1.0f);
  EXPECT_FLOAT_EQ(v.m_fHealth, 65.0f);
  v.Update(5.0f);
  EXPECT_FLOAT_EQ(v.m_fHealth, 80.0f) << "no more than the heal";
  EXPECT_EQ(v.m_fHealTime, 0.0f);
  v.m_fHealth = 100;
  EXPECT_FALSE(v.Heal(true, 0.3f, 0.0f)) << "nothing missing";
  v.m_fShield = v.m_fMaxShield = 10;
  EXPECT_FALSE(v.AddShield(5));
}

TEST(CharacterVitalsTest, KindsOutOfRangeChangeNothing) {
  TSmartPtr<CGameCharacter> c = MakeBareCharacter();
  CCharacterVitals& v = c->GetVitals();
  for (u32 kind : {CCharacterVitals::kStatusCount, 99u, static_cast<u32>(-1)}) {
    EXPECT_FALSE(v.SetStatusEffect(kind, 5.0f)) << kind;
    v.ClearStatusEffect(kind);
    EXPECT_FALSE(v.HasStatusEffect(kind)) << kind;
    EXPECT_EQ(v.GetStatusEffectFraction(kind), 0.0f) << kind;
  }
  // Script afflictions arrive unchecked: a bad kind is dropped.
  for (i32 kind : {-1, static_cast<i32>(CCharacterVitals::kAfflictionCount), 1000}) {
    v.AfflictFromScript(kind, 5.0f);
    EXPECT_FALSE(v.IsAfflicted(static_cast<u32>(kind))) << kind;
  }
  EXPECT_EQ(v.m_uAfflictions, 0u);
  EXPECT_EQ(v.m_uStatuses, 0u);
}

}  // namespace
}  // namespace vost::test
