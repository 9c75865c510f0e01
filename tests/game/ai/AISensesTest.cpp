// The AI's hearing, feeling and judgement of sides: the hearing threshold
// after a loud noise, noises by kind and their exposure of a disguise,
// allies and their target reports, hits, insanity, and the disguise seen
// through by suspicion, provocation or a keen guard.

#include "PerceptionFixtures.h"
#include "characters/NoiseMessage.h"
#include "effects/DamageMessage.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace vost::test {
namespace {

constexpr float kThink = 1.0f / 60.0f;

class AISensesTest : public PerceptionFixture {
 protected:
  static void Hear(CAIController& ai, const CGameCharacter* maker, float loudness, u32 kind = 0,
                   const Vec3& direction = {0, 1, 0}) {
    WMsg_Noise noise;
    noise.SetLoudness(loudness);
    noise.SetKind(kind);
    noise.SetSourceId(maker ? maker->GetId() : 0);
    noise.SetPosition({7, 0, 7});
    noise.SetDirection(direction);
    ai.OnNoise(noise);
  }
  static void Disguise(CGameCharacter& character) { character.GetModifiers()->m_fDisguiseBandit = 1.0f; }
  /// `count` friends met, replaced and forgotten in a seeded order: the
  /// allies `ai` knows stay those a walk of the contacts knew.
  void KnowAlliesAsAWalk(CAIController& ai, u32 count);
  static const CAIStimulus* Stimulus(const CAIController& ai, const CWorldObject* source, i32 kind) {
    for (const TSmartPtr<CAIStimulus>& stimulus : ai.m_Senses.m_aStimuli) {
      if (stimulus->m_pSource.Get() == source && stimulus->m_eKind == kind) return stimulus.Get();
    }
    return nullptr;
  }
};

TEST_F(AISensesTest, ALoudNoiseRaisesTheHearingThresholdForAWhile) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, -20});
  CAIController& ai = *guard.GetAI();
  Hear(ai, &enemy, 1.0f);
  EXPECT_EQ(ai.m_Senses.m_fNoiseLevel, 0.5f);
  for (u32 i = 0; i < 60; ++i) ai.m_Senses.Perceive(kThink);
  EXPECT_NEAR(ai.m_Senses.m_fHearingThreshold, 0.2178f, 1e-4f);
  ai.m_Senses.m_aStimuli.Clear();
  Hear(ai, &enemy, 0.2f);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  for (u32 i = 0; i < 60; ++i) ai.m_Senses.Perceive(kThink);
  EXPECT_NEAR(ai.m_Senses.m_fHearingThreshold, 0.0798f, 1e-4f);
  Hear(ai, &enemy, 0.2f);
  EXPECT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);

  // Exactly at the threshold is heard, just below is not.
  ai.m_Senses.m_aStimuli.Clear();
  ai.m_Senses.m_fHearingThreshold = 0.3f;
  Hear(ai, &enemy, std::nextafter(0.3f, 0.0f));
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  Hear(ai, &enemy, 0.3f);
  EXPECT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);

  // Blinded, the threshold climbs toward 0.4.
  guard.GetVitals().SetAfflictionTimer(9, 10.0f);
  ai.m_Senses.m_fNoiseLevel = 0.0f;
  for (u32 i = 0; i < 120; ++i) ai.m_Senses.Perceive(kThink);
  EXPECT_NEAR(ai.m_Senses.m_fHearingThreshold, 0.4f, 0.01f);
  ai.m_Senses.m_aStimuli.Clear();
  Hear(ai, &enemy, 0.38f);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
}

TEST_F(AISensesTest, NoisesByKindAndTheExposureOfADisguise) {
  struct SCase {
    u32 kind;
    i32 stimulus;
    float strength;
    bool keepsDirection;
    float exposure;
  };
  // Loudness 0.5: s = 0.125.
  const SCase cases[] = {
      {0, kStimulusContact, 0.375f, false, 5.0f},
      {1, kStimulusContact, 1.0f, false, 80.0f},
      {2, kStimulusBlast, 1.0f, false, 100.0f},
      {3, kStimulusShot, 0.475f, true, 47.5f},
  };
  for (const SCase& c : cases) {
    for (bool disguised : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (disguised ? " disguised" : ""));
      CGameCharacter& guard = Live(kFactionBandit, {});
      CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, -20});
      if (disguised) Disguise(enemy);
      CAIController& ai = *guard.GetAI();
      Hear(ai, &enemy, 0.5f, c.kind, {1, 0, 0});
      ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);
      const CAIStimulus& stimulus = *ai.m_Senses.m_aStimuli[0];
      EXPECT_EQ(stimulus.m_eKind, c.stimulus);
      EXPECT_FLOAT_EQ(stimulus.m_fStrength, c.strength);
      EXPECT_EQ(stimulus.m_vDir, (c.keepsDirection ? Vec3{1, 0, 0} : Vec3{}));
      EXPECT_EQ(stimulus.m_vPos, (Vec3{7, 0, 7}));
      EXPECT_EQ(stimulus.m_bDirect, 0);
      const CAIContact* contact = ai.m_Senses.FindSuspicion(&enemy);
      ASSERT_EQ(contact != nullptr, disguised);
      if (contact) {
        EXPECT_FLOAT_EQ(contact->m_fExposure, c.exposure);
        EXPECT_EQ(contact->m_fSuspicion, 0.0f);
      }
    }
  }
  // Below loudness 0.125 a quiet noise; a kind beyond 3 is only heard.
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, -20});
  CAIController& ai = *guard.GetAI();
  Hear(ai, &enemy, 0.1f, 2);
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);
  EXPECT_EQ(ai.m_Senses.m_aStimuli[0]->m_eKind, kStimulusQuietNoise);
  EXPECT_FLOAT_EQ(ai.m_Senses.m_aStimuli[0]->m_fStrength, 0.025f);
  ai.m_Senses.m_aStimuli.Clear();
  Hear(ai, &enemy, 0.5f, 4);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  EXPECT_EQ(ai.m_Senses.m_fNoiseLevel, 0.25f);
}

TEST_F(AISensesTest, ANoiseHeardKeepsNoListenerActive) {
  // Heard or not, an enemy's, a friend's or of any kind: hearing makes
  // stimuli, and the character's activity check alone decides who sleeps.
  struct SCase {
    bool enemy;
    float loudness;
    u32 kind;
  } cases[] = {{true, 1.0f, 1}, {true, 1.0f, 3}, {true, 0.1f, 0}, {false, 1.0f, 1}, {true, 1.0f, 4}, {true, 0.05f, 1}};
  for (const SCase& c : cases) {
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& maker = Live(c.enemy ? kFactionArtemis : kFactionBandit, {0, 0, -20});
    guard.GetAI()->m_Senses.m_fHearingThreshold = 0.08f;
    Hear(*guard.GetAI(), &maker, c.loudness, c.kind);
    EXPECT_EQ(guard.m_fKeepActiveTime, 0.0f) << c.enemy << " " << c.loudness << " " << c.kind;
  }
}

TEST_F(AISensesTest, AnAllyReportsWhatItFightsOnce) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& ally = Live(kFactionBandit, {0, 0, 3});
  CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, -20});
  CAIController& ai = *guard.GetAI();
  // An ally that fights nothing firm reports nothing.
  CAIPerception& threat = *ally.GetAI()->m_Senses.AddPerception(&enemy, kPerceptionEnemy);
  threat.Refresh(true, {2.2f, 0, -8.7f}, {0, 0, 1}, true, 1.0f);
  threat.m_fThreat = 0.4f;
  ally.GetAI()->m_Senses.m_pThreat = &threat;
  Hear(ai, &ally, 0.5f, 3);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), 1u);
  EXPECT_EQ(ai.m_Senses.m_aAllies[0]->m_pOther.Get(), &ally);

  threat.m_fThreat = 0.5f;
  Hear(ai, &ally, 0.5f, 3);
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);
  CAIStimulus& report = *ai.m_Senses.m_aStimuli[0];
  EXPECT_EQ(report.m_pSource.Get(), &enemy);
  EXPECT_EQ(report.m_eKind, kStimulusContact);
  EXPECT_EQ(report.m_fStrength, 1.0f);
  EXPECT_EQ(report.m_vPos, (Vec3{2.5f, 0, -8.5f}));
  EXPECT_EQ(report.m_vDir, (Vec3{0, 0, 1}));
  EXPECT_EQ(report.m_bDirect, 1);
  // A second report changes nothing.
  report.m_fSinceRefresh = 0.6f;
  threat.Refresh(false, {5, 0, 5}, {}, true, 1.0f);
  ai.m_Senses.AddAlly(&ally);
  EXPECT_EQ(report.m_fSinceRefresh, 0.6f);
  EXPECT_EQ(report.m_vPos, (Vec3{2.5f, 0, -8.5f}));
  EXPECT_EQ(ai.m_Senses.m_aAllies.GetCount(), 1u);
  // An enemy is no ally.
  ai.m_Senses.AddAlly(&enemy);
  EXPECT_EQ(ai.m_Senses.m_aAllies.GetCount(), 1u);
}

// Whether a friend is known is a search of the contacts' proxies (or a bit
// of its entry a look met); the ally list must stay what a walk of the
// contacts made it: each living friend once, in meeting order, a gone one
// kept until the loss share drops it, and a new friend (perhaps where a gone
// one lived, or at a gone one's entry) a new ally.
TEST_F(AISensesTest, AlliesAreKnownAsAWalkOfTheContactsKnewThem) {
  // A dozen friends, and more than the controller's slots for the allies
  // met, so that friends share a slot.
  for (const u32 count : {12u, 2 * CAISenses::kMetAllySlots}) {
    SCOPED_TRACE(count);
    KnowAlliesAsAWalk(*Live(kFactionBandit, {}).GetAI(), count);
    if (HasFatalFailure()) return;
  }
}

void AISensesTest::KnowAlliesAsAWalk(CAIController& ai, u32 count) {
  std::vector<TSmartPtr<CGameCharacter>> friends(count);
  std::vector<u32> serials(count);
  // Held weakly from the start, as a floor's characters are: a new friend
  // may take the proxy a gone one left.
  std::vector<TWeakPtr<CGameCharacter>> watched(count);
  u32 nextSerial = 0;
  const auto meet = [&](u32 slot) {
    friends[slot] = AddCharacter();
    friends[slot]->SetFaction(kFactionBandit);
    watched[slot] = friends[slot].Get();
    serials[slot] = ++nextSerial;
  };
  for (u32 slot = 0; slot < count; ++slot) meet(slot);
  // The walk's list: serials, 0 once the friend is gone.
  std::vector<u32> walk;
  std::mt19937 random(11);
  // A look's friends come with their entries in the sight grid's numbering,
  // here their slots: a new friend in a slot makes a new numbering, as a
  // change of the active list does.
  u32 numbering = 1;
  for (u32 step = 0; step < 600; ++step) {
    const u32 slot = random() % count;
    switch (random() % 8) {
      case 0:  // the friend goes; another takes its place
        for (u32& serial : walk) serial = serial == serials[slot] ? 0 : serial;
        friends[slot].Reset();
        meet(slot);
        ++numbering;
        break;
      case 1:
        ai.m_Senses.GetLostShare();
        walk.erase(std::remove(walk.begin(), walk.end(), 0u), walk.end());
        break;
      default:
        if (random() % 2 == 0) {
          ai.m_Senses.AddAlly(friends[slot].Get());
        } else {
          ai.m_Senses.SeeFriend(*friends[slot], false, 0.1f, random() % 2 == 0, slot, numbering);
        }
        if (std::find(walk.begin(), walk.end(), serials[slot]) == walk.end()) walk.push_back(serials[slot]);
        break;
    }
    std::vector<u32> allies;
    for (const TSmartPtr<CAIContact>& ally : ai.m_Senses.m_aAllies) {
      const auto found = std::find_if(friends.begin(), friends.end(), [&](const TSmartPtr<CGameCharacter>& f) {
        return f.Get() == ally->m_pOther.Get();
      });
      allies.push_back(ally->m_pOther.Get() && found != friends.end() ? serials[found - friends.begin()] : 0u);
    }
    ASSERT_EQ(allies, walk) << "step " << step;
  }
}

TEST_F(AISensesTest, HitsArePlacedWhereTheyCameFrom) {
  CGameCharacter& guard = Live(kFactionBandit, {1, 0, 1});
  CGameCharacter& player = Live(kFactionArtemis, {0, 0, -20});
  CGameCharacter& friendly = Live(kFactionBandit, {0, 0, 4});
  m_pWorld->m_LocalPlayer = &player;
  CAIController& ai = *guard.GetAI();
  WMsg_Damage hit;
  hit.SetAmount(5.0f);
  hit.SetDirection({0, 0, 1});
  ai.OnDamage(hit);
  const CAIStimulus* stimulus = Stimulus(ai, &player, kStimulusHit);
  ASSERT_NE(stimulus, nullptr);
  EXPECT_EQ(stimulus->m_vPos, (Vec3{1, 0, -2}));
  EXPECT_EQ(stimulus->m_fStrength, 1.0f);
  EXPECT_EQ(stimulus->m_bDirect, 0);

  // A friend's hit provokes; twenty points make it hostile.
  ai.m_Senses.m_aStimuli.Clear();
  hit.SetAttacker(friendly.GetId());
  hit.SetAmount(10.0f);
  ai.OnDamage(hit);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  EXPECT_FALSE(ai.IsHostile(&friendly));
  ai.OnDamage(hit);
  EXPECT_NE(Stimulus(ai, &friendly, kStimulusHit), nullptr);
  float suspicion = -1.0f;
  EXPECT_EQ(ai.GetAwareness(&friendly, &suspicion), kRelationHostile);
  EXPECT_EQ(suspicion, 0.0f);

  // Its own hits and hits on the dead are not felt.
  ai.m_Senses.m_aStimuli.Clear();
  hit.SetAttacker(guard.GetId());
  ai.OnDamage(hit);
  Kill(guard);
  hit.SetAttacker(0);
  ai.OnDamage(hit);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
}

TEST_F(AISensesTest, InsanityWipesTheMemoryAndOtherAfflictionsDoNot) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& enemy = Live(kFactionArtemis, {0, 0, -20});
  CAIController& ai = *guard.GetAI();
  for (i32 state : {0, 1, 3, 5, 9, 12, 2}) {
    SCOPED_TRACE(state);
    ai.m_Senses.m_aPerceptions.Clear();
    ai.m_Senses.m_aStimuli.Clear();
    ai.m_Senses.m_fAlertness = 0.3f;
    ai.m_Senses.SenseEnemy(&enemy, {}, {}, true, 1.0f);
    ai.m_Senses.AddStimulus(&enemy, kStimulusContact, {}, {}, true, 1.0f);
    ai.m_Senses.SelectTargets();
    ai.OnStateChanged(state, 1);
    const bool wiped = state == 2;
    EXPECT_EQ(ai.m_Senses.m_aPerceptions.IsEmpty(), wiped);
    EXPECT_EQ(ai.m_Senses.m_aStimuli.IsEmpty(), wiped);
    EXPECT_EQ(ai.GetThreatObject() == nullptr, wiped);
    EXPECT_EQ(ai.m_Senses.m_pNoticed.Get() == nullptr, wiped);
    EXPECT_EQ(ai.m_Senses.m_fAlertness, wiped ? 1.0f : 0.3f);
  }
}

TEST_F(AISensesTest, AWalkingDisguiseIsSeenThroughAfterAboutTwoAndAHalfSeconds) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& player = Live(kFactionArtemis, {0.5f + 10.0f / 3.0f, 0, 0.5f});
  Disguise(player);
  player.GetMotion().m_fMoveAmount = 0.4f;
  CAIController& ai = *guard.GetAI();
  EXPECT_FALSE(ai.IsHostile(&player));
  EXPECT_FALSE(guard.CanDamage(&player));
  u32 think = 0;
  for (; think < 600 && !ai.IsHostile(&player); ++think) ai.m_Senses.Perceive(kThink);
  EXPECT_NEAR(static_cast<float>(think) * kThink, 2.4f, 0.05f);
  const CAIContact* contact = ai.m_Senses.FindSuspicion(&player);
  ASSERT_NE(contact, nullptr);
  EXPECT_GE(contact->m_fSuspicion, 1.0f);
  // Seen through, the player is sensed as the enemy it is.
  EXPECT_TRUE(guard.CanDamage(&player));
  float level = 0.0f;
  EXPECT_EQ(guard.GetRelationTo(&player, &level), kRelationHostile);
  EXPECT_EQ(level, 1.0f);
  ai.m_Senses.Perceive(kThink);
  EXPECT_NE(Stimulus(ai, &player, kStimulusContact), nullptr);

  // Half way: the rate is 0.667 - 0.25 a second.
  CGameCharacter& other = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& fresh = *other.GetAI();
  for (u32 i = 0; i < 61; ++i) fresh.m_Senses.Perceive(kThink);
  ASSERT_NE(fresh.m_Senses.FindSuspicion(&player), nullptr);
  EXPECT_NEAR(fresh.m_Senses.FindSuspicion(&player)->m_fSuspicion, 0.417f, 0.01f);
  EXPECT_EQ(other.GetRelationTo(&player, &level), kRelationNotHostile);
  EXPECT_NEAR(level, 0.417f, 0.01f);
}

TEST_F(AISensesTest, AnUnseenDisguiseLosesSuspicionWithoutBound) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CGameCharacter& player = Live(kFactionArtemis, {-5, 0, 0});
  Disguise(player);
  CAIController& ai = *guard.GetAI();
  ai.m_Senses.AddSuspicion(&player, 0.0f, 0.0f);
  for (u32 i = 0; i < 240; ++i) ai.m_Senses.Perceive(kThink);
  const CAIContact& contact = *ai.m_Senses.FindSuspicion(&player);
  EXPECT_NEAR(contact.m_fSuspicion, -1.0f, 0.01f);
  float suspicion = -1.0f;
  EXPECT_EQ(ai.GetAwareness(&player, &suspicion), kRelationNotHostile);
  EXPECT_EQ(suspicion, 0.0f);
  // Certainty does not fade.
  ai.m_Senses.FindSuspicion(&player)->m_fSuspicion = 1.0f;
  for (u32 i = 0; i < 60; ++i) ai.m_Senses.Perceive(kThink);
  EXPECT_EQ(contact.m_fSuspicion, 1.0f);
}

TEST_F(AISensesTest, AKeenGuardIsNeverFooled) {
  struct SCase {
    i32 bounty;
    bool disguised;
    i32 relation;
  };
  const SCase cases[] = {
      {9, true, kRelationNotHostile},
      {10, true, kRelationHostile},
      {12, true, kRelationHostile},
      {0, false, kRelationHostile},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "bounty " << c.bounty);
    CGameCharacter& guard = Live(kFactionBandit, {});
    CGameCharacter& player = Live(kFactionArtemis, {-5, 0, 0});
    if (c.disguised) Disguise(player);
    guard.m_iBounty = c.bounty;
    EXPECT_EQ(guard.GetAI()->GetAwareness(&player, nullptr), c.relation);
    EXPECT_EQ(guard.GetAI()->IsHostile(&player), c.relation == kRelationHostile);
  }
  // Nothing to ask about: 1, the output untouched.
  CGameCharacter& guard = Live(kFactionBandit, {});
  float suspicion = 0.5f;
  EXPECT_EQ(guard.GetAI()->GetAwareness(nullptr, &suspicion), kRelationNone);
  EXPECT_EQ(suspicion, 0.5f);
}

}  // namespace
}  // namespace vost::test
