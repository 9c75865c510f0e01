// The combat states: their start and common update, the alarm rule, the
// firing positions they seek, the cover at that position, fleeing, the
// hunt's search for a lost threat and when they aim or shoot.

#include "AIActionTestSupport.h"
#include "ai/AIController.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

// Drives the combat states of one guard against one enemy through hand-called Start and Update,
// then checks the timers, helper actions, speech and alert state they leave on the guard's
// controller. Perceive plants the record that the states read as noticed and feared, and must come
// before Start, because a start with no perception does nothing. Arm supplies the weapon without
// which no firing position is sought. The states share the controller's search, aim and shoot
// actions, so tests that run several cases reset these in between, or one case would see what the
// last one left running.
class CombatStateTest : public ActionFixture {
 protected:
  // A quarter second is exact in binary, so timers counted down in these steps can be compared
  // with EXPECT_EQ without rounding error.
  static constexpr float kStep = 0.25f;

  CombatStateTest() {
    Load(VOST_SOURCE_DIR "/tests/game/ai/data/combat", "combat.hxx");
    // Sixteen by ten cells, x from -2 to 13 and z from -4 to 5. The guard's cell (0, 0), the
    // enemy's (8, 0) and the hiding cell (6, 3) of the hunt test all lie inside.
    for (i32 x = -2; x < 14; ++x) {
      for (i32 z = -4; z < 6; ++z) Cell(x, z);
    }
  }

  /// A record of `kind` about the enemy where it stands, both noticed and
  /// feared.
  CAIPerception* Perceive(i32 kind, bool visible = true) {
    CAIPerception* record = AI().m_Senses.AddPerception(m_pEnemy.Get(), kind);
    const Vec3 at = m_pEnemy->GetPosition();
    record->m_vLastKnownPos = record->m_vEstimatedPos = at;
    record->m_vLastKnownCell = record->m_vEstimatedCell = m_pWorld->m_Grid.GetCellPosition(CellKey(at));
    record->m_bVisible = visible ? 1 : 0;
    // A test that needs the two to differ overwrites one after this call, as the alarm test does
    // when it makes the enemy the threat again.
    AI().m_Senses.m_pNoticed = record;
    AI().m_Senses.m_pThreat = record;
    return record;
  }
  /// The rifle of combat.hxx as the current weapon.
  void Arm() {
    TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
    weapon->m_pWeaponDef = KindCast<CDBGameWeaponDef>(Node("/combat_tests.rifle").Get());
    // ASSERT_NE compiles only in a function returning void, so Arm must stay one. On failure it
    // leaves Arm alone, before the weapon is appended, and the calling test continues.
    ASSERT_NE(weapon->m_pWeaponDef, nullptr);
    m_pSelf->GetGear().m_aWeapons.Append(weapon);
    // Index 0 is the rifle only while the gear was empty before, so call this once per test.
    m_pSelf->GetGear().m_iCurrentWeapon = 0;
  }
  static u32 CellKey(const Vec3& at) { return CWorldGrid::KeyFromPoint(at.x, at.z); }
  CAIController& AI() { return m_pSelf->AI(); }
  const SAISpeechLine& Line(u32 line) { return AI().m_aSpeech[line]; }
  CAIToken Enemy() { return CAIToken(m_pEnemy.Get()); }

  // Both characters are placed by member initialisers, which run before the constructor body and
  // so before the definitions are loaded and the cells made.
  TSmartPtr<CActionCharacter> m_pSelf = Place({0.5f, 0.0f, 0.5f});
  TSmartPtr<CActionCharacter> m_pEnemy = Place({8.5f, 0.0f, 0.5f});
};

TEST_F(CombatStateTest, TheFourStatesJoinTheBehaviourListInRegistrationOrder) {
  std::vector<std::string> combat;
  for (const std::string& name : Names(AI().m_pBehaviourTasks)) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Other behaviours between the combat states do not disturb the comparison.
    if (name.rfind("Combat", 0) == 0) combat.push_back(name);
  }
  EXPECT_EQ(combat, (std::vector<std::string>{"CombatHunt", "CombatFlank", "CombatFlee", "CombatAttack"}));
  EXPECT_TRUE(AI().m_CombatHunt.m_bExclusive);
}

TEST_F(CombatStateTest, AStartForTheRunningTokenKeepsTheTimersAnotherResetsThem) {
  CAICombatAttack& attack = AI().m_CombatAttack;
  attack.Start(Enemy());
  EXPECT_FALSE(attack.IsRunning()) << "no perception: nothing starts";

  Perceive(kPerceptionEnemy);
  // Both actions are set running first, so that the checks below show the start of the state
  // clearing them.
  AI().m_Goto.Start({3, 0, 3}, m_Token, 1.0f);
  AI().m_ThinkFindThreat.Start({5, 0, 0}, Enemy());
  attack.Start(Enemy());
  ASSERT_TRUE(attack.IsRunningFor(Enemy()));
  EXPECT_FALSE(AI().m_Goto.IsRunning());
  EXPECT_FALSE(AI().m_Goto.IsDoneFor(m_Token)) << "Goto is reset, not merely stopped";
  EXPECT_FALSE(AI().m_ThinkFindThreat.IsRunning());
  EXPECT_EQ(attack.m_vThreatPos, (Vec3{8.5f, 0.0f, 0.5f}));

  // Nonzero values, each different, tell a kept timer from one that was reset or mixed up with
  // another.
  attack.m_fReposTimer = 3.0f;
  attack.m_fCoverTimer = 1.0f;
  attack.m_fCoverDelay = 4.0f;
  attack.m_fTime = 7.0f;
  attack.Start(Enemy());
  EXPECT_EQ(attack.m_fReposTimer, 3.0f);
  EXPECT_EQ(attack.m_fCoverTimer, 1.0f);
  EXPECT_EQ(attack.m_fCoverDelay, 4.0f);
  EXPECT_EQ(attack.m_fTime, 7.0f);

  // Any other token will do; here the guard itself stands in for a second subject while the state
  // is still running.
  attack.Start(CAIToken(m_pSelf.Get()));
  EXPECT_EQ(attack.m_fReposTimer, 0.0f);
  EXPECT_EQ(attack.m_fCoverTimer, 0.0f);
  EXPECT_EQ(attack.m_fCoverDelay, 0.0f);
  EXPECT_EQ(attack.m_fTime, 0.0f);
}

TEST_F(CombatStateTest, TheCommonUpdateTakesANewTargetAndFinishesWithoutOne) {
  AI().m_fReposDelay = 4.0f;
  AI().m_fCombatFOV = -0.25f;
  AI().m_fCombatDOV = 25.0f;
  Perceive(kPerceptionEnemy, false);
  CAICombatAttack& attack = AI().m_CombatAttack;
  attack.Start(Enemy());
  attack.Update(kStep);
  EXPECT_EQ(AI().m_iAlertState, kAlertAlerted);
  EXPECT_EQ(AI().m_Senses.m_fViewCos, -0.25f);
  EXPECT_EQ(AI().m_Senses.m_fViewRange, 25.0f);
  EXPECT_EQ(attack.m_fReposTimer, 4.0f) << "no weapon: no search, but the timer is set";

  attack.m_fCoverDelay = 3.0f;
  // The target counts as new because it differs from m_pLastTarget. Had the timer only counted
  // down, it would read 4.0 - 0.25 = 3.75 after this update; zeroed, it expires and is set to the
  // full 4.0 again. The cover delay is left alone.
  AI().m_Senses.m_pNoticed = Perceive(kPerceptionDisturbance, false);
  attack.Update(kStep);
  EXPECT_EQ(attack.m_fReposTimer, 4.0f) << "the new target zeroed the timer, so it ran out at once";
  EXPECT_EQ(attack.m_fCoverDelay, 3.0f);
  EXPECT_EQ(attack.m_pLastTarget.Get(), AI().m_Senses.m_pNoticed.Get());

  AI().m_Senses.m_aPerceptions.Clear();
  attack.Update(kStep);
  EXPECT_FALSE(attack.IsRunning());
  EXPECT_TRUE(attack.SucceededFor(Enemy()));
}

TEST_F(CombatStateTest, AnAlarmIsShoutedOnceAndAPositionAgainstItSoughtAtOnce) {
  Arm();
  CAIPerception* enemy = Perceive(kPerceptionEnemy, false);
  CAICombatAttack& attack = AI().m_CombatAttack;
  attack.Start(Enemy());
  attack.Update(kStep);
  ASSERT_TRUE(AI().m_FindCombatPos.IsRunningFor(CAIToken(enemy)));

  CAIPerception* alarm = Perceive(kPerceptionAlarm, false);
  // Perceive made the alarm both noticed and feared. With the enemy feared again, the search for
  // the alarm can come only from the noticed record.
  AI().m_Senses.m_pThreat = enemy;
  attack.Update(kStep);
  EXPECT_TRUE(Line(kSpeechGrenade).m_bPending);
  EXPECT_TRUE(Line(kSpeechGrenade).m_pSubject == CAIToken(&attack));
  EXPECT_TRUE(AI().m_FindCombatPos.IsRunningFor(CAIToken(alarm))) << "stopped and sought anew in one update";

  // Spoken and cooled down: still not asked for again by this state.
  AI().m_aSpeech[kSpeechGrenade].m_bPending = 0;
  // A mark on the running search: a restart would lose the 1.0.
  AI().m_FindCombatPos.m_fTime = 1.0f;
  attack.Update(kStep);
  EXPECT_FALSE(Line(kSpeechGrenade).m_bPending);
  EXPECT_TRUE(AI().m_FindCombatPos.IsRunningFor(CAIToken(alarm)));
  EXPECT_EQ(AI().m_FindCombatPos.m_fTime, 1.0f) << "a search for the alarm itself goes on";
}

TEST_F(CombatStateTest, AnAttackerStaysNearOnlyWhenTheDrawBeatsItsFear) {
  struct Case {
    float fear;
    float draw;
    float weight;
  };
  Arm();
  Perceive(kPerceptionEnemy, false);
  CAICombatAttack& attack = AI().m_CombatAttack;
  // The draws bracket a threshold that rises with fear: between 0.4 and 0.6 at no fear, between
  // 0.85 and 0.95 at fear 0.4, and not passed even by 0.999 at fear 0.5. A threshold of 0.5 plus
  // fear fits all five cases.
  for (const Case& c : {Case{0.0f, 0.6f, 1.5f}, Case{0.0f, 0.4f, 0.0f}, Case{0.5f, 0.999f, 0.0f},
                        Case{0.4f, 0.95f, 1.5f}, Case{0.4f, 0.85f, 0.0f}}) {
    AI().m_FindCombatPos.Reset();
    AI().m_Brain.m_fFear = c.fear;
    // The stay-near draw, then the factor's: 1 + 2 x 0.25.
    m_Platform.m_Random.m_Floats = {c.draw, 0.25f};
    // Without the reset, Start for the same token would keep the old timers instead of beginning
    // afresh for this case.
    attack.Reset();
    attack.Start(Enemy());
    attack.Update(kStep);
    EXPECT_EQ(AI().m_FindCombatPos.m_fStartAreaWeight, c.weight) << c.fear << " " << c.draw;
  }
}

TEST_F(CombatStateTest, EachKindSeeksWithItsOwnFlagsAndDistances) {
  struct Case {
    CAICombatState* state;
    u8 coverRay;
    u8 flank;
    float nearPoint;
    float farEnemy;
    float closeEnemy;
    float reposTimer;
  };
  // Cover is wanted by the controller, so the hunt's missing cover ray below is the state's own
  // choice.
  AI().m_bFindCover = 1;
  AI().m_fReposDelay = 4.0f;
  Arm();
  Perceive(kPerceptionEnemy, false);
  // The hunt stands apart: it also ignores the 4 second delay and seeks again after 1.
  for (const Case& c : {Case{&AI().m_CombatAttack, 1, 0, 2.0f, 9.0f, 9.0f, 4.0f},
                        Case{&AI().m_CombatFlank, 1, 1, 2.0f, 9.0f, 9.0f, 4.0f},
                        Case{&AI().m_CombatHunt, 0, 1, 0.5f, 8.0f, 15.0f, 1.0f},
                        Case{&AI().m_CombatFlee, 1, 0, 15.0f, 25.0f, 25.0f, 4.0f}}) {
    CAICombatState& state = *c.state;
    // A zero draw fails the stay-near test, so no factor is drawn and the start area weight is 0
    // for each kind.
    m_Platform.m_Random.m_Floats = {0.0f};
    state.Start(Enemy());
    state.Update(kStep);
    const CAIActionFindCombatPos& find = AI().m_FindCombatPos;
    EXPECT_TRUE(find.IsRunning()) << state.m_szName;
    EXPECT_EQ(find.m_bCoverRay, c.coverRay) << state.m_szName;
    EXPECT_EQ(find.m_bHalfCoverCheck, c.flank) << state.m_szName;
    EXPECT_EQ(find.m_fStartAreaWeight, 0.0f) << state.m_szName;
    EXPECT_EQ(find.m_fNearPoint, c.nearPoint) << state.m_szName;
    EXPECT_EQ(find.m_fFarEnemy, c.farEnemy) << state.m_szName;
    EXPECT_EQ(find.m_fCloseEnemy, c.closeEnemy) << state.m_szName;
    EXPECT_EQ(state.m_fReposTimer, c.reposTimer) << state.m_szName;
    // The search is shared; left running, it would satisfy the next kind's IsRunning check by
    // itself.
    AI().m_FindCombatPos.Reset();
  }
}

TEST_F(CombatStateTest, AtItsPositionACoverTakerHidesTwoSecondsThenFightsFive) {
  AI().m_bCanTakeCover = 1;
  // Far longer than the 7.5 seconds simulated, so repositioning cannot interrupt the cycle.
  AI().m_fReposDelay = 100.0f;
  Perceive(kPerceptionEnemy, false);  // not clear: engaging aims
  // The sought position is where the guard already stands, which counts as having arrived.
  AI().m_FindCombatPos.m_vBestPos = m_pSelf->GetPosition();
  CAICombatAttack& attack = AI().m_CombatAttack;
  attack.Start(Enemy());
  std::string frames;
  for (int i = 0; i < 30; ++i) {
    // Both marks are cleared before each update, so a letter records what that update alone did.
    AI().m_bHoldStill = 0;
    AI().m_Aim.Reset();
    attack.Update(kStep);
    frames += AI().m_bHoldStill ? 'H' : AI().m_Aim.IsRunningFor(CAIToken(&attack)) ? 'A' : '.';
  }
  // Into cover, 2 s held, 4.75 s engaged (the delay runs from the update
  // after cover ends), into cover again.
  EXPECT_EQ(frames, ".HHHHHHH." + std::string(19, 'A') + ".H");

  // The guard is in cover again here, with time left, so a zero timer means that leaving the
  // position cancelled it.
  m_pSelf->MoveTo({2.5f, 0.0f, 0.5f});
  attack.Update(kStep);
  EXPECT_EQ(attack.m_fCoverTimer, 0.0f);
  EXPECT_EQ(attack.m_fCoverDelay, 0.0f);
}

TEST_F(CombatStateTest, ATurningReportEndsCoverAtOnce) {
  AI().m_bCanTakeCover = 1;
  Perceive(kPerceptionEnemy, false);
  AI().m_FindCombatPos.m_vBestPos = m_pSelf->GetPosition();
  CAICombatAttack& attack = AI().m_CombatAttack;
  attack.Start(Enemy());
  attack.Update(kStep);
  // The first update only enters cover; holding still begins with the second.
  attack.Update(kStep);
  ASSERT_TRUE(AI().m_bHoldStill);
  AI().m_bTurning = 1;
  attack.Update(kStep);
  EXPECT_FALSE(AI().m_bHoldStill);
  EXPECT_EQ(attack.m_fCoverTimer, 0.0f);
  // Cover cut short still costs the full delay before it can be taken again.
  EXPECT_EQ(attack.m_fCoverDelay, 5.0f);
}

TEST_F(CombatStateTest, AFleeingAIIsFrightenedAndNeverAimsOrShoots) {
  CAIPerception* enemy = Perceive(kPerceptionEnemy);
  CAICombatFlee& flee = AI().m_CombatFlee;
  flee.Start(Enemy());
  for (int i = 0; i < 2; ++i) {
    // A shot is started anew on each pass, so the update has to stop one already under way, not
    // merely refrain from firing.
    AI().m_Shoot.StartAtPerception(enemy, 1, 3, 1, 1, m_Token, 1);
    flee.Update(kStep);
    EXPECT_EQ(AI().m_iAlertState, kAlertFleeing);
    EXPECT_FALSE(AI().m_Shoot.IsRunning());
    EXPECT_FALSE(AI().m_Aim.IsRunning());
  }
}

TEST_F(CombatStateTest, AHunterSearchesWhereALostThreatMayHide) {
  AI().m_fReposDelay = 100.0f;
  CAIPerception* threat = Perceive(kPerceptionEnemy, false);
  // Searched and out of sight together make the threat lost, which sets off the search for hiding
  // places.
  threat->m_bSearched = 1;
  CAICombatHunt& hunt = AI().m_CombatHunt;
  CAIActionThinkFindThreat& think = AI().m_ThinkFindThreat;
  hunt.Start(Enemy());
  hunt.Update(kStep);
  EXPECT_TRUE(think.IsRunningFor(Enemy()));
  EXPECT_TRUE(Line(kSpeechCantSeeEnemy).m_bPending);
  EXPECT_TRUE(Line(kSpeechCantSeeEnemy).m_pSubject == Enemy());

  // Nothing found yet: searched anew from the believed cell.
  think.m_fTime = 1.0f;
  think.GetFoundCells().Clear();
  hunt.Update(kStep);
  EXPECT_TRUE(think.IsRunningFor(Enemy()));
  EXPECT_EQ(think.m_fTime, 0.0f);

  // A hidden cell found: the threat is believed there.
  think.GetFoundCells().Clear();
  // With a single cell in the list, the choice of hiding place is certain.
  think.GetFoundCells().Append(Key(6, 3));
  hunt.Update(kStep);
  // The flag is cleared with the move, so the new place counts as not yet searched.
  EXPECT_FALSE(threat->m_bSearched);
  EXPECT_EQ(threat->m_vEstimatedPos, (Vec3{6.5f, 0.0f, 3.5f}));
  EXPECT_EQ(threat->m_vEstimatedCell, m_pWorld->m_Grid.GetCellPosition(Key(6, 3)));

  // Seen again: the search ends with a shout.
  threat->m_bSearched = 1;
  threat->m_bVisible = 1;
  hunt.Update(kStep);
  EXPECT_FALSE(think.IsRunning());
  EXPECT_TRUE(Line(kSpeechEnemySighted).m_pSubject == Enemy());

  // Its own stop, as a sibling's exclusive start calls it, ends the search
  // and empties the found cells.
  think.Start({8, 0, 0}, Enemy());
  think.GetFoundCells().Append(Key(6, 3));
  // Called through the base class, so the call has to dispatch to the hunt's own Stop for the
  // search to end too.
  static_cast<CAITask&>(hunt).Stop();
  EXPECT_FALSE(think.IsRunning());
  EXPECT_TRUE(think.GetFoundCells().IsEmpty());
}

TEST_F(CombatStateTest, OnlyAnInsaneAIShootsAtWhatIsNoEnemy) {
  enum Outcome { kAim, kShoot, kShootInsane };
  struct Case {
    i32 kind;
    bool insane;
    bool visible;
    bool moving;
    Outcome outcome;
  };
  AI().m_fAimTimeMin = 0.5f;
  AI().m_fAimTimeMax = 1.5f;
  AI().m_fFireTimeMin = 2.0f;
  AI().m_fAccuracy = 0.8f;
  // A sane guard shoots only when three things hold: the target is an enemy, it is visible and the
  // guard is not moving. The aiming cases each break at least one. An insane guard shoots at an
  // unseen enemy and at an alarm alike.
  for (const Case& c :
       {Case{kPerceptionEnemy, false, true, false, kShoot}, Case{kPerceptionEnemy, false, false, false, kAim},
        Case{kPerceptionEnemy, false, true, true, kAim}, Case{kPerceptionAlarm, false, true, false, kAim},
        Case{kPerceptionDisturbance, false, false, false, kAim},
        Case{kPerceptionEnemy, true, false, false, kShootInsane},
        Case{kPerceptionAlarm, true, true, false, kShootInsane}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " insane " << c.insane << " visible " << c.visible);
    AI().m_Shoot.Reset();
    AI().m_Aim.Reset();
    // Zero is written too, so the affliction does not carry over into a later case.
    m_pSelf->GetVitals().SetAfflictionTimer(CGameCharacter::kAfflictionInsane, c.insane ? 1.0f : 0.0f);
    m_pSelf->GetMotion().m_fMoveAmount = c.moving ? 1.0f : 0.0f;
    Perceive(c.kind, c.visible);
    CAICombatAttack& attack = AI().m_CombatAttack;
    attack.Start(CAIToken(&attack));
    // Engage is called directly, which keeps the cover and reposition steps of Update out of the
    // result.
    attack.Engage();
    const CAIActionShoot& shoot = AI().m_Shoot;
    if (c.outcome == kAim) {
      EXPECT_FALSE(shoot.IsRunning());
      EXPECT_TRUE(AI().m_Aim.IsRunningFor(CAIToken(&attack)));
      EXPECT_EQ(AI().m_Aim.m_vTarget, m_pEnemy->GetPosition());
      continue;
    }
    ASSERT_TRUE(shoot.IsRunningFor(CAIToken(&attack)));
    const bool insane = c.outcome == kShootInsane;
    // Insanity replaces the configured aiming window and accuracy: 0.1 to 10 seconds instead of
    // 0.5 to 1.5, and 0.1 instead of 0.8.
    EXPECT_EQ(shoot.m_fWindowStart, insane ? 0.1f : 0.5f);
    EXPECT_EQ(shoot.m_fWindowEnd, insane ? 10.0f : 1.5f);
    EXPECT_EQ(shoot.m_fBurstLeft, insane ? 2.2f : 2.0f);
    EXPECT_EQ(shoot.m_fAccuracy, insane ? 0.1f : 0.8f);
  }
}

}  // namespace
}  // namespace vost::test
