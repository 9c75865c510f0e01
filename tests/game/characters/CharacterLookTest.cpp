// What a character's look (CCharacterLook) shows and makes heard each
// tick: the threat glow of a hostile creature in and out of combat, the
// alert colour, the body-cover sound, the life of a looping effect, a motion
// sound played again after it went idle, the idle sound, and an
// incapacitated character's silence.

#include "UpdateFixtures.h"
#include "audio/Sample.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "files/DBResource.h"
#include "sound/SoundManager.h"

namespace vost::test {
namespace {

// Drives a character's feedback by hand in fixed time steps and checks the glow, colours, effects,
// sounds and footstep noises that come out. The tests set the state the look reads, such as the
// AI's answers, health, posture and feet, and then tick it; only the fading of dead bodies goes
// through the character's whole Update. Tests that need sound install a local sound manager in the
// application and take it out again at their end, since it dies with the test's scope.
constexpr float kTick = 1.0f / 60.0f;
// The pulse speed expected at full health and also out of combat. In combat at a quarter of the
// health it is 2.5 times as fast, about 13.0896.
constexpr float kPulse = 5.235833f;

class CharacterLookTest : public UpdateFixture {
 protected:
  /// A creature at (2, 0, 0) with 100 health and a scripted AI.
  CSetupCharacter& Creature(CScriptedAI*& ai) {
    CSetupCharacter& c = MakeAt({2, 0, 0});
    // A maximum of 100 lets the tests read health as a percentage, so 25 is a quarter.
    c.GetVitals().m_fMaxHealth = c.GetVitals().m_fHealth = 100.0f;
    ai = new CScriptedAI(&c);
    c.SetAI(ai);
    return c;
  }
  // Calls UpdateFeedback alone, with the same tick data each time, so whatever the character's
  // Update would advance elsewhere stays as the test set it.
  static void Feedback(CGameCharacter& c, float dt, u32 times, bool dead = false) {
    SCharacterTick tick;
    tick.m_bDead = dead;
    for (u32 i = 0; i < times; ++i) c.GetLook().UpdateFeedback(dt, tick);
  }
};

TEST_F(CharacterLookTest, AHostileCreatureGlowsByCombatAndHealth) {
  CSetupCharacter& player = MakeAt({}, true);
  CScriptedAI* ai = nullptr;
  CSetupCharacter& c = Creature(ai);
  // Relation 2 counts as hostile; the last part of the test uses 1, which does not.
  m_World->SetFactionRelation(c.GetFaction(), player.GetFaction(), 2);
  ai->m_bCombat = true;
  // Two steps of 0.25 s add up to exactly 0.5 s, which takes the level from 0 to 1.
  Feedback(c, 0.25f, 2);
  EXPECT_EQ(c.GetLook().m_fThreatLevel, 1.0f) << "0.5 s into combat";
  for (u32 i = 0; i < 30; ++i) {
    Feedback(c, kTick, 1);
    EXPECT_GE(c.GetLook().m_fThreatGlow, 0.9f - 1e-6f);
    EXPECT_LE(c.GetLook().m_fThreatGlow, 1.0f + 1e-6f);
    EXPECT_NEAR(c.GetLook().m_fThreatPulseSpeed, kPulse, 1e-5f);
  }
  // The lower bound of the glow follows health, 0.9 * 0.25 = 0.225, while the pulse above it keeps
  // its width of 0.1, which gives 0.325 at most.
  c.GetVitals().m_fHealth = 25.0f;
  for (u32 i = 0; i < 30; ++i) {
    Feedback(c, kTick, 1);
    EXPECT_GE(c.GetLook().m_fThreatGlow, 0.225f - 1e-6f);
    EXPECT_LE(c.GetLook().m_fThreatGlow, 0.325f + 1e-6f);
    EXPECT_NEAR(c.GetLook().m_fThreatPulseSpeed, 13.0896f, 1e-4f);
  }
  ai->m_bCombat = false;
  Feedback(c, 0.25f, 2);
  EXPECT_EQ(c.GetLook().m_fThreatLevel, 0.0f) << "0.5 s out of combat";
  EXPECT_LE(c.GetLook().m_fThreatGlow, 0.1f + 1e-6f);
  // Health is still 25 here, so the faster pulse belongs to combat and not to low health alone.
  EXPECT_EQ(c.GetLook().m_fThreatPulseSpeed, kPulse);
  EXPECT_TRUE(c.GetLook().m_bThreatGlow);

  // Not hostile: no glow at all.
  ai->m_bCombat = true;
  m_World->SetFactionRelation(c.GetFaction(), player.GetFaction(), 1);
  Feedback(c, 0.25f, 2);
  EXPECT_FALSE(c.GetLook().m_bThreatGlow);
  EXPECT_EQ(c.GetLook().m_fThreatLevel, 0.0f);
}

TEST_F(CharacterLookTest, TheAlertColourFollowsTheAIsState) {
  // After one second at 60 Hz the colour has come 1 - (59/60)^60 of the way.
  const float k = 0.6352f;
  // A channel's target is either 0 or 1, so after a second from zero it reads 0 or k. States 3 and
  // 2 share a colour, and so do 0 and 7.
  struct SCase {
    i32 state;
    Color4 expected;
  } cases[] = {{3, {k, k, 0, 0}}, {2, {k, k, 0, 0}}, {1, {k, k, k, 0}}, {0, {k, 0, k, 0}}, {7, {k, 0, k, 0}}};
  // Each case takes a new creature, because a colour left by the case before would change where
  // the blend starts.
  for (const SCase& t : cases) {
    CScriptedAI* ai = nullptr;
    CSetupCharacter& c = Creature(ai);
    ai->m_iAlert = t.state;
    Feedback(c, kTick, 60);
    EXPECT_NEAR(c.GetLook().m_cAlertColor.a, t.expected.a, 1e-4f) << t.state;
    EXPECT_NEAR(c.GetLook().m_cAlertColor.r, t.expected.r, 1e-4f) << t.state;
    EXPECT_NEAR(c.GetLook().m_cAlertColor.g, t.expected.g, 1e-4f) << t.state;
    EXPECT_NEAR(c.GetLook().m_cAlertColor.b, t.expected.b, 1e-4f) << t.state;
  }
  // Without AI it fades towards transparent.
  CSetupCharacter& c = MakeAt({});
  // Starts from 1 in every channel, so after a second 1 - 0.6352 = 0.3648 is left.
  c.GetLook().m_cAlertColor = Color4{1, 1, 1, 1};
  Feedback(c, kTick, 60);
  EXPECT_NEAR(c.GetLook().m_cAlertColor.a, 1.0f - k, 1e-4f);
  EXPECT_NEAR(c.GetLook().m_cAlertColor.g, 1.0f - k, 1e-4f);
}

// The living player gets one sound for crouching and one for standing up, two in all; other
// characters and a dead player get none.
TEST_F(CharacterLookTest, OnlyTheLivingPlayerCrouchingOrStandingPlaysBodyCover) {
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  struct SCase {
    bool player, dead;
    u32 plays;
  } cases[] = {{true, false, 2}, {false, false, 0}, {true, true, 0}};
  for (const SCase& t : cases) {
    // Emptied for each case, so that the count at the end belongs to this character alone.
    sounds.Clear();
    CSetupCharacter& c = MakeAt({}, t.player);
    ASSERT_TRUE(c.GetLook().m_BodyCoverSample.IsValid());
    CDBResource* resource = KindCast<CDBResource>(c.GetLook().m_BodyCoverSample.Get());
    ASSERT_NE(resource, nullptr);
    // An empty sample is enough, since the test only looks at the list of active sounds.
    if (!resource->GetObject()) resource->SetObject(TSmartPtr<CSample>(new CSample()).Get());
    c.GetPuppet()->Crouch();
    // The second tick holds the posture unchanged; a sound started again on it would raise the
    // count above two.
    Feedback(c, kTick, 2, t.dead);
    c.GetPuppet()->Stand();
    Feedback(c, kTick, 2, t.dead);
    EXPECT_EQ(sounds.GetActiveList().GetCount(), t.plays) << t.player << " " << t.dead;
  }
  m_App.SetSoundManager(nullptr);
}

TEST_F(CharacterLookTest, ALoopingEffectIsMadeOnceAndEndsSoonAfterItsLastRenewal) {
  m_World->m_spEffects = new CGameEffects(m_World.Get());
  CGameEffects& effects = *m_World->m_spEffects;
  CSetupCharacter& c = MakeAt({});
  // The slot is filled by hand, so NoteFxBound is called afterwards to tell the look about it
  // before the first tick.
  SCharacterFx& idle = c.GetLook().m_aMotionFx[0];
  idle.m_bUsed = 1;
  idle.m_FxNode = m_App.Node("/level_tests.step.dirt");
  c.GetLook().NoteFxBound();
  Feedback(c, kTick, 1);
  ASSERT_TRUE(idle.m_pFxInstance);
  // Kept only to compare identity: the renewals that follow must extend this effect and not make
  // another.
  const CRefObject* made = idle.m_pFxInstance.Get();
  for (u32 i = 0; i < 30; ++i) {
    Feedback(c, kTick, 1);
    // The container is updated along with the look, so it has its chance to drop the effect while
    // the slot still holds it.
    effects.UpdateAndRender(nullptr, 0);
  }
  EXPECT_EQ(idle.m_pFxInstance.Get(), made);
  EXPECT_EQ(effects.GetCount(), 1u);
  const CDBGameFX* fx = static_cast<const CDBGameFX*>(made);
  EXPECT_EQ(fx->GetPosition(), c.GetPosition());
  EXPECT_EQ(fx->GetSource(), &c);
  EXPECT_FALSE(fx->GetKeep()) << "the container drops it once the slot lets go";

  // Dead, the loop is no longer renewed and runs out after about 0.25 s.
  u32 ticks = 0;
  // At 60 Hz 0.25 s is 15 ticks, and the check below allows for one fewer. The limit of 60 ends
  // the loop if the effect never runs out.
  while (idle.m_pFxInstance && ticks < 60) {
    Feedback(c, kTick, 1, true);
    ++ticks;
  }
  EXPECT_GE(ticks, 14u);
  EXPECT_LE(ticks, 15u);
  // The container lets go of the effect in its own update, so the count is read only after one.
  effects.UpdateAndRender(nullptr, 0);
  EXPECT_EQ(effects.GetCount(), 0u);
}

TEST_F(CharacterLookTest, AMotionSoundLeftIdleIsTickedAgainOnceItPlays) {
  // The feedback leaves out a motion slot whose held sound has gone idle;
  // emerging plays the slot's sound again, which only starts if the slot is
  // ticked from then on.
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CSetupCharacter& c = MakeAt({});
  CDBResource* resource = KindCast<CDBResource>(c.GetLook().m_BodyCoverSample.Get());
  ASSERT_NE(resource, nullptr);
  if (!resource->GetObject()) resource->SetObject(TSmartPtr<CSample>(new CSample()).Get());
  SCharacterFx& emerge = c.GetLook().m_aMotionFx[CCharacterLook::kMotionEmerge];
  emerge.m_bUsed = 1;
  // Plays the slot's sound once up front, so that the slot holds a source which can go idle and be
  // looked for in the active list.
  emerge.m_Sound.PlayAttached(c.GetLook().m_BodyCoverSample, &c, false, CDBNodePtr(), 0.1f);
  CSoundSource* source = emerge.m_Sound.GetSource();
  ASSERT_NE(source, nullptr);
  c.GetMotion().m_fSubmergeDur = 3.0f;
  // Repeated, because the slot must wake up each time it has gone idle and not just the first
  // time.
  for (u32 round = 0; round < 3; ++round) {
    Feedback(c, kTick, 20);
    EXPECT_TRUE(emerge.IsIdle()) << round;
    EXPECT_FALSE(sounds.GetActiveList().Contains(source)) << round;
    // A submerge timer of 0 puts the character fully under, so that the request to come up has
    // something to do.
    c.GetMotion().m_fSubmergeTimer = 0.0f;  // under
    c.GetMotion().RequestSubmerge(false);
    Feedback(c, kTick, 1);
    EXPECT_TRUE(sounds.GetActiveList().Contains(source)) << round;
    EXPECT_FALSE(emerge.IsIdle()) << round;
  }
  m_App.SetSoundManager(nullptr);
}

TEST_F(CharacterLookTest, TheIdleSoundSetUpIsHeldWhereTheCharacterStands) {
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CDBResource* resource = KindCast<CDBResource>(m_App.Node("/samples.body_cover").Get());
  ASSERT_NE(resource, nullptr);
  if (!resource->GetObject()) resource->SetObject(TSmartPtr<CSample>(new CSample()).Get());
  // Works on a copy of the definition, because the next line changes its fx entry.
  const CDBNodePtr def = Copy("idle_sound");
  def->SetString("fx", "setup_test");
  CSetupCharacter& c = MakeAt(def, {2, 0, 3});
  ASSERT_EQ(c.GetLook().m_bIdleSoundSet, 1);
  CSoundSource* source = c.GetLook().m_IdleSound.GetSource();
  ASSERT_NE(source, nullptr);
  Feedback(c, kTick, 2);
  EXPECT_TRUE(sounds.GetActiveList().Contains(source));
  EXPECT_FALSE(c.GetLook().m_IdleSound.IsReleased());
  EXPECT_EQ(c.GetLook().m_IdleSound.GetPosition(), c.GetPosition());
  // Without one set up, the handle stays as it was made.
  CSetupCharacter& quiet = MakeAt({});
  EXPECT_EQ(quiet.GetLook().m_bIdleSoundSet, 0);
  Feedback(quiet, kTick, 2);
  EXPECT_FALSE(quiet.GetLook().m_IdleSound.IsActive());
  m_App.SetSoundManager(nullptr);
}

// Only a creature that is dead, fades and is not the player is removed: 6 s in steps of 0.25 s
// make 24 ticks.
TEST_F(CharacterLookTest, ADeadCreatureThatFadesLeavesTheWorldSixSecondsAfterDeath) {
  struct SCase {
    bool player, fades;
    u32 removedAfter;  // ticks of 0.25 s; 0 for never
  } cases[] = {{false, true, 24}, {false, false, 0}, {true, true, 0}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, t.player);
    // Attached to the world, since its removal is observed through IsActiveObject.
    m_World->AttachObject(&c);
    c.GetLook().m_bDeadFade = t.fades;
    c.GetPuppet()->m_bDead = true;
    u32 ticks = 0;
    // Stops after 40 ticks, or 10 s, which is well past the six seconds, so a body still there
    // counts as staying.
    while (m_World->IsActiveObject(&c) && ticks < 40) {
      c.Update(0.25f);
      ++ticks;
    }
    EXPECT_EQ(m_World->IsActiveObject(&c) ? 0u : ticks, t.removedAfter) << t.player << " " << t.fades;
  }
  // The bodies that stayed leave before the collision world ends.
  m_World->RemoveAllOfType(&CGameCharacter::ms_RTTI, 0);
}

TEST_F(CharacterLookTest, AnIncapacitatedCharacterRenewsNoLoopAndMakesNoSteps) {
  m_World->m_spEffects = new CGameEffects(m_World.Get());
  CSetupCharacter& c = MakeAt({}, true);
  SCharacterFx& idle = c.GetLook().m_aMotionFx[0];
  idle.m_bUsed = 1;
  idle.m_FxNode = m_App.Node("/level_tests.step.dirt");
  c.GetLook().NoteFxBound();
  Feedback(c, kTick, 1);
  ASSERT_TRUE(idle.m_pFxInstance);
  // The time left is noted before the stun, so that a renewal as well as a countdown would show as
  // a difference.
  const float left = idle.m_fFxTime;

  c.GetVitals().SetAfflictionTimer(5, 1.0f);  // stunned
  c.GetPuppet()->m_fSpeed = 1.0f;
  c.GetPuppet()->m_uFeetDown = 3;
  // Both feet are down now and neither was before, which reads as a step. Feedback does not
  // advance the puppet's feet, so the step is still waiting when the stun ends.
  c.GetPuppet()->m_uFeetDownPrev = 0;
  // No step leaves a loudness of -1, so finding it unchanged proves that no noise was made.
  c.m_NoiseLeftFoot.m_fLoudness = c.m_NoiseRightFoot.m_fLoudness = -1.0f;
  // Thirty ticks are half a second, shorter than the affliction of 1 s.
  Feedback(c, kTick, 30);
  EXPECT_EQ(idle.m_fFxTime, left) << "neither renewed nor counted down";
  EXPECT_TRUE(idle.m_pFxInstance);
  EXPECT_EQ(c.m_NoiseLeftFoot.m_fLoudness, -1.0f);
  EXPECT_EQ(c.m_NoiseRightFoot.m_fLoudness, -1.0f);

  c.GetVitals().SetAfflictionTimer(5, 0.0f);
  Feedback(c, kTick, 1);
  EXPECT_EQ(c.m_NoiseRightFoot.m_fLoudness, 1.5f) << "steps again once it ends";
}

}  // namespace
}  // namespace vost::test
