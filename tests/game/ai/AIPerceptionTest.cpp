// The AI's memory: refreshing a record, the life of a stimulus, the enemy
// entry, the gains of the update by kind, choosing the noticed and threat
// records, forgetting, and an enemy in view worked through whole thinks.

#include "PerceptionFixtures.h"

#include <cmath>

namespace vost::test {
namespace {

// Feeds the AI's senses by hand and checks the memory they build. A stimulus waits in a list until
// ProcessStimuli() turns it into a perception record; SelectTargets() then picks the noticed and
// the threat record, and UpdatePerceptions() moves awareness and threat and drops what is no
// longer believed. Many tests call a single step and set ages or levels directly to skip the
// waiting, while others run the four steps in order through Think(). Time advances only by the
// step passed in, here a sixtieth of a second.
constexpr float kThink = 1.0f / 60.0f;

// Adds a think without decisions, so that a record changes through the senses alone, and a lookup
// in the memory.
class AIPerceptionTest : public PerceptionFixture {
 protected:
  /// One think's perception steps, the brain's decisions left out.
  static void Think(CAIController& ai) {
    ai.m_Senses.Perceive(kThink);
    ai.m_Senses.ProcessStimuli(kThink);
    // Selection must come before the update: a faded record survives the update only while it is
    // held as noticed or threat.
    ai.m_Senses.SelectTargets();
    ai.m_Senses.UpdatePerceptions(kThink);
  }
  // The kind is part of the search because one object can have several records, such as an alarm
  // and an enemy after a blast. The result is null without a match, and it is a plain pointer,
  // good only until the record is dropped.
  static CAIPerception* Record(CAIController& ai, const CWorldObject* object, i32 kind = kPerceptionEnemy) {
    for (const TSmartPtr<CAIPerception>& record : ai.m_Senses.m_aPerceptions) {
      if (record->m_pPerceived.Get() == object && record->m_eKind == kind) return record.Get();
    }
    return nullptr;
  }
};

TEST_F(AIPerceptionTest, ARefreshMovesTheRecordUnlessItIsWatched) {
  // A floor value of 128 puts the cell's ground at height 0.5, which the expected cell positions
  // below rely on.
  Cell(3, 4).m_iFloor = 128;
  CAIPerception record(nullptr, kPerceptionEnemy, m_pWorld.Get());
  record.Refresh(true, {3.2f, 0.4f, 4.9f}, {1, 0, 0}, false, 0.3f);
  EXPECT_EQ(record.m_vLastKnownPos, (Vec3{3.2f, 0.4f, 4.9f}));
  EXPECT_EQ(record.m_vEstimatedPos, record.m_vLastKnownPos);
  // The cell position is the centre of the cell at floor height: x 3.2 and z 4.9 lie in cell (3,
  // 4), which gives 3.5 and 4.5, and the reported height 0.4 becomes 0.5.
  EXPECT_EQ(record.m_vLastKnownCell, (Vec3{3.5f, 0.5f, 4.5f}));
  EXPECT_EQ(record.m_vEstimatedCell, record.m_vLastKnownCell);
  EXPECT_EQ(record.m_fAwareness, 0.3f);
  EXPECT_EQ(record.m_bEverSeen, 0);

  // Search flags: kept by a report without sight within 1 m of the last
  // known cell, cleared beyond it, by a sighting and by a new record.
  struct SCase {
    Vec3 position;
    bool isNew, visible, kept;
  };
  // The first two rows lie 0.9 from the cell's centre, one sideways and one upward, and the third
  // 1.1. The last two report the centre itself, so that only the sighting or the new record can
  // clear the flags.
  const SCase cases[] = {
      {{4.4f, 0.5f, 4.5f}, false, false, true},  {{3.5f, 1.4f, 4.5f}, false, false, true},
      {{4.6f, 0.5f, 4.5f}, false, false, false}, {{3.5f, 0.5f, 4.5f}, false, true, false},
      {{3.5f, 0.5f, 4.5f}, true, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << " new " << c.isNew);
    CAIPerception probe(nullptr, kPerceptionEnemy, m_pWorld.Get());
    probe.Refresh(true, {3.5f, 0.5f, 4.5f}, {}, false, 0.0f);
    // Set after the first refresh, because a refresh of a new record clears both flags.
    probe.m_bSearched = probe.m_bSearchedAgain = 1;
    probe.Refresh(c.isNew, c.position, {}, c.visible, 0.0f);
    EXPECT_EQ(probe.m_bSearched, c.kept ? 1 : 0);
    EXPECT_EQ(probe.m_bSearchedAgain, c.kept ? 1 : 0);
  }

  // Seen this frame: a report without sight only raises the awareness.
  record.Refresh(false, {3.5f, 0.5f, 4.5f}, {}, true, 0.2f);
  EXPECT_EQ(record.m_bEverSeen, 1);
  // A marker: the timer must still read 0.5 after the report, which shows that a report without
  // sight does not count as an update of a watched record.
  record.m_fSinceUpdate = 0.5f;
  record.Refresh(false, {8, 0, 8}, {0, 0, 1}, false, 0.7f);
  EXPECT_EQ(record.m_vLastKnownPos, (Vec3{3.5f, 0.5f, 4.5f}));
  EXPECT_EQ(record.m_vHeading, (Vec3{}));
  EXPECT_EQ(record.m_fSinceUpdate, 0.5f);
  EXPECT_EQ(record.m_bVisible, 1);
  EXPECT_EQ(record.m_fAwareness, 0.7f);
}

TEST_F(AIPerceptionTest, AStimulusActsFromSeventyMillisecondsForAboutASecond) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {20, 0, 20});
  CAIController& ai = *guard.GetAI();
  // The reported place differs from where the enemy stands, so the record's position shows which
  // of the two was used.
  ai.m_Senses.AddStimulus(&enemy, kStimulusContact, {3, 0, 3}, {}, false, 0.5f);
  for (u32 think = 1; think <= 66; ++think) {
    ai.m_Senses.ProcessStimuli(kThink);
    SCOPED_TRACE(think);
    // 4 thinks are 0.067 s; after 64 the stimulus is 1.067 s old.
    EXPECT_EQ(Record(ai, &enemy) != nullptr, think >= 5);
    EXPECT_EQ(ai.m_Senses.m_aStimuli.GetCount(), think <= 64 ? 1u : 0u);
  }
  // The record outlives its stimulus, which is gone since think 65.
  const CAIPerception* record = Record(ai, &enemy);
  ASSERT_NE(record, nullptr);
  // Still the reported strength after some sixty thinks: a stimulus does not add to the record
  // again and again, and the fading belongs to UpdatePerceptions(), which is not run here.
  EXPECT_EQ(record->m_fAwareness, 0.5f);
  EXPECT_EQ(record->m_fThreat, 0.5f);
  EXPECT_EQ(record->m_vLastKnownPos, (Vec3{3, 0, 3}));
}

TEST_F(AIPerceptionTest, ReportsOfOneSourceAndKindAddUpInOneStimulus) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {20, 0, 20});
  CAIController& ai = *guard.GetAI();
  // A stimulus without a source is dropped at once.
  ai.m_Senses.AddStimulus(nullptr, kStimulusShot, {}, {}, false, 1.0f);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  ai.m_Senses.AddStimulus(&enemy, kStimulusShot, {1, 0, 0}, {0, 0, 1}, true, 0.7f);
  // Aged by hand, so that the 0 below can only come from the second report.
  ai.m_Senses.m_aStimuli[0]->m_fSinceRefresh = 0.8f;
  ai.m_Senses.AddStimulus(&enemy, kStimulusShot, {2, 0, 0}, {1, 0, 0}, false, 0.7f);
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);
  const CAIStimulus& shot = *ai.m_Senses.m_aStimuli[0];
  // 0.7 and 0.7 make 1.4, limited to 1. Only the strength adds up; position, direction and
  // directness are those of the latest report.
  EXPECT_EQ(shot.m_fStrength, 1.0f);
  EXPECT_EQ(shot.m_fSinceRefresh, 0.0f);
  EXPECT_EQ(shot.m_vPos, (Vec3{2, 0, 0}));
  EXPECT_EQ(shot.m_vDir, (Vec3{1, 0, 0}));
  EXPECT_EQ(shot.m_bDirect, 0);

  // A report is stored as a contact; another kind is another stimulus.
  ai.m_Senses.AddStimulus(&enemy, kStimulusReport, {4, 0, 0}, {}, true, 0.4f);
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 2u);
  EXPECT_EQ(ai.m_Senses.m_aStimuli[1]->m_eKind, kStimulusContact);
  EXPECT_EQ(ai.m_Senses.m_aStimuli[1]->m_fStrength, 0.4f);
  // An ignored stimulus of the source blocks every new one from it.
  ai.m_Senses.m_aStimuli[1]->m_bIgnored = 1;
  ai.m_Senses.AddStimulus(&enemy, kStimulusHit, {}, {}, false, 1.0f);
  // The ignored stimulus is a contact and the new one a hit, so the block goes by source and not
  // by kind.
  EXPECT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 2u);
}

TEST_F(AIPerceptionTest, EachStimulusKindActsOnTheMemory) {
  struct SCase {
    const char* name;
    i32 kind;
    bool enemy, dead, faded, direct;
    i32 recordKind;  // -1: no record
    float awareness, threat, alertness;
    bool atSource, ignored;
  };
  // Each row reports strength 0.5 at (3, 0, 4) from a source standing at (9, 0, 9). A contact or a
  // shot passes on the full 0.5, the quiet noise ends at 0.05, the casualty's disturbance at 0.4
  // and the hit at 0.8. Of these kinds, the noise and the shot also raise the alertness, to 0.6.
  const SCase cases[] = {
      {"quiet noise", kStimulusQuietNoise, true, false, false, false, kPerceptionEnemy, 0.05f, 0.05f, 0.6f, false,
       false},
      {"casualty", kStimulusCasualty, false, false, false, true, kPerceptionDisturbance, 0.4f, 0.0f, 0.0f, false,
       false},
      {"faded casualty", kStimulusCasualty, false, true, true, true, -1, 0, 0, 0, false, true},
      {"shot", kStimulusShot, true, false, false, false, kPerceptionEnemy, 0.5f, 0.5f, 0.6f, true, false},
      {"contact", kStimulusContact, true, false, false, true, kPerceptionEnemy, 0.5f, 0.5f, 0.0f, false, false},
      {"dead contact", kStimulusContact, true, true, false, true, -1, 0, 0, 0, false, true},
      {"friendly contact", kStimulusContact, false, false, false, true, -1, 0, 0, 0, false, false},
      {"hit", kStimulusHit, true, false, false, false, kPerceptionEnemy, 0.8f, 0.8f, 0.0f, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New characters in each row keep one row's memory out of the next. Those of earlier rows stay
    // in the world unnoticed, since Perceive() is not called.
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& source = Live(c.enemy ? kFactionArtemis : kFactionBandit, {9, 0, 9});
    if (c.dead) Kill(source);
    if (c.faded) source.GetLook().m_fDeadFade = 1.0f;
    CAIController& ai = *guard.GetAI();
    ai.m_Senses.AddStimulus(&source, c.kind, {3, 0, 4}, {0, 0, 1}, c.direct, 0.5f);
    // Old enough to act at once, and still well within its life of about a second.
    ai.m_Senses.m_aStimuli[0]->m_fAge = 0.5f;
    ai.m_Senses.ProcessStimuli(kThink);
    // No record does not always mean ignored: the dead contact and the faded casualty are marked,
    // the friendly contact is not. The mark matters later, as it blocks every new stimulus from
    // that source.
    EXPECT_EQ(ai.m_Senses.m_aStimuli[0]->m_bIgnored, c.ignored ? 1 : 0);
    EXPECT_EQ(ai.m_Senses.m_fAlertness, c.alertness);
    if (c.recordKind < 0) {
      EXPECT_TRUE(ai.m_Senses.m_aPerceptions.IsEmpty());
      continue;
    }
    ASSERT_EQ(ai.m_Senses.m_aPerceptions.GetCount(), 1u);
    const CAIPerception& record = *ai.m_Senses.m_aPerceptions[0];
    EXPECT_EQ(record.m_eKind, c.recordKind);
    EXPECT_EQ(record.m_pPerceived.Get(), &source);
    EXPECT_FLOAT_EQ(record.m_fAwareness, c.awareness);
    EXPECT_FLOAT_EQ(record.m_fThreat, c.threat);
    // A shot places the record at the shooter itself; the other kinds use the reported position.
    EXPECT_EQ(record.m_vLastKnownPos, (c.atSource ? Vec3{9, 0, 9} : Vec3{3, 0, 4}));
    // A direct stimulus counts as sight only for an enemy record, so the direct casualty stays
    // unseen.
    EXPECT_EQ(record.m_bVisible, c.direct && c.recordKind == kPerceptionEnemy ? 1 : 0);
  }
}

TEST_F(AIPerceptionTest, OnlyALivingEnemyIsSensed) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& friendly = Live(kFactionBandit, {2, 0, 0});
  CGameCharacter& enemy = Live(kFactionArtemis, {4, 0, 0});
  CGameCharacter& dead = Live(kFactionArtemis, {6, 0, 0});
  Kill(dead);
  CAIController& ai = *guard.GetAI();
  ai.m_Senses.SenseEnemy(&friendly, {2, 0, 0}, {}, true, 0.5f);
  ai.m_Senses.SenseEnemy(&dead, {6, 0, 0}, {}, true, 0.5f);
  ai.m_Senses.SenseEnemy(nullptr, {}, {}, true, 0.5f);
  EXPECT_TRUE(ai.m_Senses.m_aPerceptions.IsEmpty());
  ai.m_Senses.SenseEnemy(&enemy, {4, 0, 0}, {}, true, 0.8f);
  ai.m_Senses.SenseEnemy(&enemy, {5, 0, 0}, {}, true, 0.3f);
  ASSERT_EQ(ai.m_Senses.m_aPerceptions.GetCount(), 1u);
  const CAIPerception& record = *ai.m_Senses.m_aPerceptions[0];
  EXPECT_EQ(record.m_pPerceived.Get(), &enemy);
  EXPECT_EQ(record.m_pWorld, m_pWorld.Get());
  EXPECT_EQ(record.m_vLastKnownPos, (Vec3{5, 0, 0}));
  // The weaker second sensing moves the record to (5, 0, 0) but does not lower threat or
  // awareness, which keep the higher 0.8.
  EXPECT_EQ(record.m_fThreat, 0.8f);
  EXPECT_EQ(record.m_fAwareness, 0.8f);
}

TEST_F(AIPerceptionTest, TheUpdateGainsByKind) {
  CGameCharacter& guard = Live(kFactionBandit, {0, 0, 0});
  CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, 6});
  CAIController& ai = *guard.GetAI();
  struct SCase {
    const char* name;
    i32 kind;
    bool visible, aiming, reloading;
    Vec3 aim;
    float threat;
    float awareness, newThreat;
  };
  // dt 0.1 from awareness 0.5: 0.475 plus a tenth of the gain; threat
  // moves by a tenth of (awareness - 0.75) within 0..cap. Aimed straight at
  // the guard (the height of the aim does not count): 1.6, clamped to 1.
  const Vec3 atGuard{0, 0.3f, -1};
  const Vec3 away{0, 0, 1};
  // The gains per second behind these rows are 0.5 for sight, 1 more when aimed at and 1 less
  // while reloading; an alarm has 3 and a disturbance 2, each less the 0.1 s since its refresh.
  // The alarm thus ends at 0.475 + 0.1 * 2.9 = 0.765. The threat is capped at 5 for an enemy,
  // hence 6 falling to 5, and at 0 for the other kinds.
  const SCase cases[] = {
      {"unseen", kPerceptionEnemy, false, false, false, atGuard, 1.0f, 0.475f, 0.9725f},
      {"seen", kPerceptionEnemy, true, false, false, atGuard, 1.0f, 0.525f, 0.9775f},
      {"aimed at", kPerceptionEnemy, true, true, false, atGuard, 1.0f, 0.625f, 0.9875f},
      {"aimed away", kPerceptionEnemy, true, true, false, away, 6.0f, 0.525f, 5.0f},
      {"reloading", kPerceptionEnemy, true, false, true, atGuard, 1.0f, 0.425f, 0.9675f},
      {"alarm", kPerceptionAlarm, false, false, false, atGuard, 2.0f, 0.765f, 0.0f},
      {"disturbance", kPerceptionDisturbance, false, false, false, atGuard, 2.0f, 0.665f, 0.0f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    ai.m_Senses.m_aPerceptions.Clear();
    CAIPerception& record = *ai.m_Senses.AddPerception(&enemy, c.kind);
    record.Refresh(true, {0, 0, 6}, {0, 0, 0.5f}, c.visible, 0.5f);
    record.m_fThreat = c.threat;
    enemy.GetMotion().m_bAiming = c.aiming ? 1 : 0;
    enemy.GetPuppet()->m_vAim = c.aim;
    enemy.GetPuppet()->m_fReloadTime = c.reloading ? 1.0f : 0.0f;
    ai.m_Senses.UpdatePerceptions(0.1f);
    EXPECT_NEAR(record.m_fAwareness, c.awareness, 1e-5f);
    EXPECT_NEAR(record.m_fThreat, c.newThreat, 1e-5f);
    EXPECT_NEAR(record.m_fSinceUpdate, 0.1f, 1e-6f);
  }
  // A disturbance is believed 5 headings behind its last known cell.
  const CAIPerception& disturbance = *ai.m_Senses.m_aPerceptions[0];
  // The last known cell's centre is (0.5, 0, 6.5), and five headings of 0.5 take 2.5 off z,
  // leaving 4.0.
  EXPECT_EQ(disturbance.m_vEstimatedPos, (Vec3{0.5f, 0.0f, 4.0f}));
  EXPECT_EQ(disturbance.m_vEstimatedCell, (Vec3{0.5f, 0.0f, 4.5f}));

  // An alarm's gain runs out 3 s after its refresh; a disturbance with no
  // heading stays at its cell's centre.
  ai.m_Senses.m_aPerceptions.Clear();
  CAIPerception& alarm = *ai.m_Senses.AddPerception(&enemy, kPerceptionAlarm);
  alarm.Refresh(true, {0, 0, 6}, {}, false, 0.5f);
  // The step makes it 3.6 s, past the alarm's 3. The gain stops at 0 instead of turning negative,
  // so only the normal fading to 0.475 remains.
  alarm.m_fSinceUpdate = 3.5f;
  CAIPerception& still = *ai.m_Senses.AddPerception(&guard, kPerceptionDisturbance);
  still.Refresh(true, {2.2f, 0, 2.7f}, {}, false, 0.5f);
  ai.m_Senses.UpdatePerceptions(0.1f);
  EXPECT_NEAR(alarm.m_fAwareness, 0.475f, 1e-6f);
  EXPECT_EQ(still.m_vEstimatedPos, (Vec3{2.5f, 0, 2.5f}));
}

TEST_F(AIPerceptionTest, TheHoldersKeepTheirPlaceUntilBeaten) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& a = Live(kFactionArtemis, {3, 0, 0});
  CGameCharacter& b = Live(kFactionArtemis, {5, 0, 0});
  CAIController& ai = *guard.GetAI();
  CAIPerception& first = *ai.m_Senses.AddPerception(&a, kPerceptionEnemy);
  CAIPerception& second = *ai.m_Senses.AddPerception(&b, kPerceptionEnemy);
  first.m_fThreat = second.m_fThreat = 1.0f;
  first.m_fAwareness = 0.2f;
  second.m_fAwareness = 0.6f;
  // The second record starts as the holder at equal threat, so the first must not replace it
  // merely by coming earlier in the list.
  ai.m_Senses.m_pThreat = &second;
  ai.m_Senses.SelectTargets();
  EXPECT_EQ(ai.m_Senses.m_pThreat.Get(), &second);
  EXPECT_EQ(ai.m_Senses.m_pNoticed.Get(), &second);
  // The sum runs over both records, 0.2 + 0.6, not just the chosen one.
  EXPECT_FLOAT_EQ(ai.m_Senses.m_fAwarenessSum, 0.8f);
  first.m_fThreat = 1.5f;
  ai.m_Senses.SelectTargets();
  EXPECT_EQ(ai.m_Senses.m_pThreat.Get(), &first);

  // A dead enemy goes at the next update even as the threat; a faded
  // record goes unless it is held.
  Kill(a);
  // Faded to nothing, this record now survives only because it is the noticed one.
  second.m_fThreat = 0.0f;
  second.m_fAwareness = 0.0f;
  ai.m_Senses.UpdatePerceptions(kThink);
  ASSERT_EQ(ai.m_Senses.m_aPerceptions.GetCount(), 1u);
  EXPECT_EQ(ai.m_Senses.m_pThreat.Get(), nullptr);
  EXPECT_EQ(ai.m_Senses.m_pNoticed.Get(), &second);
  // Nothing selects again before the next update, so the record is no longer held and goes.
  ai.m_Senses.m_pNoticed.Reset();
  ai.m_Senses.UpdatePerceptions(kThink);
  EXPECT_TRUE(ai.m_Senses.m_aPerceptions.IsEmpty());
}

TEST_F(AIPerceptionTest, AShotFromAnObjectMakesADisturbanceThatGoesWithIt) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CAIController& ai = *guard.GetAI();
  TSmartPtr<CWorldObject> turret(new CWorldObject());
  ai.m_Senses.AddStimulus(turret.Get(), kStimulusShot, {4, 0, 4}, {0.2f, 0, 0}, false, 1.0f);
  // The stimulus acts on the fifth think, so the record has been through exactly one update when
  // it is checked.
  for (u32 think = 0; think < 5; ++think) Think(ai);
  const CAIPerception* record = Record(ai, turret.Get(), kPerceptionDisturbance);
  ASSERT_NE(record, nullptr);
  // A shot of strength 1 gives a disturbance 0.8. The one update adds the gain of 2 less the time
  // since the refresh, minus the fading of 0.25 a second, for a single think.
  EXPECT_NEAR(record->m_fAwareness, 0.8f + (2.0f - 0.25f - kThink) * kThink, 1e-5f);
  // The centre of the reported cell is (4.5, 0, 4.5), and five headings of 0.2 take 1 off x.
  EXPECT_EQ(record->m_vEstimatedPos, (Vec3{3.5f, 0, 4.5f}));
  turret.Reset();
  ai.m_Senses.m_pNoticed.Reset();
  Think(ai);
  EXPECT_TRUE(ai.m_Senses.m_aPerceptions.IsEmpty());
  // A source gone before the think makes a record that goes in that think.
  ai.m_Senses.m_aStimuli.Clear();
  TSmartPtr<CWorldObject> other(new CWorldObject());
  ai.m_Senses.AddStimulus(other.Get(), kStimulusShot, {4, 0, 4}, {}, false, 1.0f);
  ai.m_Senses.m_aStimuli[0]->m_fAge = 0.5f;
  other.Reset();
  ai.m_Senses.ProcessStimuli(kThink);
  // The stimulus still makes a record although its source is gone; it is the update two lines on
  // that removes it.
  EXPECT_EQ(ai.m_Senses.m_aPerceptions.GetCount(), 1u);
  ai.m_Senses.SelectTargets();
  ai.m_Senses.UpdatePerceptions(kThink);
  EXPECT_TRUE(ai.m_Senses.m_aPerceptions.IsEmpty());
}

TEST_F(AIPerceptionTest, ABlastRaisesAnAlarmAndPlacesItsMaker) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {20, 0, 20});
  CAIController& ai = *guard.GetAI();
  ai.m_Senses.AddStimulus(&enemy, kStimulusBlast, {6, 0, 2}, {2, 0, 1}, false, 1.0f);
  ai.m_Senses.m_aStimuli[0]->m_fAge = 0.5f;
  ai.m_Senses.ProcessStimuli(kThink);
  EXPECT_EQ(ai.m_Senses.m_fAlertness, 1.0f);
  const CAIPerception* alarm = Record(ai, &enemy, kPerceptionAlarm);
  const CAIPerception* maker = Record(ai, &enemy, kPerceptionEnemy);
  ASSERT_TRUE(alarm && maker);
  EXPECT_EQ(alarm->m_fAwareness, 0.99f);
  EXPECT_EQ(alarm->m_fThreat, 0.0f);
  // The maker is placed one direction vector back from the blast: (6, 0, 2) less (2, 0, 1). The
  // alarm and the maker are separate records of the same object.
  EXPECT_EQ(maker->m_vLastKnownPos, (Vec3{4, 0, 1}));
  EXPECT_EQ(maker->m_fThreat, 0.5f);
}

TEST_F(AIPerceptionTest, AnEnemyInViewIsFirmlyNoticedAboutASecondAfterItsFirstRefresh) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& enemy = Live(kFactionArtemis, {5.5f, 0, 0.5f});
  CAIController& ai = *guard.GetAI();
  u32 think = 0;
  u32 firstRefresh = 0;
  const CAIPerception* record = nullptr;
  for (; think < 200; ++think) {
    Think(ai);
    record = Record(ai, &enemy);
    // Zero serves as "not yet", which works because a stimulus needs several thinks to act and no
    // record can appear at think 0.
    if (record && !firstRefresh) firstRefresh = think;
    if (record && record->m_fAwareness >= 0.75f) break;
  }
  ASSERT_NE(record, nullptr);
  EXPECT_GE(firstRefresh, 4u);
  // This fits a climb from 0.5 to 0.75 at a net 0.25 a second, sight's 0.5 less the fading of
  // 0.25. The tolerance allows one think either way.
  EXPECT_NEAR(static_cast<float>(think - firstRefresh), 60.0f, 1.0f);
  EXPECT_EQ(record->m_bVisible, 1);
  EXPECT_EQ(ai.m_Senses.m_pThreat.Get(), record);
  const float threat = record->m_fThreat;
  for (u32 i = 0; i < 60; ++i) Think(ai);
  // Threat grows by the awareness above 0.75. Over this second that excess climbs from 0 to about
  // 0.25, which adds roughly 0.125, a little more than the 0.1 asked for.
  EXPECT_GT(record->m_fThreat, threat + 0.1f);
  EXPECT_NEAR(record->m_fAwareness, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace vost::test
