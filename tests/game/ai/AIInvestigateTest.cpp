// "Investigate" worked through whole ticks of the controller's task lists:
// the pauses and the roll, giving up, the hidden-cell search, the walk to a
// spot that no character can hide at, and its failures.

#include "AIActionTestSupport.h"
#include "ai/AIInvestigate.h"
#include "ai/AIPerception.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vost::test {
namespace {

constexpr float kStep = 0.25f;

class InvestigateTest : public ActionFixture {
 protected:
  InvestigateTest() {
    m_pRecord = m_AI.m_Senses.AddPerception(m_pEnemy.Get(), kPerceptionEnemy);
    m_pRecord->m_vLastKnownCell = kSpot;
    m_AI.m_Senses.m_pNoticed = m_pRecord;
  }

  /// One tick of the controller's lists, as its update runs them; then the
  /// guard steps along its move request, 2 units a second at full speed.
  void Tick(float dt = kStep) {
    for (CAITask* head : {m_AI.m_pBehaviourTasks, m_AI.m_pMoveTasks, m_AI.m_pAimTasks, m_AI.m_pThinkTasks}) {
      for (CAITask* task = head; task; task = task->m_pNext) {
        if (task->IsRunning()) task->Update(dt);
      }
    }
    const float length = m_AI.m_vMoveDir.Length();
    if (!m_AI.m_bMove || length <= 0.0f) return;
    const float step = std::min(length, 2.0f * m_AI.m_fMoveSpeed * dt);
    m_pGuard->MoveTo(m_pGuard->GetPosition() + m_AI.m_vMoveDir * (step / length));
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kStep) Tick();
  }
  /// Whether line `line` was asked for since the last look; clears it.
  bool Said(u32 line) {
    SAISpeechLine& speech = m_AI.m_aSpeech[line];
    const bool pending = speech.m_bPending != 0;
    speech.m_bPending = 0;
    return pending;
  }
  /// Runs the first two steps (1 s and 2 s at alertness up to 0.2) and
  /// stops just before the roll.
  void RunToTheRoll() {
    const float alertness = m_AI.m_Senses.m_fAlertness;
    m_Task.Start(m_Object);
    Run(1.0f);
    EXPECT_FALSE(Said(kSpeechWhatWasThat));
    Tick();
    EXPECT_TRUE(Said(kSpeechWhatWasThat));
    EXPECT_TRUE(m_AI.m_Aim.IsRunningFor(m_Object));
    EXPECT_EQ(m_AI.m_Aim.m_vTarget, kSpot);
    EXPECT_FLOAT_EQ(m_AI.m_Senses.m_fAlertness, alertness + 0.3f);
    Run(1.75f);
    EXPECT_EQ(m_Task.m_iStep, 2u);
  }

  static TSmartPtr<CActionCharacter> Facing(TSmartPtr<CActionCharacter> guard) {
    guard->GetMotion().m_vFacing = Vec3{1, 0, 0};
    return guard;
  }

  static constexpr Vec3 kSpot{3.5f, 0.0f, 0.5f};
  TSmartPtr<CActionCharacter> m_pGuard = Facing(Place({0.5f, 0, 0.5f}));
  TSmartPtr<CActionCharacter> m_pEnemy = Place({8.5f, 0, 0.5f});
  CAIController& m_AI = m_pGuard->AI();
  CAIInvestigate& m_Task = m_AI.m_Investigate;
  CAIPerception* m_pRecord = nullptr;
  const CAIToken m_Object{m_pEnemy.Get()};
};

TEST_F(InvestigateTest, AtAlertnessZeroItPausesLooksAndRollsFiftyFivePercent) {
  struct SCase {
    i32 m_iDraw;
    float m_fAlertness;
    bool m_bSearches;
    u32 m_uLine;
  };
  // The roll keeps the draw's low 15 bits; alertness 0.2 rises to 0.5.
  const SCase cases[] = {
      {18022, 0.0f, true, kSpeechStartFindEnemy},
      {18023 | 0x18000, 0.0f, false, kSpeechThatWasNothing},
      {32767, 0.2f, false, kSpeechCantFindEnemy},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.m_iDraw);
    m_Task.Reset();
    m_AI.m_ThinkFindThreat.Reset();
    m_pRecord->m_pPerceived = m_pEnemy.Get();
    m_AI.m_Senses.m_fAlertness = c.m_fAlertness;
    for (SAISpeechLine& line : m_AI.m_aSpeech) line = SAISpeechLine();
    m_Platform.m_Random.m_Signed = {c.m_iDraw};
    RunToTheRoll();
    Tick();
    EXPECT_TRUE(m_Platform.m_Random.m_Signed.empty());
    EXPECT_TRUE(Said(c.m_uLine));
    EXPECT_TRUE(m_Task.IsRunningFor(m_Object));
    if (c.m_bSearches) {
      // A look toward the spot; the search for hiding places runs.
      EXPECT_TRUE(m_AI.m_GoLookAt.IsDoneFor(m_Object));
      EXPECT_EQ(m_AI.m_GoLookAt.m_fSpeed, 0.5f);
      EXPECT_EQ(m_AI.m_GoLookAt.m_vLookPoint, (kSpot + Vec3{0, 0.5f, 0}));
      EXPECT_TRUE(m_AI.m_ThinkFindThreat.IsRunningFor(m_Object));
      EXPECT_EQ(m_Task.m_iStep, 3u);
      EXPECT_EQ(m_Task.m_fStepTimer, 2.0f);
      EXPECT_EQ(m_pRecord->m_pPerceived.Get(), m_pEnemy.Get());
    } else {
      // Forgotten; it would start over after 1 s, but a record without its
      // object ends the run on the next update.
      EXPECT_EQ(m_pRecord->m_pPerceived.Get(), nullptr);
      EXPECT_EQ(m_Task.m_iStep, 0u);
      EXPECT_FLOAT_EQ(m_Task.m_fStepTimer, 1.0f);
      EXPECT_FALSE(m_AI.m_ThinkFindThreat.IsRunning());
      Tick();
      EXPECT_TRUE(m_Task.IsDoneFor(m_Object));
      EXPECT_FALSE(m_Task.SucceededFor(m_Object));
    }
  }
}

TEST_F(InvestigateTest, ASourceInSightSkipsTheRoll) {
  m_Platform.m_Random.m_Signed = {32767};
  RunToTheRoll();
  m_pRecord->m_bVisible = 1;
  Tick();
  EXPECT_EQ(m_Platform.m_Random.m_Signed.size(), 1u);
  EXPECT_FALSE(Said(kSpeechStartFindEnemy));
  // No search runs for it: straight to the walk to the spot.
  EXPECT_TRUE(m_AI.m_Goto.IsRunningFor(m_Object));
  EXPECT_EQ(m_AI.m_Goto.m_vTarget, kSpot);
  EXPECT_EQ(m_AI.m_Goto.m_fSpeed, 0.5f);
  EXPECT_EQ(m_Task.m_iStep, 4u);
}

TEST_F(InvestigateTest, FoundCellsAreLookedAtHalfASecondApartThenItGivesUp) {
  m_Platform.m_Random.m_Signed = {0};
  RunToTheRoll();
  Tick();
  ASSERT_TRUE(m_AI.m_ThinkFindThreat.IsRunningFor(m_Object));
  // Two hiding places behind the guard, out of its view: it does not drop
  // them by looking, and it sees them from where it stands.
  TArray<u32>& cells = m_AI.m_ThinkFindThreat.GetFoundCells();
  cells.Clear();
  ASSERT_TRUE(cells.Append(Key(-2, 0)));
  ASSERT_TRUE(cells.Append(Key(-2, 2)));
  Run(1.75f);
  EXPECT_EQ(cells.GetCount(), 2u);
  Tick();
  ASSERT_EQ(cells.GetCount(), 1u);
  EXPECT_EQ(cells[0], Key(-2, 2));
  EXPECT_EQ(m_AI.m_GoLookAt.m_vLookPoint, (Vec3{-1.5f, 0.5f, 0.5f}));
  EXPECT_EQ(m_AI.m_Aim.m_vTarget, (Vec3{-1.5f, 0, 0.5f}));
  EXPECT_EQ(m_AI.m_Aim.m_fTurnRate, 2.5f);
  EXPECT_EQ(m_AI.m_Aim.m_fAccuracy, 1.0f);
  Tick();
  EXPECT_EQ(cells.GetCount(), 1u);
  Tick();
  EXPECT_TRUE(cells.IsEmpty());
  EXPECT_EQ(m_AI.m_Aim.m_vTarget, (Vec3{-1.5f, 0, 2.5f}));
  EXPECT_EQ(m_Task.m_iStep, 3u);
  // None left: it waits out the search's 3 s, then gives up.
  float waited = 0;
  while (!Said(kSpeechCantFindEnemy) && waited < 5.0f) {
    Tick();
    waited += kStep;
  }
  EXPECT_GE(m_AI.m_ThinkFindThreat.m_fTime, 3.0f);
  EXPECT_LE(m_AI.m_ThinkFindThreat.m_fTime, 3.5f);
  EXPECT_EQ(m_pRecord->m_pPerceived.Get(), nullptr);
  EXPECT_EQ(m_Task.m_iStep, 1u);
}

TEST_F(InvestigateTest, PastItsTimeoutTheNextSearchStepEndsTheSearch) {
  m_Platform.m_Random.m_Signed = {0};
  RunToTheRoll();
  Tick();
  ASSERT_TRUE(m_AI.m_ThinkFindThreat.GetFoundCells().Append(Key(-2, 0)));
  m_Task.m_fTime = m_AI.m_fInvestigateTimeout - 1.0f;
  Run(2.0f);
  EXPECT_EQ(m_Task.m_iStep, 4u);
  EXPECT_FALSE(m_AI.m_ThinkFindThreat.GetFoundCells().IsEmpty());
  Tick();
  EXPECT_TRUE(Said(kSpeechCantFindEnemy));
}

TEST_F(InvestigateTest, ASourceNoCharacterIsWalkedToAndGivenUpTwoSecondsLater) {
  TSmartPtr<CWorldObject> alarm(new CWorldObject());
  const CAIToken object(alarm.Get());
  m_pRecord->m_pPerceived = alarm.Get();
  m_pRecord->m_eKind = kPerceptionAlarm;
  m_Platform.m_Random.m_Signed = {0};
  m_Task.Start(object);
  Run(3.0f);
  Tick();
  ASSERT_TRUE(Said(kSpeechStartFindEnemy));
  EXPECT_FALSE(m_AI.m_ThinkFindThreat.IsRunning());
  Run(1.75f);
  EXPECT_FALSE(m_AI.m_Goto.IsRunning());
  Tick();
  ASSERT_TRUE(m_AI.m_Goto.IsRunningFor(object));
  EXPECT_EQ(m_Task.m_iStep, 4u);
  // It waits while it walks, and gives up 2 s after it arrived.
  int ticks = 0;
  for (; m_AI.m_Goto.IsRunning() && ticks < 40; ++ticks) Tick();
  EXPECT_GE(ticks, 6);
  EXPECT_TRUE(m_AI.m_Goto.SucceededFor(object));
  Run(1.75f);
  EXPECT_FALSE(Said(kSpeechCantFindEnemy));
  Tick();
  EXPECT_TRUE(Said(kSpeechCantFindEnemy));
  EXPECT_EQ(m_pRecord->m_pPerceived.Get(), nullptr);
  // The walk ran for the source, so the run goes on at step 1.
  Tick();
  EXPECT_TRUE(m_Task.IsRunning());
  EXPECT_EQ(m_Task.m_iStep, 2u);
}

TEST_F(InvestigateTest, AFailedWalkOrARecordWithoutObjectEndsWithoutSuccess) {
  // The spot is a block no one can stand on.
  Wall(3, 0);
  m_pRecord->m_bVisible = 1;
  m_Platform.m_Random.m_Signed = {0};
  m_Task.Start(m_Object);
  Run(3.0f);
  Tick();
  ASSERT_TRUE(m_AI.m_Goto.IsRunningFor(m_Object));
  Run(5.5f);
  EXPECT_TRUE(m_AI.m_Goto.IsDoneFor(m_Object));
  EXPECT_TRUE(m_Task.IsDoneFor(m_Object));
  EXPECT_FALSE(m_Task.SucceededFor(m_Object));

  // Without an object: the reset walk reads as failed for it at once.
  m_pRecord->m_pPerceived.Reset();
  m_Task.Start(nullptr);
  Tick();
  EXPECT_TRUE(m_Task.IsDoneFor(nullptr));
  EXPECT_FALSE(m_Task.SucceededFor(nullptr));

  // Without a live record: finished with success.
  m_AI.m_Senses.m_pNoticed.Reset();
  m_Task.Start(m_Object);
  Tick();
  EXPECT_TRUE(m_Task.SucceededFor(m_Object));
}

TEST_F(InvestigateTest, ThePauseShortensWithAlertnessAndADisturbanceLagsItsHeading) {
  const struct {
    float m_fAlertness;
    float m_fPause;
  } cases[] = {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.7f, 0.5f}, {1.0f, 0.2f}};
  for (const auto& c : cases) {
    m_AI.m_Senses.m_fAlertness = c.m_fAlertness;
    m_Task.Reset();
    m_Task.Start(m_Object);
    Tick();
    EXPECT_FLOAT_EQ(m_Task.m_fStepTimer, c.m_fPause) << c.m_fAlertness;
    EXPECT_EQ(m_AI.m_iAlertState, kAlertCurious);
    EXPECT_EQ(m_AI.m_Senses.m_fViewCos, m_AI.m_fInvestigateFOV);
    EXPECT_EQ(m_AI.m_Senses.m_fViewRange, m_AI.m_fInvestigateDOV);
  }
  m_pRecord->m_eKind = kPerceptionDisturbance;
  m_pRecord->m_vHeading = Vec3{0, 0, 1};
  Run(0.25f);
  EXPECT_EQ(m_AI.m_Aim.m_vTarget, (Vec3{3.5f, 0, 0.0f}));
}

}  // namespace
}  // namespace vost::test
