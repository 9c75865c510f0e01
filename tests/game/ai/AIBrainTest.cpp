// The brain: the lost share and the fear, the mode transitions, the worked
// example of a guard hearing a shot, scripted orders, the two afflictions
// that take the choice over, shooting at an object and the hide request.

#include "PerceptionFixtures.h"
#include "characters/NoiseMessage.h"
#include "gameworld/GamePath.h"
#include "scenegraph/SGNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vost::test {
namespace {

// The two members serve the tests that tell one story. Tests that run through a table mostly make
// new characters for each row, so that no record, mode or running task is carried over from the
// row before.
class AIBrainTest : public PerceptionFixture {
 protected:
  /// A guard of the Bandits at the origin facing +x, and an enemy of
  /// Artemis behind it.
  AIBrainTest() : m_Guard(Live(kFactionBandit, {})), m_Enemy(Live(kFactionArtemis, {-20, 0, 0})) {}

  CAIController& AI() { return *m_Guard.GetAI(); }
  /// An enemy record about `enemy` that the next think selects.
  CAIPerception& Record(CGameCharacter& enemy, float awareness, float threat) {
    CAIPerception* record = AI().m_Senses.AddPerception(&enemy, kPerceptionEnemy);
    EXPECT_NE(record, nullptr);
    // Awareness and threat are written straight into the record, so a test can pick the brain's
    // input without playing out sight or hearing first.
    record->m_fAwareness = awareness;
    record->m_fThreat = threat;
    return *record;
  }
  static void Hurt(CGameCharacter& c, float health, float maxHealth, float shield, float maxShield) {
    c.GetVitals().m_fHealth = health;
    c.GetVitals().m_fMaxHealth = maxHealth;
    c.GetVitals().m_fShield = shield;
    c.GetVitals().m_fMaxShield = maxShield;
  }
  // Sends a full-loudness noise from the enemy's place through the controller's own entry point.
  // It leaves a stimulus, not a record: a record takes thinking time to form.
  void Hear(u32 kind) {
    WMsg_Noise noise;
    noise.SetLoudness(1.0f);
    noise.SetKind(kind);
    noise.SetSourceId(m_Enemy.GetId());
    noise.SetPosition(m_Enemy.GetPosition());
    AI().OnNoise(noise);
  }

  CGameCharacter& m_Guard;
  CGameCharacter& m_Enemy;
};

// The share is the missing part of health and shield taken together, divided by 1 + n x n for n
// living allies. Half the health gone gives 0.5 alone, 0.5 / 2 = 0.25 with one ally and 0.5 / 5 =
// 0.1 with two. A shield at 25 of 50 over full health is 25 missing out of 150.
TEST_F(AIBrainTest, TheLostShareCountsHealthShieldAndLivingAllies) {
  struct SCase {
    float h, maxH, s, maxS;
    u32 allies;
    float lost;
  };
  const SCase cases[] = {
      {100, 100, 0, 0, 0, 0.0f},          {50, 100, 0, 0, 0, 0.5f},  {100, 100, 50, 50, 0, 0.0f},
      {100, 100, 25, 50, 0, 25.0f / 150}, {50, 100, 0, 0, 1, 0.25f}, {50, 100, 0, 0, 2, 0.1f},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.s) + " allies " + std::to_string(c.allies));
    CGameCharacter& guard = Live(kFactionBandit, {});
    Hurt(guard, c.h, c.maxH, c.s, c.maxS);
    for (u32 i = 0; i < c.allies; ++i) guard.GetAI()->m_Senses.AddAlly(&Live(kFactionBandit, {2, 0, 0}));
    EXPECT_FLOAT_EQ(guard.GetAI()->m_Senses.GetLostShare(), c.lost);
  }
  // A dead ally does not count; one that is gone leaves the list, also when
  // the guard is unhurt and the share 0 whatever the count.
  // The gone one is known as a look knows it, or only as a contact.
  const std::pair<float, bool> goneCases[] = {{50.0f, true}, {50.0f, false}, {100.0f, true}, {100.0f, false}};
  for (const auto& [health, known] : goneCases) {
    SCOPED_TRACE(testing::Message() << health << (known ? " known" : " contact"));
    CGameCharacter& guard = Live(kFactionBandit, {});
    Hurt(guard, health, 100, 0, 0);
    CGameCharacter& dead = Live(kFactionBandit, {2, 0, 0});
    guard.GetAI()->m_Senses.AddAlly(&dead);
    // The dead ally stays alive as an object, so it keeps its place in the list and merely stops
    // counting.
    Kill(dead);
    {
      TSmartPtr<CGameCharacter> passing = AddCharacter();
      passing->SetFaction(kFactionBandit);
      if (known) {
        guard.GetAI()->m_Senses.AddAlly(passing.Get());
      } else {
        // Appends the contact directly, going round AddAlly, so the count has to cope with an
        // entry that AddAlly never saw.
        guard.GetAI()->m_Senses.m_aAllies.Append(TSmartPtr<CAIContact>(new CAIContact(passing.Get(), m_pWorld.Get())));
      }
    }
    // The character went with the block above, but its entry is still listed. It is the question
    // for the share that removes it, which is why the count is read before and after.
    EXPECT_EQ(guard.GetAI()->m_Senses.m_aAllies.GetCount(), 2u);
    // With one ally dead and the other gone nothing divides the loss: 50 of 100 gives the full
    // 0.5.
    EXPECT_FLOAT_EQ(guard.GetAI()->m_Senses.GetLostShare(), health < 100.0f ? 0.5f : 0.0f);
    EXPECT_EQ(guard.GetAI()->m_Senses.m_aAllies.GetCount(), 1u);
  }
}

// The share keeps its count of the living allies between thinks; each way
// an ally lives, dies or goes must reach it: a share asked after each is the
// share a fresh count gives.
TEST_F(AIBrainTest, TheLostShareFollowsEveryAllyLivingDyingOrGoing) {
  Hurt(m_Guard, 50, 100, 0, 0);
  CGameCharacter& first = Live(kFactionBandit, {2, 0, 0});
  CGameCharacter& second = Live(kFactionBandit, {3, 0, 0});
  AI().m_Senses.AddAlly(&first);
  AI().m_Senses.AddAlly(&second);
  // Half the health is missing, so the divisors are 1 + 2 x 2 for two living allies and 1 + 1 x 1
  // for one.
  const float two = 0.5f / 5.0f;
  const float one = 0.5f / 2.0f;
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), two);
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), two) << "kept";
  // No think runs between the changes and the questions in this test. A count refreshed only by a
  // think would still give the old share here.
  first.GetPuppet()->Die();
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), one) << "the puppet's death";
  first.GetPuppet()->Revive();
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), two) << "the puppet's revival";
  // Losing its puppet makes an ally stop counting as alive, but the character itself still exists.
  // That is why the list holds two entries further down, although only one of them divides the
  // loss.
  second.OnDestroy();
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), one) << "the puppet dropped";
  {
    TSmartPtr<CGameCharacter> passing = AddCharacter();
    passing->SetFaction(kFactionBandit);
    // The puppet is what lets the newcomer count as living; without it the share would stay at one
    // ally's value.
    passing->SetPuppet(new CGamePuppet());
    AI().m_Senses.AddAlly(passing.Get());
    EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), two) << "a new ally";
  }
  EXPECT_FLOAT_EQ(AI().m_Senses.GetLostShare(), one) << "an ally gone";
  EXPECT_EQ(AI().m_Senses.m_aAllies.GetCount(), 2u);
  // Unhurt, a gone ally is still forgotten on the next ask.
  Hurt(m_Guard, 100, 100, 0, 0);
  // An unhurt guard's share is 0 whatever the divisor, so from here on only the length of the list
  // can show whether gone allies are dropped.
  EXPECT_EQ(AI().m_Senses.GetLostShare(), 0.0f);
  {
    TSmartPtr<CGameCharacter> passing = AddCharacter();
    passing->SetFaction(kFactionBandit);
    AI().m_Senses.AddAlly(passing.Get());
    EXPECT_EQ(AI().m_Senses.GetLostShare(), 0.0f);
    // Three entries: the living ally, the one without a puppet and the passing one, which is gone
    // at the end of this block.
    EXPECT_EQ(AI().m_Senses.m_aAllies.GetCount(), 3u);
  }
  EXPECT_EQ(AI().m_Senses.GetLostShare(), 0.0f);
  EXPECT_EQ(AI().m_Senses.m_aAllies.GetCount(), 2u);
}

TEST_F(AIBrainTest, FearIsAwarenessRaisedByTheLossAndNeverAboveOne) {
  // Health 10 of 100 is a loss of 0.9, which scales awareness by 1.9. Without any record there is
  // nothing to scale, so even a badly hurt guard has no fear.
  Hurt(m_Guard, 10, 100, 0, 0);
  AI().m_Brain.Think(0.1f);
  EXPECT_EQ(AI().m_Brain.m_fFear, 0.0f);
  // Awareness 0.5 at a loss of 0.9 would be 0.95; three such records 1.
  Record(m_Enemy, 0.5f, 0.0f);
  // A think of zero length adds nothing to the record's clocks, so the rules judge the numbers
  // exactly as the test wrote them. Many tests below depend on this.
  AI().m_Brain.Think(0.0f);
  EXPECT_FLOAT_EQ(AI().m_Brain.m_fFear, 0.95f);
  Record(Live(kFactionArtemis, {-20, 0, 2}), 0.5f, 0.0f);
  Record(Live(kFactionArtemis, {-20, 0, 4}), 0.5f, 0.0f);
  AI().m_Brain.Think(0.0f);
  // The records add to one another: a single one gives 0.95, so reaching 1 takes the others, and
  // the sum is then cut off at 1.
  EXPECT_EQ(AI().m_Brain.m_fFear, 1.0f);
}

TEST_F(AIBrainTest, TheModeFollowsTheTransitions) {
  struct SCase {
    const char* name;
    u32 from;
    // The three times belong to the record: how long the enemy has been out of sight, in sight and
    // tracked. They are compared with limits, so several rows sit just on either side of one: 3.99
    // and 4.0 unseen, 2.0 and 2.01 seen.
    float awareness, threat, unseen, seen, tracked;
    bool searched;
    float alertness;
    // These two switches say which modes the guard may take up. With both off, 4 s without sight
    // leaves it attacking; with flank alone it flanks, and with hunt it hunts.
    bool hunt, flank;
    u32 to;
  };
  // An investigating guard attacks once the seen time exceeds b. Alertness 1 makes b 0, so 0.001
  // is enough but 0 is not; alertness 0.6 makes it 0.4, between 0.39 and 0.41. An awareness of 0.7
  // attacks without any sight. A hunting guard needs more than 2 s of sight and more than 0.7
  // awareness to attack; at 0.7 it flanks if it may, or else goes on hunting.
  const SCase cases[] = {
      {"attack holds while seen", kAIModeAttack, 0.5f, 1, 3.99f, 0, 0, false, 0, true, false, kAIModeAttack},
      {"unseen 4 s ends the attack", kAIModeAttack, 0.2f, 1, 4.0f, 0, 0, false, 0, true, false, kAIModeHunt},
      {"unseen 4 s, no hunt, no flank", kAIModeAttack, 0.3f, 1, 4.0f, 0, 0, false, 0, false, false, kAIModeAttack},
      {"unseen 4 s flanks", kAIModeAttack, 0.3f, 1, 4.0f, 0, 0, false, 0, false, true, kAIModeFlank},
      {"a flanker in sight attacks", kAIModeFlank, 0.3f, 1, 1.0f, 0, 0, false, 0, false, true, kAIModeAttack},
      {"searched in vain: hunt", kAIModeAttack, 0.9f, 1, 0, 0, 0, true, 0, true, false, kAIModeHunt},
      {"seen exactly 2 s", kAIModeHunt, 0.8f, 1, 0, 2.0f, 0, false, 0, true, false, kAIModeHunt},
      {"seen past 2 s", kAIModeHunt, 0.8f, 1, 0, 2.01f, 0, false, 0, true, false, kAIModeAttack},
      {"seen, less aware: flank", kAIModeHunt, 0.7f, 1, 0, 2.5f, 0, false, 0, true, true, kAIModeFlank},
      {"seen, less aware, no flank", kAIModeHunt, 0.7f, 1, 0, 2.5f, 0, false, 0, true, false, kAIModeHunt},
      {"alert: first sight attacks", kAIModeInvestigate, 0.3f, 1, 0, 0.001f, 0, false, 1, true, false, kAIModeAttack},
      {"alert: not yet seen", kAIModeInvestigate, 0.3f, 1, 0, 0, 0, false, 1, true, false, kAIModeInvestigate},
      // The worked example's b: alertness 0.6 and a fresh record give 0.4.
      {"b 0.4, seen 0.39", kAIModeInvestigate, 0.3f, 1, 0, 0.39f, 0, false, 0.6f, true, false, kAIModeInvestigate},
      {"b 0.4, seen 0.41", kAIModeInvestigate, 0.3f, 1, 0, 0.41f, 0, false, 0.6f, true, false, kAIModeAttack},
      {"tracked long: b falls", kAIModeInvestigate, 0.3f, 1, 0, 0.001f, 4, false, 0, true, false, kAIModeAttack},
      {"aware 0.7 attacks", kAIModeInvestigate, 0.7f, 0, 0, 0, 0, false, 0, true, false, kAIModeAttack},
      {"idle notices", kAIModeIdle, 0.3f, 0, 0, 0, 0, false, 0, true, false, kAIModeInvestigate},
      {"nothing noticed", kAIModeNone, 0, 0, 0, 0, 0, false, 0, true, false, kAIModeNone},
      {"flee stays", kAIModeFlee, 0.3f, 1, 0, 0, 0, false, 0, true, true, kAIModeFlee},
      {"no target", kAIModeHunt, 0, 0, 0, 0, 0, false, 0, true, false, kAIModeIdle},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& enemy = Live(kFactionArtemis, {-20, 0, 0});
    CAIController& ai = *guard.GetAI();
    CAIPerception* record = ai.m_Senses.AddPerception(&enemy, kPerceptionEnemy);
    record->m_fAwareness = c.awareness;
    record->m_fThreat = c.threat;
    record->m_fUnseenTime = c.unseen;
    record->m_fSeenTime = c.seen;
    record->m_fTrackedTime = c.tracked;
    record->m_bSearched = c.searched ? 1 : 0;
    ai.m_Senses.m_fAlertness = c.alertness;
    ai.m_bHunt = c.hunt ? 1 : 0;
    ai.m_bFlank = c.flank ? 1 : 0;
    // The starting mode is set directly, so each row tests one transition and not the way that led
    // there.
    ai.m_Brain.m_uMode = c.from;
    ai.m_Brain.Think(0.0f);
    EXPECT_EQ(ai.m_Brain.m_uMode, c.to);
  }
}

TEST_F(AIBrainTest, GivingUpForgetsTheTargetAndFleeingNeedsFearAndAFleeShare) {
  // Awareness 0 and 20.5 s out of sight make the guard give the target up, although its threat is
  // still 1.
  Record(m_Enemy, 0.0f, 1.0f).m_fUnseenTime = 20.5f;
  AI().m_Brain.m_uMode = kAIModeAttack;
  AI().m_Brain.Think(0.0f);
  // The idle rule still sees the record it gave up on, which goes with this
  // think's perception update; the next think finds nothing to investigate.
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeInvestigate);
  EXPECT_TRUE(AI().m_Senses.m_aPerceptions.IsEmpty());
  // Giving up also queues a line to speak, and the line names the lost enemy even though its
  // record is already gone.
  EXPECT_TRUE(AI().m_aSpeech[kSpeechCantFindEnemy].m_bPending);
  EXPECT_EQ(AI().m_aSpeech[kSpeechCantFindEnemy].m_pSubject, CAIToken(&m_Enemy));
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeIdle);

  struct SCase {
    // Fleeing takes two things: health at or below the flee share, and fear of at least 0.5. At 40
    // of 100, awareness 0.5 x 1.6 = 0.8 flees but 0.3 x 1.6 = 0.48 fights on. At 60 of 100 a share
    // of 0.5 is not reached, however great the fear. A negative share is never reached, not even
    // at health 10.
    float fleeShare, health, awareness;
    u32 to;
  };
  // Health 40 of 100 doubles fear at a loss of 0.6 to awareness x 1.6.
  const SCase cases[] = {{-1.0f, 10, 1.0f, kAIModeAttack},
                         {0.5f, 40, 0.5f, kAIModeFlee},
                         {0.5f, 40, 0.3f, kAIModeAttack},
                         {0.5f, 60, 1.0f, kAIModeAttack},
                         // Fear exactly 0.5: 0.4 x 1.25 at 75 of 100.
                         {0.8f, 75, 0.4f, kAIModeFlee}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.fleeShare) + " " + std::to_string(c.health) + " " + std::to_string(c.awareness));
    CGameCharacter& guard = Live(kFactionBandit, {});
    Hurt(guard, c.health, 100, 0, 0);
    CAIPerception* record = guard.GetAI()->m_Senses.AddPerception(&m_Enemy, kPerceptionEnemy);
    record->m_fAwareness = c.awareness;
    record->m_fThreat = 1.0f;
    guard.GetAI()->m_fFleeHealth = c.fleeShare;
    guard.GetAI()->m_Brain.m_uMode = kAIModeAttack;
    guard.GetAI()->m_Brain.Think(0.0f);
    EXPECT_EQ(guard.GetAI()->m_Brain.m_uMode, c.to);
  }
}

TEST_F(AIBrainTest, AGuardHearingAShotInvestigatesThenAttacksOnceTheEnemyIsInView) {
  struct SCase {
    const char* name;
    u32 noise;
    float alertness;
  };
  // A shot raises the alertness to 0.6; a weapon's own shot reaches the
  // AI as a contact and leaves it as it was.
  const SCase cases[] = {{"shot", 3, 0.6f}, {"weapon's own shot", 1, 0.0f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& enemy = Live(kFactionArtemis, {-20, 0, 0});
    CAIController& ai = *guard.GetAI();
    WMsg_Noise noise;
    noise.SetLoudness(1.0f);
    noise.SetKind(c.noise);
    noise.SetSourceId(enemy.GetId());
    noise.SetPosition(enemy.GetPosition());
    ai.OnNoise(noise);
    // The stimulus is too young for the first think.
    ai.m_Brain.Think(0.05f);
    EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeNone);
    // The second 0.05 brings the stimulus to an age of 0.1, enough to become a record. The guard
    // then investigates in the same think.
    ai.m_Brain.Think(0.05f);
    ASSERT_EQ(ai.m_Brain.m_uMode, kAIModeInvestigate);
    // The task is started for the enemy that made the noise, not for the record about it.
    EXPECT_TRUE(ai.m_Investigate.IsRunningFor(CAIToken(&enemy)));
    EXPECT_FLOAT_EQ(ai.m_Senses.m_fAlertness, c.alertness);
    CAIPerception* record = ai.m_Senses.m_pThreat.Get();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ai.m_Senses.m_pNoticed.Get(), record);
    // The steps below need b = 1 - 0.6 = 0.4. The weapon's own shot leaves the alertness at 0, so
    // that row ends here.
    if (c.noise != 3) continue;
    // In view from now on; b = 0.4.
    for (int think = 0; think < 2; ++think) {
      // The enemy still stands behind the guard, so the flag is set by hand again before each
      // think.
      record->m_bVisible = 1;
      ai.m_Brain.Think(0.25f);
      EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeInvestigate) << think;
    }
    // The mode is chosen before a think adds its time to the record. The two thinks above
    // therefore judged 0 and 0.25, both under 0.4, although the record now says 0.5.
    EXPECT_FLOAT_EQ(record->m_fSeenTime, 0.5f);
    record->m_bVisible = 1;
    // This think is the first to judge 0.5, which is above 0.4, and so it attacks.
    ai.m_Brain.Think(0.25f);
    EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeAttack);
    EXPECT_TRUE(ai.m_aSpeech[kSpeechEnemySightedNonAlerted].m_bPending);
    // Only one of the two sighting lines may be queued; an attack that grows out of this
    // investigation takes the non-alerted one.
    EXPECT_FALSE(ai.m_aSpeech[kSpeechEnemySighted].m_bPending);
  }
}

TEST_F(AIBrainTest, AnOrderOverridesModesUpToItsPriority) {
  // Investigate at priority 1: only while the AI would idle.
  AI().SetOrder(kAIModeInvestigate, 1, nullptr);
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeInvestigate);
  Record(m_Enemy, 0.5f, 1.0f);
  // With a live target the guard's own choice is to attack, and that outranks an order of priority
  // 1.
  AI().m_Brain.m_uMode = kAIModeAttack;
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeAttack);
  // Guarding in combat outranks every combat mode.
  AI().SetOrder(kAIModeIdle, 0x100003E7, nullptr);
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeIdle);
  // Mode 0 with priority 0 clears the order.
  AI().SetOrder(0, 0, nullptr);

  // Following a leader; once the leader is gone the order loses its rank.
  CGameCharacter& guard = Live(kFactionBandit, {});
  CAIController& ai = *guard.GetAI();
  {
    // The block owns the leader, so it is gone before the next think. The order must not keep it
    // alive.
    TSmartPtr<CGameCharacter> leader = AddCharacter();
    ai.SetOrder(kAIModeFollow, 5, leader.Get());
    ai.m_Brain.Think(0.0f);
    EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeFollow);
    EXPECT_EQ(ai.m_Brain.m_pFollowTarget.Get(), leader.Get());
  }
  ai.m_Brain.Think(0.0f);
  // Only the priority is cleared. The order's mode stays stored as follow, but at priority 0 it no
  // longer overrides anything and the guard idles.
  EXPECT_EQ(ai.m_Brain.m_iOrderPriority, 0);
  EXPECT_EQ(ai.m_Brain.m_iOrderMode, static_cast<i32>(kAIModeFollow));
  EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeIdle);
}

TEST_F(AIBrainTest, AmnesiaWipesTheMemoryOnEveryThink) {
  Record(m_Enemy, 0.5f, 1.0f);
  AI().m_Brain.m_uMode = kAIModeAttack;
  AI().m_Brain.Think(0.0f);
  // Makes sure that a combat task is really running; otherwise the check below that none runs
  // would prove nothing.
  ASSERT_TRUE(AI().m_CombatAttack.IsRunning());
  // Leaves a stimulus waiting, so that the wipe is tested on unheard noises as well as on records.
  Hear(3);
  m_Guard.GetVitals().SetAfflictionTimer(9, 5.0f);
  for (int think = 0; think < 2; ++think) {
    AI().m_Brain.Think(0.1f);
    EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeIdle);
    EXPECT_TRUE(AI().m_Senses.m_aPerceptions.IsEmpty());
    EXPECT_TRUE(AI().m_Senses.m_aStimuli.IsEmpty());
    EXPECT_EQ(AI().m_Senses.m_pNoticed.Get(), nullptr);
    EXPECT_EQ(AI().m_Senses.m_pThreat.Get(), nullptr);
    // Not even the idle behaviour runs: the affliction takes over the whole think, and the mode
    // reads idle without a task of its own.
    for (CAITask* task = AI().m_pBehaviourTasks; task; task = task->m_pNext) EXPECT_FALSE(task->IsRunning());
    // Puts a record back, so the second round has something to wipe. A wipe done only once, when
    // the affliction begins, would fail there.
    Record(m_Enemy, 0.5f, 1.0f);
  }
}

TEST_F(AIBrainTest, AnInsaneAIHuntsAroundAMadeUpSightingOfThePlayer) {
  m_Guard.GetVitals().SetAfflictionTimer(CGameCharacter::kAfflictionInsane, 5.0f);
  // Away from the origin, so the made-up place can be seen to lie around the guard itself and not
  // around the world's origin or the player at x = -20.
  Place(m_Guard, {10, 0, 10});
  // Without a player hunt starts and nothing is sighted.
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeHunt);
  EXPECT_TRUE(AI().m_Senses.m_aPerceptions.IsEmpty());

  m_pWorld->m_LocalPlayer = &m_Enemy;
  // Back to idle, so that the hunt seen afterwards comes from this think and not from the one
  // before.
  AI().m_Brain.m_uMode = kAIModeIdle;
  // r, sign, u, sign, u: +(2 + 2 x 0.25) along x, -(2 + 2 x 0.5) along z.
  m_Platform.m_Random.m_Floats = {0.5f, 0.2f, 0.25f, 0.7f, 0.5f};
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeHunt);
  ASSERT_EQ(AI().m_Senses.m_aPerceptions.GetCount(), 1u);
  const CAIPerception& sighting = *AI().m_Senses.m_aPerceptions[0];
  EXPECT_EQ(sighting.m_pPerceived.Get(), &m_Enemy);
  // From the guard at (10, 0, 10): 10 + 2.5 = 12.5 and 10 - 3 = 7. The record names the player,
  // but the place has nothing to do with where the player stands.
  EXPECT_EQ(sighting.m_vLastKnownPos, (Vec3{12.5f, 0, 7}));
  // All five numbers were used, which pins how many draws a sighting takes as well as their order.
  EXPECT_TRUE(m_Platform.m_Random.m_Floats.empty());
  // With a live threat no further sighting is made.
  m_Platform.m_Random.m_Floats = {0.5f};
  AI().m_Brain.m_uMode = kAIModeIdle;
  // The made-up record becomes a live threat: the pointer alone is not relied on, the threat value
  // is raised too.
  AI().m_Senses.m_pThreat = AI().m_Senses.m_aPerceptions[0].Get();
  AI().m_Senses.m_aPerceptions[0]->m_fThreat = 1.0f;
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeHunt);
  // The one number offered is still there, so the brain did not even draw for a sighting.
  EXPECT_EQ(m_Platform.m_Random.m_Floats.size(), 1u);
}

/// A world object whose aim node is a scene node of its own.
class CTarget final : public CWorldObject {
 public:
  CTarget() { m_pAimNode = new CSGNode(); }
  CSGObject* GetAimNode() override { return m_bOffers ? m_pAimNode.Get() : nullptr; }

  TSmartPtr<CSGNode> m_pAimNode;
  bool m_bOffers = true;
};

TEST_F(AIBrainTest, ShootingAtAnObjectNeedsItsAimNode) {
  // A character offers none: the order is dropped, the mode stays.
  AI().SetOrder(kAIModeShoot, 7, &m_Enemy);
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeShoot);
  EXPECT_EQ(AI().m_Brain.m_iOrderMode, 0);
  EXPECT_EQ(AI().m_Brain.m_pOrderObject.Get(), nullptr);
  EXPECT_FALSE(AI().m_Shoot.IsRunning());

  TSmartPtr<CTarget> target(new CTarget());
  // Row 3 of the transform holds the position, and the aim is expected to take its target from
  // there.
  target->m_pAimNode->GetSpatial()->m_World.m_Transform[3] = Vec3{3, 1, 4};
  AI().m_fAimTimeMin = 0.5f;
  AI().m_fAimTimeMax = 0.75f;
  AI().m_fAccuracy = 0.5f;
  AI().SetOrder(kAIModeShoot, 7, target.Get());
  AI().m_Brain.Think(0.0f);
  // The shot runs for the controller itself and not for the target, unlike the combat tasks, which
  // run for the enemy.
  ASSERT_TRUE(AI().m_Shoot.IsRunningFor(CAIToken(&AI())));
  // The window in which to fire is taken from the controller's shortest and longest aiming times,
  // set above.
  EXPECT_EQ(AI().m_Shoot.m_fWindowStart, 0.5f);
  EXPECT_EQ(AI().m_Shoot.m_fWindowEnd, 0.75f);
  EXPECT_EQ(AI().m_Shoot.m_fAccuracy, 0.5f);
  EXPECT_EQ(AI().m_Aim.m_vTarget, (Vec3{3, 1, 4}));
  // While it runs nothing restarts it.
  AI().m_Shoot.m_fTime = 1.0f;
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Shoot.m_fTime, 1.0f);
  EXPECT_EQ(AI().m_Brain.m_iOrderMode, static_cast<i32>(kAIModeShoot));
}

// While investigating, attacking, flanking or hunting, the request copies m_bMove. Fleeing sets it
// whatever m_bMove says. Idle, follow and shoot leave it as it was. Where a change is expected the
// row starts from the opposite value, so doing nothing cannot pass.
TEST_F(AIBrainTest, TheHideRequestFollowsTheMoveWhileFightingAndIsSetInFlight) {
  struct SCase {
    u32 mode;
    bool move, before, after;
  };
  const SCase cases[] = {
      {kAIModeInvestigate, true, false, true}, {kAIModeAttack, false, true, false}, {kAIModeFlank, true, false, true},
      {kAIModeHunt, false, true, false},       {kAIModeFlee, false, false, true},   {kAIModeIdle, true, false, false},
      {kAIModeFollow, false, true, true},      {kAIModeShoot, true, false, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.mode);
    AI().m_Brain.m_uMode = c.mode;
    AI().m_bMove = c.move ? 1 : 0;
    AI().m_bWantInvisible = c.before ? 1 : 0;
    // Called directly and not through a think, which could choose another mode before the request
    // is worked out.
    AI().m_Brain.UpdateInvisibilityRequest();
    EXPECT_EQ(AI().m_bWantInvisible != 0, c.after);
  }
}

}  // namespace
}  // namespace vost::test

namespace vost::test {
namespace {

/// The running task of the behaviour list; empty when none runs.
std::string RunningBehaviour(const CAIController& ai) {
  std::string names;
  for (const CAITask* task = ai.m_pBehaviourTasks; task; task = task->m_pNext) {
    // Names are joined without a separator, so two tasks running at once give a string that
    // matches no expected name. The comparison thus also checks that the others were stopped.
    if (task->IsRunning()) names += task->m_szName;
  }
  return names;
}

TEST_F(AIBrainTest, EachModeStartsItsTaskForTheTarget) {
  struct SCase {
    u32 mode;
    bool target;
    bool guardSniper, sniper, melee;
    const char* task;
  };
  // The three switches replace the usual task only in some modes. The guard sniper changes idle
  // and investigate, the sniper changes attack and hunt, and melee changes attack. Without a
  // target, investigate, attack and hunt start nothing, though the mode itself still holds.
  const SCase cases[] = {
      {kAIModeIdle, false, false, false, false, "move_randomly"},
      {kAIModeIdle, false, true, false, false, "sniperguard"},
      {kAIModeAttack, true, false, false, false, "CombatAttack"},
      {kAIModeFlee, true, false, false, false, "CombatFlee"},
      {kAIModeFlank, true, false, false, false, "CombatFlank"},
      {kAIModeHunt, true, false, false, false, "CombatHunt"},
      {kAIModeAttack, true, false, false, true, "MeleeAttack"},
      {kAIModeAttack, true, false, true, false, "SniperAttack"},
      {kAIModeHunt, true, false, true, false, "SniperAttack"},
      {kAIModeInvestigate, true, false, false, false, "Investigate"},
      {kAIModeInvestigate, true, true, false, false, "SniperAttack"},
      {kAIModeInvestigate, false, false, false, false, ""},
      {kAIModeAttack, false, false, false, false, ""},
      {kAIModeHunt, false, false, false, false, ""},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.task);
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& enemy = Live(kFactionArtemis, {-20, 0, 0});
    CAIController& ai = *guard.GetAI();
    ai.m_bGuardSniper = c.guardSniper ? 1 : 0;
    ai.m_bSniper = c.sniper ? 1 : 0;
    ai.m_bMelee = c.melee ? 1 : 0;
    if (c.target) {
      CAIPerception* record = ai.m_Senses.AddPerception(&enemy, kPerceptionEnemy);
      record->m_fAwareness = 0.5f;
      record->m_fThreat = 1.0f;
    }
    // The largest signed 32-bit priority forces the mode, so each row reaches its task without
    // having to meet the conditions of the transitions.
    ai.SetOrder(static_cast<i32>(c.mode), 0x7FFFFFFF, nullptr);
    ai.m_Brain.Think(0.0f);
    ASSERT_EQ(ai.m_Brain.m_uMode, c.mode);
    EXPECT_EQ(RunningBehaviour(ai), c.task);
    if (c.target) {
      for (const CAITask* task = ai.m_pBehaviourTasks; task; task = task->m_pNext) {
        if (task->IsRunning()) {
          // The owner is the enemy character and not the record, so a task can still be matched to
          // its target when the record is replaced.
          EXPECT_TRUE(task->IsRunningFor(CAIToken(&enemy)));
        }
      }
    }
  }
}

TEST_F(AIBrainTest, FollowingALeaderOrAPathAndAFinishedPathEndsTheOrder) {
  TSmartPtr<CGameCharacter> leader = AddCharacter();
  AI().SetOrder(kAIModeFollow, 5, leader.Get());
  AI().m_Brain.Think(0.0f);
  EXPECT_TRUE(AI().m_Follow.IsRunningFor(CAIToken(leader.Get())));

  TSmartPtr<CDBGamePath> path(new CDBGamePath());
  // The path itself is the owner, which lets the brain ask later whether the walk along this very
  // path is finished.
  const CAIToken token(path.Get());
  // The same mode and priority with another object: the kind of object decides between m_Follow
  // for a character and m_FollowPath for a path.
  AI().SetOrder(kAIModeFollow, 5, path.Get());
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_pFollowTarget.Get(), path.Get());
  ASSERT_TRUE(AI().m_FollowPath.IsRunningFor(token));
  EXPECT_EQ(AI().m_FollowPath.m_path.Get(), path.Get());
  // Walked to its end: the order goes and the next think idles.
  AI().m_FollowPath.Finish(true);
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_iOrderMode, 0);
  EXPECT_EQ(AI().m_Brain.m_pOrderObject.Get(), nullptr);
  EXPECT_EQ(AI().m_Brain.m_pFollowTarget.Get(), nullptr);
  EXPECT_FALSE(AI().m_FollowPath.IsRunning());
  // A second think is needed: the one before spends itself on ending the order, and only this one
  // chooses a mode without it.
  AI().m_Brain.Think(0.0f);
  EXPECT_EQ(AI().m_Brain.m_uMode, kAIModeIdle);
  EXPECT_EQ(RunningBehaviour(AI()), "move_randomly");
}

TEST(AIBrainModeNameTest, EachModeHasTheNameTheRunRecordsGiveIt) {
  // The run's transcripts carry these names: a renamed mode would read as a
  // change of behaviour.
  const std::pair<u32, const char*> cases[] = {
      {kAIModeNone, "none"},     {kAIModeIdle, "idle"},   {kAIModeInvestigate, "investigate"},
      {kAIModeFollow, "follow"}, {kAIModeShoot, "shoot"}, {kAIModeAttack, "attack"},
      {kAIModeFlee, "flee"},     {kAIModeFlank, "flank"}, {kAIModeHunt, "hunt"},
      {kAIModeCombat, "other"},  {3u, "other"},
  };
  // Compares the text and not the pointers. Values without a name of their own, such as
  // kAIModeCombat and 3, must still give a usable string, "other".
  for (const auto& [mode, name] : cases) EXPECT_STREQ(CAIBrain::ModeName(mode), name) << mode;
}

}  // namespace
}  // namespace vost::test
