// The character's tick on the boxman puppet: presence, removal of faded
// bodies, sleep by distance, heal over time, shield, follow-up afflictions,
// the puppet's speed factor, the collision switch, the nodes' cells, held
// gear, gravity and the ground, the threat glow and the hit flash.

#include <cmath>
#include <string>
#include <vector>

#include "UpdateFixtures.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "scenegraph/SGCuller.h"
#include "shaders/ASInstanceEnv.h"
#include "world/PhysicsNode.h"

namespace vost::test {
namespace {

// Drives characters made by the fixture through their tick and checks the state left behind in the
// character, the world grid, the zones and the collision world. Some tests call the whole Update;
// others call one part of it, such as UpdateTimers, UpdateBody or UpdateFeedback, and hand it an
// SCharacterTick, the record in which the parts leave flags such as m_bMobile or m_bDead. Inputs
// are written straight into the members before a step, so a test depends on setting all that the
// step reads. The common step of a quarter second is exact in binary, so summed ticks hit whole
// times without rounding: twelve make 3 s.
constexpr float kUpdateStep = 0.25f;

class UpdateTest : public UpdateFixture {};

TEST_F(UpdateTest, PresenceFactor) {
  // The result is the smaller of two shares: the submerge share times what the cloak leaves, and
  // what the fade leaves. In the first row the cloak leaves 1 - 0.5 and the fade 1 - 0.3, so the
  // product 0.2 wins. A zero timer with a zero duration counts as not submerged, which lets the
  // last two rows test cloak and fade alone.
  struct SCase {
    float timer, duration, cloak, fade, expected;
  } cases[] = {
      {0.4f, 3.0f, 0.5f, 0.3f, 0.2f},  // min(0.4 x 0.5, 0.7)
      {3.0f, 3.0f, 0.0f, 0.0f, 1.0f},  // up
      {1.0f, 3.0f, 0.0f, 0.0f, 0.0f},  // under
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f},  // fully cloaked
      {0.0f, 0.0f, 0.0f, 1.0f, 0.0f},  // faded
  };
  CSetupCharacter& c = MakeAt({});
  for (const SCase& t : cases) {
    c.GetMotion().m_fSubmergeTimer = t.timer;
    c.GetMotion().m_fSubmergeDur = t.duration;
    c.m_fCloakShown = t.cloak;
    c.GetLook().m_fDeadFade = t.fade;
    EXPECT_NEAR(c.GetTimerFraction(), t.expected, 1e-6f) << t.timer << " " << t.cloak << " " << t.fade;
  }
}

TEST_F(UpdateTest, AFadedBodyLeavesTheWorldBeforeAnyOtherStep) {
  // Either cause alone brings the presence factor to zero: a full cloak with no fade, or a full
  // fade with no cloak. A dead body must be removed in both cases.
  for (const bool cloaked : {false, true}) {
    CSetupCharacter& c = MakeAt({});
    m_World->AttachObject(&c);
    c.GetPuppet()->m_bDead = true;
    c.GetLook().m_fDeadFade = cloaked ? 0.0f : 1.0f;
    c.m_fCloakShown = cloaked ? 1.0f : 0.0f;
    // Set by hand as a marker: the body stands at the origin, in range, so a sleep check would
    // have cleared it. Still finding 1 after Update shows that the removal returned first.
    c.m_bDormant = 1;
    c.Update(kUpdateStep);
    EXPECT_FALSE(m_World->IsActiveObject(&c)) << cloaked;
    EXPECT_EQ(c.m_bDormant, 1) << "no step ran";
  }
}

TEST_F(UpdateTest, FarCharactersSleepUnlessKeptActiveOrThePlayer) {
  CSetupCharacter& far = MakeAt({25, 0, 0});
  far.Update(kUpdateStep);
  EXPECT_EQ(far.m_bDormant, 1);

  // The keep-active time overrides the distance while it lasts, and it is counted down by the
  // ticks themselves.
  far.m_fKeepActiveTime = 3.0f;
  u32 awake = 0;
  // The character is still dormant from the update above, so the first pass must run regardless.
  // After that the loop stops at the first sleeping tick, and the limit of 20 ends it if the
  // character stays awake.
  for (u32 i = 0; i < 20 && (i == 0 || !far.m_bDormant); ++i) {
    far.Update(kUpdateStep);
    if (!far.m_bDormant) ++awake;
  }
  // 3 s at 0.25 s a tick gives exactly 12 waking ticks; the thirteenth finds no time left and puts
  // the character to sleep.
  EXPECT_EQ(awake, 12u) << "3 s of ticks";

  CSetupCharacter& player = MakeAt({25, 0, 0}, true);
  player.m_fKeepActiveTime = 3.0f;
  player.Update(kUpdateStep);
  EXPECT_EQ(player.m_bDormant, 0);
  // The player is awake without needing the time, so it isn't spent either.
  EXPECT_EQ(player.m_fKeepActiveTime, 3.0f);
}

/// A culler that shows nothing, set as the world's scene group.
class CBlindCuller : public CSGCuller {
 public:
  bool IsPositionVisible(const Vec3&) const override { return false; }
};
// Deriving from CGameWorld gives access to the scene group member, and the pointer to member
// formed here can be applied to any CGameWorld. No object of this type is ever created.
struct SSceneGroupAccess : CGameWorld {
  static void Use(CGameWorld& world, CSGGroup* group) { world.*(&SSceneGroupAccess::m_pSceneGroup) = group; }
};

TEST_F(UpdateTest, OutOfViewACharacterSleepsEvenWhenKeptActive) {
  TSmartPtr<CSGCuller> blind(new CBlindCuller());
  SSceneGroupAccess::Use(*m_World, blind.Get());
  // One character inside the waking range and one outside it, both with keep-active time, so that
  // neither nearness nor that time can be what decides.
  CSetupCharacter& near = MakeAt({5, 0, 0});
  CSetupCharacter& far = MakeAt({25, 0, 0});
  near.m_fKeepActiveTime = 1.0f;
  far.m_fKeepActiveTime = 1.0f;
  for (u32 i = 0; i < 8; ++i) {
    near.Update(kUpdateStep);
    far.Update(kUpdateStep);
    EXPECT_EQ(near.m_bDormant, 1) << "tick " << i << ": in range, kept active, where the level is not shown";
    EXPECT_EQ(far.m_bDormant, 1) << "tick " << i << ": kept active, where the level is not shown";
  }
  // 1 s lasts four ticks, and the loop runs eight, so the countdown must also stop at zero instead
  // of going negative.
  EXPECT_EQ(far.m_fKeepActiveTime, 0.0f) << "the time runs down asleep as well";
  // A sleeping character must not offer itself for interaction, even the one standing in range.
  EXPECT_TRUE(m_World->m_aInteractionCandidates.IsEmpty());
  // The world belongs to the fixture and outlives this test body, while the culler is a local, so
  // the world has to let go of it here.
  SSceneGroupAccess::Use(*m_World, nullptr);
}

TEST_F(UpdateTest, HealOverTimeShowsItsProgressEveryThreeQuartersOfASecond) {
  CSetupCharacter& c = MakeAt({});
  c.GetVitals().m_fMaxHealth = 100.0f;
  c.GetVitals().m_fHealth = 50.0f;
  // With regeneration off, the heal over time is the only thing that moves the health, so the
  // final value can be checked exactly.
  c.GetVitals().m_fHealthRegen = 0.0f;
  c.GetVitals().m_fHealTime = 2.0f;
  c.GetVitals().m_fHealRate = 15.0f;
  c.GetVitals().m_uHealFlags = 0;
  // Shown so far after each tick: the popups at 0.75 s, 1.5 s and the end
  // take 11.25, 11.25 and 7.5.
  const float shown[] = {3.75f, 7.5f, 0.0f, 3.75f, 7.5f, 0.0f, 3.75f, 0.0f};
  SCharacterTick tick;
  // Each tick heals 15 x 0.25 = 3.75. The third and sixth ticks reach 11.25 and reset the shown
  // amount; the eighth ends the heal and flushes the remaining 7.5 early, so nothing healed goes
  // unreported. In all 8 x 3.75 = 30 is added to the 50.
  for (u32 i = 0; i < 8; ++i) {
    c.UpdateTimers(kUpdateStep, tick);
    EXPECT_NEAR(c.GetVitals().m_fHealShown, shown[i], 1e-4f) << i;
  }
  EXPECT_NEAR(c.GetVitals().m_fHealth, 80.0f, 1e-4f);
  EXPECT_EQ(c.GetVitals().m_fHealTime, 0.0f);
}

TEST_F(UpdateTest, HealPopupsRoundTheTextUpAndTheHeartsToNearest) {
  CSetupCharacter& c = MakeAt({});
  c.m_pFloatingMessages = new UIFloatingMessages(&c);
  c.GetVitals().m_fMaxHealth = 100.0f;
  c.GetVitals().m_fHealth = 50.0f;
  c.GetVitals().m_fHealthRegen = 0.0f;
  // A share of the maximum health spread over a time: 0.3 x 100 over 2 s is 15 a second, the same
  // heal as in the test above, so its popups again carry 11.25, 11.25 and 7.5.
  c.GetVitals().Heal(false, 0.3f, 2.0f);
  SCharacterTick tick;
  for (u32 i = 0; i < 8; ++i) c.UpdateTimers(kUpdateStep, tick);
  std::vector<std::u16string> texts;
  for (const auto& message : c.m_pFloatingMessages->GetMessages()) texts.emplace_back(message.m_sText.GetCStr());
  // Rounding up turns 11.25 into 12 and 7.5 into 8, so the texts add up to 32 although only 30 was
  // healed.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"+12", u"+12", u"+8"}));
  // One request is queued for each heart. To the nearest, 11.25 gives 11 and 7.5 gives 8, so text
  // and hearts differ for the first two popups and agree for the last.
  EXPECT_EQ(c.m_pFloatingMessages->GetPopupRequests().GetCount(), 11u + 11u + 8u);
}

TEST_F(UpdateTest, ShieldRegeneratesInProportionAfterItsDelay) {
  // An empty shield stays empty, since a gain in proportion to nothing is nothing. The 0.5 s delay
  // blocks the whole 1 s step, not just its first half, and the gain on 49 is cut off at the
  // maximum of 50.
  struct SCase {
    float shield, delay, after;
  } cases[] = {{0.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 45.0f}, {40.0f, 0.5f, 40.0f}, {49.0f, 0.0f, 50.0f}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({});
    c.GetVitals().m_fShield = t.shield;
    c.GetVitals().m_fMaxShield = 50.0f;
    c.GetVitals().m_fShieldRegen = 1.0f;
    c.GetVitals().m_fShieldDelayTimer = t.delay;
    SCharacterTick tick;
    c.UpdateTimers(1.0f, tick);
    EXPECT_NEAR(c.GetVitals().m_fShield, t.after, 1e-4f) << t.shield << " " << t.delay;
  }
}

TEST_F(UpdateTest, AfflictionsEndIntoTheirFollowUps) {
  // A time of 0 means that no follow-up is expected: kind 2 starts kind 1 unless the character is
  // immortal, and kind 5 starts nothing. For those rows the test checks that the timer of kind 1
  // stays at zero.
  struct SCase {
    i32 kind;
    bool immortal;
    i32 next;
    float time;
  } cases[] = {{2, false, 1, 1.0f}, {2, true, 1, 0.0f}, {8, false, 10, 2.0f}, {9, false, 1, 1.5f}, {5, false, 1, 0.0f}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({});
    c.GetVitals().m_bImmortal = t.immortal;
    // Timers run in index order: a follow-up of a higher kind starts
    // counting on the same tick.
    c.GetVitals().SetAfflictionTimer(t.kind, 0.1f);
    SCharacterTick tick;
    c.UpdateTimers(kUpdateStep, tick);
    EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[t.kind], 0.0f);
    // Kind 8 starts kind 10 at 2 s, and the same pass then reaches index 10 and takes off 0.25,
    // leaving 1.75. Kinds 2 and 9 start kind 1, which the pass has already gone by, so their full
    // time remains until the next tick.
    const float counted = t.next > t.kind && t.time > 0.0f ? kUpdateStep : 0.0f;
    EXPECT_NEAR(c.GetVitals().m_afAfflictionTimers[t.next], t.time - counted, 1e-6f) << t.kind;
  }
}

TEST_F(UpdateTest, SpeedFactorIsClampedAndNeverNaN) {
  // At a tenth of its health the character gets 1.2, and the boost multiplies that by 1.5. The
  // last row makes the health share 0 / 0, which is NaN unless the code handles a zero maximum
  // before dividing; the factor must then be the plain 1.0.
  struct SCase {
    float health, maxHealth;
    bool boost;
    float expected;
  } cases[] = {{10.0f, 100.0f, true, 1.5f},  // 1.5 x 1.2 = 1.8, clamped
               {10.0f, 100.0f, false, 1.2f},
               {60.0f, 100.0f, false, 1.0f},
               {0.0f, 0.0f, false, 1.0f}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, true);
    c.m_bKindD = 1;
    c.GetVitals().m_fHealth = t.health;
    c.GetVitals().m_fMaxHealth = t.maxHealth;
    c.GetVitals().m_fHealthRegen = 0.0f;
    if (t.boost) c.GetVitals().SetStatusEffect(CGameCharacter::kStatusSpeedBoost, 5.0f);
    SCharacterTick tick;
    c.UpdateTimers(kUpdateStep, tick);
    // This factor is handed to the puppet, where a NaN would spread into whatever is computed from
    // it.
    EXPECT_TRUE(std::isfinite(c.GetPuppet()->m_fSpeedScale));
    EXPECT_NEAR(c.GetPuppet()->m_fSpeedScale, t.expected, 1e-5f) << t.health << " " << t.maxHealth;
  }
}

TEST_F(UpdateTest, RidersAreHiddenFromQueriesAndTheGuardNests) {
  CSetupCharacter& c = MakeAt({}, true);
  // Update derives the nodes' flag from the elevator state on each tick, so setting the state
  // alone hides nothing until the next Update.
  c.GetMotion().SetOnElevator(true);
  c.Update(kUpdateStep);
  EXPECT_TRUE(c.m_pHitNode->m_uFlags & CPhysicsNode::kFlagDisabled);
  EXPECT_TRUE(c.m_pBodyNode->m_uFlags & CPhysicsNode::kFlagDisabled);

  c.GetMotion().SetOnElevator(false);
  c.Update(kUpdateStep);
  EXPECT_FALSE(c.m_pHitNode->m_uFlags & CPhysicsNode::kFlagDisabled);

  // A guard keeps a node that was hidden before it hidden.
  c.m_pBodyNode->m_uFlags |= CPhysicsNode::kFlagDisabled;
  SAttachmentGuard guard;
  // The guard notes which nodes it hid itself, and Pop shows only those again. The hit node was
  // visible and comes back; the body node was already hidden and stays so. That is what makes
  // nested guards possible.
  CGameCharacter::PushAttachmentFlag(guard, &c);
  EXPECT_TRUE(c.m_pHitNode->m_uFlags & CPhysicsNode::kFlagDisabled);
  CGameCharacter::PopAttachmentFlag(guard);
  EXPECT_FALSE(c.m_pHitNode->m_uFlags & CPhysicsNode::kFlagDisabled);
  EXPECT_TRUE(c.m_pBodyNode->m_uFlags & CPhysicsNode::kFlagDisabled);
}

TEST_F(UpdateTest, DisablingTheNodesRecordsWhichWereVisible) {
  CSetupCharacter& c = MakeAt({}, true);
  CPhysicsNode* hit = c.m_pHitNode;
  CPhysicsNode* body = c.m_pBodyNode;
  auto hidden = [](const CPhysicsNode* node) { return (node->m_uFlags & CPhysicsNode::kFlagDisabled) != 0; };
  body->m_uFlags |= CPhysicsNode::kFlagDisabled;
  // Index 0 stands for the hit node and index 1 for the body node; a 1 means that the node was
  // visible before the call and may be shown again.
  const SCollisionNodeState state = c.GetMotion().DisableCollisionNodes();
  EXPECT_EQ(state.m_abWasClear[0], 1);
  EXPECT_EQ(state.m_abWasClear[1], 0);
  EXPECT_TRUE(hidden(hit) && hidden(body));
  c.GetMotion().EnableCollisionNodes(&state);
  EXPECT_FALSE(hidden(hit));
  EXPECT_TRUE(hidden(body)) << "hidden before, so it stays";
  // Without a recorded state both nodes are shown, including one that was hidden before the
  // switch, so a caller that needs the old state must pass it.
  c.GetMotion().EnableCollisionNodes(nullptr);
  EXPECT_FALSE(hidden(hit) || hidden(body));

  // A missing node counts as not visible.
  c.m_pHitNode = nullptr;
  const SCollisionNodeState missing = c.GetMotion().DisableCollisionNodes();
  // The real node goes back before anything else uses the character; the enabling call below then
  // reaches both nodes and undoes the hiding of the body node.
  c.m_pHitNode = hit;
  EXPECT_EQ(missing.m_abWasClear[0], 0);
  EXPECT_EQ(missing.m_abWasClear[1], 1);
  c.GetMotion().EnableCollisionNodes(nullptr);
}

TEST_F(UpdateTest, AFallGainsGravityAndALandingKeepsTheDampedSpeed) {
  CSetupCharacter& c = MakeAt({0.5f, 5.0f, 0.5f}, true);
  const float dt = 1.0f / 60.0f;
  c.GetMotion().UpdateBody(dt);
  EXPECT_NEAR(c.GetMotion().m_vVelocity.y, -9.82f * dt, 1e-6f);
  c.GetMotion().UpdateBody(dt);
  // The old speed is damped first and the step's gravity added afterwards undamped: about -0.1620
  // - 0.1637 = -0.3257. The first step starts from rest, so it can't show this order; the second
  // can.
  EXPECT_NEAR(c.GetMotion().m_vVelocity.y, -9.82f * dt * 0.99f - 9.82f * dt, 1e-6f);

  // Starts half a unit below the ground, so the step has to take the landing branch.
  CSetupCharacter& low = MakeAt({0.5f, -0.5f, 0.5f}, true);
  low.GetMotion().m_vVelocity = Vec3{1.0f, -2.0f, 0.0f};
  low.GetMotion().UpdateBody(dt);
  EXPECT_NEAR(low.GetPosition().y, 0.0f, 1e-6f) << "snapped to the ground";
  // On the ground no gravity is added, but the downward speed is kept at -1.98 and not zeroed.
  // Sideways speed gets the ground's 0.95 on top of the common 0.99, giving 0.9405.
  EXPECT_NEAR(low.GetMotion().m_vVelocity.y, -2.0f * 0.99f, 1e-6f);
  EXPECT_NEAR(low.GetMotion().m_vVelocity.x, 0.99f * 0.95f, 1e-6f);
}

TEST_F(UpdateTest, ThreatGlowFollowsCombatAndHealth) {
  CSetupCharacter& player = MakeAt({}, true);
  CSetupCharacter& c = MakeAt({2, 0, 0});
  // Sets how the creature's faction stands to the player's; the glow depends on that relation as
  // well as on nearness.
  m_World->SetFactionRelation(c.GetFaction(), player.GetFaction(), 2);
  c.GetVitals().m_fMaxHealth = 100.0f;
  c.GetVitals().m_fHealth = 100.0f;
  SCharacterTick tick;
  for (u32 i = 0; i < 2; ++i) c.GetLook().UpdateFeedback(kUpdateStep, tick);
  EXPECT_EQ(c.GetLook().m_fThreatLevel, 1.0f) << "0.5 s without AI";
  EXPECT_TRUE(c.GetLook().m_bThreatGlow);
  EXPECT_GE(c.GetLook().m_fThreatGlow, 0.9f - 1e-6f);
  c.GetVitals().m_fHealth = 25.0f;
  c.GetLook().UpdateFeedback(kUpdateStep, tick);
  // The pulse quickens with the share of health lost: at 25 of 100 that share is 0.75, so the
  // speed is about 5.236 + 7.854 = 13.09.
  EXPECT_NEAR(c.GetLook().m_fThreatPulseSpeed, 5.235833f + 10.471667f * 0.75f, 1e-4f);
  c.GetLook().UpdateFeedback(kUpdateStep, tick);
  // The glow scales with the health share: the floor of 0.9 at full health becomes 0.9 x 0.25 =
  // 0.225 here. The pulse moves the value, so a range is checked and not one number.
  EXPECT_GE(c.GetLook().m_fThreatGlow, 0.225f - 1e-6f);
  EXPECT_LE(c.GetLook().m_fThreatGlow, 0.325f + 1e-6f);

  // With no maximum there is no health share to compute; the glow must go out and the level drop
  // to zero in the same update.
  c.GetVitals().m_fMaxHealth = 0.0f;
  c.GetLook().UpdateFeedback(kUpdateStep, tick);
  EXPECT_FALSE(c.GetLook().m_bThreatGlow);
  EXPECT_EQ(c.GetLook().m_fThreatLevel, 0.0f);
}

TEST_F(UpdateTest, HitFlashLastsThreeSteps) {
  CSetupCharacter& c = MakeAt({}, true);
  ASSERT_TRUE(c.GetLook().m_pShaderEnv);
  c.GetLook().m_fHitFlashTime = 0.75f;
  SCharacterTick tick;
  // The flash doesn't fade with its remaining time: the alpha holds at 0.75 for three steps of a
  // sixtieth of a second, then drops straight to zero.
  const float alpha[] = {0.75f, 0.75f, 0.75f, 0.0f};
  for (const float expected : alpha) {
    c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
    EXPECT_EQ(c.GetLook().m_pShaderEnv->m_TintColour.a, expected);
  }
}

TEST_F(UpdateTest, TheTintFollowsTheFlashItsColourAndANewBlock) {
  // The character writes its block's tint only when it changes: each of
  // its inputs, changed alone, still reaches the block.
  CSetupCharacter& c = MakeAt({}, true);
  ASSERT_TRUE(c.GetLook().m_pShaderEnv);
  SCharacterTick tick;
  // Color4 takes its alpha first, so the first number in the tints below is the flash and the
  // other three are the colour.
  auto expectTint = [&c](const Color4& tint, const char* step) {
    EXPECT_TRUE(c.GetLook().m_pShaderEnv->m_TintColour == tint) << step;
  };
  // The block's alpha is the flash, its colour the hit colour's.
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  expectTint(Color4{0.0f, 1.0f, 1.0f, 1.0f}, "no flash");
  c.GetLook().m_fHitFlashTime = 0.5f;
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  // A time of 0.5 still gives an alpha of 0.75: the time only decides whether the flash is on.
  expectTint(Color4{0.75f, 1.0f, 1.0f, 1.0f}, "a flash");
  c.GetLook().m_cHitFlash = Color4{1.0f, 0.5f, 0.25f, 0.125f};
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  // The hit colour's own alpha of 1.0 is ignored; only its other three components reach the block.
  expectTint(Color4{0.75f, 0.5f, 0.25f, 0.125f}, "its colour");
  c.GetLook().m_fHitFlashTime = 0.0f;
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  expectTint(Color4{0.0f, 0.5f, 0.25f, 0.125f}, "the flash over");
  c.GetLook().m_cHitFlash = Color4{1.0f, 0.5f, 0.25f, 0.5f};
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  expectTint(Color4{0.0f, 0.5f, 0.25f, 0.5f}, "its colour without a flash");
  // None of the inputs change here, so a check that compares inputs alone would skip the write and
  // leave the new block with its initial tint. The character must also notice that the block
  // itself is another one.
  c.GetLook().m_pShaderEnv = new (std::nothrow) CASInstanceEnv();
  ASSERT_TRUE(c.GetLook().m_pShaderEnv);
  c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
  expectTint(Color4{0.0f, 0.5f, 0.25f, 0.5f}, "a new block");
}

TEST_F(UpdateTest, DeadBodiesFadeAfterFiveSecondsUnlessKept) {
  struct SCase {
    bool player, fades;
    float after;
  } cases[] = {{false, true, 1.0f}, {false, false, 0.0f}, {true, true, 0.0f}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, t.player);
    c.GetLook().m_bDeadFade = t.fades;
    SCharacterTick tick;
    tick.m_bDead = true;
    // 24 ticks make 6 s: five of waiting and one in which the fade runs to its end. The player's
    // body and one with fading switched off must still be at zero by then.
    for (u32 i = 0; i < 24; ++i) c.GetLook().UpdateFeedback(kUpdateStep, tick);
    EXPECT_NEAR(c.GetLook().m_fDeadFade, t.after, 1e-5f) << t.player << t.fades;
  }
}

TEST_F(UpdateTest, ZonesAreEnteredAndLeftByCell) {
  TSmartPtr<CDBGameTrigger> wide = Zone("wide", {{0, 0}, {1, 0}});
  TSmartPtr<CDBGameTrigger> sneak = Zone("sneak", {{1, 0}});
  sneak->m_bMustSneak = true;
  TSmartPtr<CDBGameTrigger> loud = Zone("loud", {{2, 0}});
  loud->m_bCantSneak = true;

  CSetupCharacter& c = MakeAt({0.5f, 0, 0.5f}, true);
  CSetupCharacter& quiet = MakeAt({0.5f, 0, 0.5f});
  // Marks the character as having zone scripts. Without this flag no zones are tracked for it,
  // which the quiet character shows at the end.
  c.GetMotion().m_bHasOnEnter = 1;
  // Moves a character by its transform and runs a body step of zero time, so cells and zones are
  // updated without any gravity or motion shifting the position.
  auto stepTo = [&](CSetupCharacter& who, float x, bool crouched) {
    who.GetMotion().m_bCrouched = crouched;
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = Vec3{x, 0, 0.5f};
    who.SetTransform(transform);
    who.GetMotion().UpdateBody(0.0f);
  };
  auto zones = [&]() {
    std::string names;
    // Names are joined in the order the zones are held and without a separator, so a zone entered
    // twice would show up as a repeated name.
    for (const TWeakPtr<CDBGameTrigger>& zone : c.GetMotion().m_aZones) names += zone.Get()->GetName().GetCStr();
    return names;
  };
  stepTo(c, 0.5f, false);
  EXPECT_EQ(zones(), "wide");
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(0, 0)).m_Character.Get(), &c);
  stepTo(c, 1.5f, false);
  EXPECT_EQ(zones(), "wide") << "one zone, two cells; standing outside the sneak zone";
  EXPECT_EQ(wide->GetOccupants().GetCount(), 1u);
  // Moving on must also free the cell that was left, or it would go on naming a character that is
  // no longer there.
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(0, 0)).m_Character.Get(), nullptr);
  stepTo(c, 1.5f, true);
  EXPECT_EQ(zones(), "wide") << "a stance change inside a cell changes nothing";
  stepTo(c, 2.5f, true);
  // Leaving the wide zone and being refused by the loud one happen in the same step, so the list
  // ends up empty.
  EXPECT_EQ(zones(), "") << "crouched into a cant_sneak zone";
  EXPECT_EQ(wide->GetOccupants().GetCount(), 0u);
  // Stance is checked only on entering a cell, so the character has to step out to 3.5 and come
  // back standing before the loud zone lets it in.
  stepTo(c, 3.5f, false);
  stepTo(c, 2.5f, false);
  EXPECT_EQ(zones(), "loud");

  stepTo(quiet, 2.5f, false);
  EXPECT_TRUE(quiet.GetMotion().m_aZones.IsEmpty()) << "no OnEnter or OnLeave scripts";
  // A cell that already has a character keeps it; the later arrival doesn't take its place.
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(2, 0)).m_Character.Get(), &c) << "first come";
}

TEST_F(UpdateTest, ASpawnedCharacterThatNeverLeavesItsCellIsThatCellsCharacterAndInItsZone) {
  // The spawn instance records the cell the character stands in; its first
  // body step still enters that cell, as a move into it would. Otherwise a
  // character that never moves is never its cell's character, which path
  // searches read, nor in the zone it was spawned in.
  TSmartPtr<CDBGameTrigger> zone = Zone("spawned_in", {{0, 0}});
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"));
  const CWorldLocator locator = Locator("", {0.5f, 0, 0.5f}, CDBNodePtr());
  c.ApplyInstance(&locator);
  c.GetMotion().m_bHasOnEnter = 1;
  c.GetMotion().UpdateBody(0.0f);
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(0, 0)).m_Character.Get(), &c);
  ASSERT_EQ(c.GetMotion().m_aZones.GetCount(), 1u);
  EXPECT_EQ(c.GetMotion().m_aZones[0].Get(), zone.Get());
  // A second step in the same cell changes nothing.
  c.GetMotion().UpdateBody(0.0f);
  EXPECT_EQ(zone->GetOccupants().GetCount(), 1u);
}

TEST_F(UpdateTest, LootIsDrawnFromTheTable) {
  struct SCase {
    // The draw picks the item: in the plain table 0.5 gives PU_CREDITS, 0.7 PU_HEAL and 0.9
    // nothing. With two drops the values between the picks are used up by the first item. As 0.5
    // would give PU_CREDITS again, the PU_HEAL must come from the closing 0.6.
    const char* table;
    i32 count;
    std::vector<float> draws;
    const char* dropped;
  } cases[] = {
      {"plain", 1, {0.5f}, "PU_CREDITS"}, {"plain", 1, {0.7f}, "PU_HEAL"},
      {"plain", 1, {0.9f}, ""},           {"plain", 2, {0.1f, 0.5f, 0.5f, 0.5f, 0.6f}, "PU_CREDITS PU_HEAL"},
      {"missing", 1, {0.5f}, ""},         {"nothing", 1, {0.5f}, "PU_CREDITS"},
  };
  u32 n = 0;
  for (const SCase& t : cases) {
    // Items of earlier cases stay in the world, so only the text added after this point counts.
    // That relies on new items being listed last; the space that joins them to the older ones is
    // then cut off.
    const std::string before = ItemsIn(*m_World);
    CSetupCharacter& c = MakeAt({});
    // The running number gives each case a definition of its own, so no case picks up the table of
    // another.
    c.SetDef(Looter(("looter" + std::to_string(n++)).c_str(), t.table));
    c.GetGear().m_iLootDropCount = t.count;
    m_Platform.m_Random.m_Floats.assign(t.draws.begin(), t.draws.end());
    c.GetGear().DropLoot();
    std::string made = ItemsIn(*m_World).substr(before.size());
    if (!made.empty() && made[0] == ' ') made.erase(0, 1);
    EXPECT_EQ(made, t.dropped) << n;
  }
}

TEST_F(UpdateTest, CarriedDropOnDeathItemsReplaceTheTable) {
  const CDBNodePtr def = Copy("carrier");
  // Gives the table something to drop, so that finding only the key shows the table was passed
  // over, and not that it was empty.
  def.GetOrAddChild("loot")->SetReal("PU_CREDITS", 1.0f);
  CSetupCharacter& c = MakeAt({});
  c.SetDef(def);
  c.GetGear().m_iLootDropCount = 1;
  c.GetGear().GiveItem(m_App.Node("/game.item.key"), true);
  ASSERT_EQ(c.GetGear().GetItems().GetCount(), 1u);
  c.GetGear().DropLoot();
  // The item is handed over, not copied: once dropped it is gone from the gear.
  EXPECT_TRUE(c.GetGear().GetItems().IsEmpty());
  EXPECT_EQ(ItemsIn(*m_World), "key");
}

TEST_F(UpdateTest, TheMagnetPullsNearItemsFaster) {
  CSetupCharacter& c = MakeAt({0.5f, 0, 0.5f}, true);
  c.m_fPlayerFactor = 1.0f;
  // The items lie on the player's +x side, so a pull shows as a negative x speed. At 1.5 units it
  // is 7.5; at 3 units the item is out of reach and gets none.
  struct SCase {
    float distance, speed;
  } cases[] = {{1.5f, 7.5f}, {3.0f, 0.0f}};
  std::vector<CGameItem*> items;
  for (const SCase& t : cases) {
    CWorldLocator at = Locator("", Vec3{0.5f + t.distance, 0, 0.5f}, CDBNodePtr());
    CDBNodePtr def = m_App.Node("/game.item.PU_CREDITS");
    items.push_back(KindCast<CGameItem>(m_World->CreateObject(def, &at, CWorld::kNewId, 0)));
    ASSERT_TRUE(items.back());
    items.back()->SetLaunchVector(Vec3{0, 1, 0});
  }
  c.GetGear().AttractItems();
  for (u32 i = 0; i < items.size(); ++i) {
    const Vec3& v = items[i]->GetVelocity();
    EXPECT_NEAR(v.x, -cases[i].speed, 1e-4f) << cases[i].distance;
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
  }
}

TEST_F(UpdateTest, AnAimHoldEndsAfterAThirdOfItsTime) {
  CSetupCharacter& c = MakeAt({}, true);
  c.GetMotion().m_bAiming = 1;
  c.GetMotion().m_fAimTime = 1.25f;
  u32 updates = 0;
  // The limit keeps the test from hanging if the hold never ends.
  while (c.GetMotion().m_bAiming && updates < 100) {
    SCharacterTick tick;
    tick.m_bMobile = true;
    c.GetMotion().UpdateLocomotion(1.0f / 60.0f, tick);
    ++updates;
  }
  // The time runs three times as fast as the clock: 0.05 an update, so 25 updates use up 1.25 and
  // the 26th ends the hold.
  EXPECT_EQ(updates, 26u);
  EXPECT_EQ(c.GetMotion().m_fAimTime, 0.0f);
}

TEST_F(UpdateTest, TheBodyStepLinksTheNodesWhereTheCharacterNowStands) {
  // Two static cells (7 units) from where it was placed: a game world runs
  // no physics step, so only the body step can carry the nodes there.
  CSetupCharacter& c = MakeAt({0.5f, 0.0f, 0.5f}, true);
  Matrix43 moved = c.GetSpatial()->m_Local.m_Transform;
  moved.rows[3] = Vec3{20.5f, 0.0f, 0.5f};
  // Moves only the spatial; the collision nodes stay linked at the old place until the body step
  // below.
  c.GetSpatial()->SetLocalTransform(moved);
  c.GetMotion().UpdateBody(1.0f / 60.0f);

  CGameCollisionWorld& collision = *m_World->GetCollisionWorld();
  // A shot's cast, as a projectile makes it.
  auto shot = [&collision](float x) {
    // The cast runs along z at height 1, from -3 to 4, and so crosses the character's z of 0.5.
    // The hit object is read only after the cast reports a hit, as it means nothing otherwise.
    SDirectionalCast cast;
    cast.m_vFrom = Vec3{x, 1.0f, -3.0f};
    cast.m_vTo = Vec3{x, 1.0f, 4.0f};
    cast.m_bGroupA = cast.m_bGroupB = cast.m_bTestNodes = cast.m_bAheadOnly = 1;
    cast.m_uNodeMask = 2;
    return collision.DirectionalCast(cast) ? collision.GetHitObject() : nullptr;
  };
  EXPECT_EQ(shot(20.5f), &c);
  // The old place must be empty too, or the character could be hit at two places at once.
  EXPECT_EQ(shot(0.5f), nullptr);
  // A strike's sphere query.
  TArray<CWorldObject*> found;
  collision.CollectObjectsInRadius(Vec3{20.5f, 1.0f, 0.5f}, 2, found, 1.0f);
  EXPECT_NE(found.Find(&c), TArray<CWorldObject*>::kNotFound);
}

TEST_F(UpdateTest, ThePlayersBodyStepTouchesTheUsableObjectWithinItsReach) {
  // A terminal within reach 1.5 of (3.5, 0, 0.5); a game world runs no
  // physics step that would report the touch.
  CDBGameObjectDef* def = KindCast<CDBGameObjectDef>(
      m_App.GetDBManager()->GetRoot().GetOrAddChild("touch_tests").FindOrCreateChild("game_obj_def", "terminal").Get());
  ASSERT_NE(def, nullptr);
  def->m_fInteractRadius = 1.5f;
  TSmartPtr<CGameObject> terminal(new CGameObject());
  ASSERT_TRUE(terminal->Setup(CDBNodePtr(def), 77, m_World.Get()));
  TSmartPtr<CWorldLocator> instance(new CWorldLocator());
  instance->m_Transform[3] = Vec3{3.5f, 0.0f, 0.5f};
  terminal->ApplyInstance(instance.Get());
  ASSERT_TRUE(terminal->CanBeUsed());

  // This creature stands 1 unit from the terminal, as close as the player will later, so distance
  // can't explain why it gets no touch.
  CSetupCharacter& creature = MakeAt({3.5f, 0.0f, 1.5f});
  // 6 units away at first, four times the reach; the move to x = 4.5 brings it to 1 unit.
  CSetupCharacter& player = MakeAt({9.5f, 0.0f, 0.5f}, true);
  player.GetMotion().UpdateBody(1.0f / 60.0f);
  EXPECT_EQ(player.GetGear().m_pTouchObject.Get(), nullptr) << "out of reach";
  Place(player, {4.5f, 0.0f, 0.5f});
  player.GetMotion().UpdateBody(1.0f / 60.0f);
  EXPECT_EQ(player.GetGear().m_pTouchObject.Get(), terminal.Get());
  creature.GetMotion().UpdateBody(1.0f / 60.0f);
  EXPECT_EQ(creature.GetGear().m_pTouchObject.Get(), nullptr) << "only the player's touches are looked for";
  TSmartPtr<CWorldObject> gone(terminal.Get());
  m_World->Remove(gone);
}

TEST_F(UpdateTest, TheHitCylinderFollowsTheStanceTarget) {
  CSetupCharacter& c = MakeAt({}, true);
  // The cast is unchecked and relies on the hit node being a cylinder.
  auto* cylinder = static_cast<CPhysicsCylinder*>(c.m_pHitNode);
  c.GetPuppet()->Crouch();
  // A step of zero time is enough: the height is taken from the stance aimed at, not from how far
  // the puppet has got in changing its pose.
  c.GetMotion().UpdateBody(0.0f);
  EXPECT_NEAR(cylinder->m_fHalfHeight, c.GetMotion().m_fHitHeightCrouch * 0.5f, 1e-6f);
  c.GetPuppet()->Stand();
  c.GetMotion().UpdateBody(0.0f);
  EXPECT_NEAR(cylinder->m_fHalfHeight, c.GetMotion().m_fHitHeight * 0.5f, 1e-6f);
}

TEST_F(UpdateTest, SubmergePhases) {
  // With a duration of 3 s the phases are: going down at 0.3, held still but solid; under at 1.0,
  // free to move and not solid; coming up at 3.2, held still and solid again; done at 3.8, with
  // both allowed.
  struct SCase {
    float timer;
    bool mobile, collidable;
  } cases[] = {{0.3f, false, true}, {1.0f, true, false}, {3.2f, false, true}, {3.8f, true, true}};
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, true);
    c.GetMotion().m_fSubmergeDur = 3.0f;
    c.GetMotion().m_fSubmergeTimer = t.timer;
    SCharacterTick tick;
    // Zero time keeps the timer at the value of the case, so the phase under test is the one that
    // is read.
    c.GetMotion().UpdateSubmerge(0.0f, tick);
    EXPECT_EQ(tick.m_bMobile, t.mobile) << t.timer;
    EXPECT_EQ(tick.m_bCollidable, t.collidable) << t.timer;
  }
}

TEST_F(UpdateTest, FootstepNoiseFollowsSpeedAndStance) {
  // In the feet mask bit 1 is the left foot and bit 2 the right. A speed of 0.1 makes no noise
  // even with both feet down, and crouching scales the loudness by 0.5625, to about 0.844.
  struct SCase {
    float speed;
    bool crouch;
    u32 feet;
    float left, right;  // loudness, -1 for no noise
  } cases[] = {
      {0.1f, false, 3, -1.0f, -1.0f},
      {0.5546f, false, 1, 1.5f, -1.0f},
      {1.0f, false, 3, 1.5f, 1.5f},
      {1.0f, true, 2, -1.0f, 1.5f * 0.5625f},
  };
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({}, true);
    if (t.crouch) c.GetPuppet()->Crouch();
    c.GetPuppet()->m_fSpeed = t.speed;
    c.GetPuppet()->m_uFeetDown = t.feet;
    // No foot was down before, so each bit set in the mask counts as a foot that has just landed.
    c.GetPuppet()->m_uFeetDownPrev = 0;
    // A loudness of -1 marks a noise that wasn't written, which tells silence apart from a noise
    // of zero loudness.
    c.m_NoiseLeftFoot.m_fLoudness = c.m_NoiseRightFoot.m_fLoudness = -1.0f;
    SCharacterTick tick;
    c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
    EXPECT_NEAR(c.m_NoiseLeftFoot.m_fLoudness, t.left, 1e-4f) << t.speed;
    EXPECT_NEAR(c.m_NoiseRightFoot.m_fLoudness, t.right, 1e-4f) << t.speed;
    if (t.right > 0.0f) {
      const float l = t.right / 1.5f;
      // The radius goes with the square of the loudness relative to 1.5: 7 units at a walk, and 7
      // x 0.5625 x 0.5625, about 2.21, when crouched.
      EXPECT_NEAR(c.m_NoiseRightFoot.m_fRadius, 7.0f * l * l, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace vost::test
