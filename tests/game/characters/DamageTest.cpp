// Damage and death on the boxman puppet and the slime creature: how a hit
// splits between shield and health, when nothing happens, the damage number,
// the hooks, the afflictions a hit starts, the timers' bits through every
// writer, the hit reaction, and the death with its loot, fall, kill count
// and effect.

#include "DamageFixtures.h"
#include "characters/DBFXPuppetInputs.h"
#include "effects/DBGameFX.h"
#include "gameworld/Dialogue.h"
#include "items/ComboState.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGUtil.h"
#include "world/PhysicsNode.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

using Hooks = std::vector<std::string>;

/// The timers' bits as every reader takes them: an affliction's set while
/// its timer is above 0, a status's unless its timer is 0 or below.
void ExpectBitsOfTheTimers(const CGameCharacter& c, u32 round) {
  // Gathers, over the kinds named in kIncapacitatingAfflictions, whether one has a running timer.
  // IsIncapacitated must give the same answer below.
  bool incapacitated = false;
  for (u32 kind = 0; kind < CGameCharacter::kAfflictionCount; ++kind) {
    const bool running = c.GetVitals().m_afAfflictionTimers[kind] > 0.0f;
    // `>>` binds tighter than `&`, so this shifts the mask down by `kind` and then takes the
    // lowest bit. A NaN timer fails `> 0`, so its affliction bit must be clear.
    EXPECT_EQ((c.GetVitals().m_uAfflictions >> kind & 1u) != 0, running) << round << " affliction " << kind;
    if (CGameCharacter::kIncapacitatingAfflictions >> kind & 1u) incapacitated |= running;
  }
  EXPECT_EQ(c.IsIncapacitated(), incapacitated) << round;
  for (u32 kind = 0; kind < CGameCharacter::kStatusCount; ++kind) {
    const float timer = c.GetVitals().m_afStatusTimers[kind];
    // The two status checks differ for NaN alone. `!(NaN <= 0)` is true, so the bit must be set,
    // while `NaN > 0` is false, so HasStatusEffect must still answer no. Writing both tests the
    // same way would break one of them.
    EXPECT_EQ((c.GetVitals().m_uStatuses >> kind & 1u) != 0, !(timer <= 0.0f)) << round << " status " << kind;
    EXPECT_EQ(c.HasStatusEffect(kind), timer > 0.0f) << round << " status " << kind;
  }
}

TEST_F(DamageTest, TheTimersBitsFollowEveryWriter) {
  // Seeded rounds through every writer of the affliction and status
  // timers: hits that afflict (and kill), script afflictions, burning's
  // insanity, status effects set, lengthened, ended and cleared, a shot,
  // the respawn refill, ticks alive and dead, forward, still and back.
  CGameCharacter& c = Slime();
  c.GetVitals().m_fMaxHealth = 100.0f;
  c.GetVitals().m_fHealth = 100.0f;
  u32 seed = 2024;
  // A linear congruential generator in wrapping 32-bit arithmetic. The fixed seed makes a failing
  // round repeatable, and the shift drops the lowest bits, which repeat with short periods in such
  // a generator.
  const auto draw = [&seed](u32 count) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % count;
  };
  // The edge values of a timer: below zero, zero, shorter than one 0.1 step, ordinary, and NaN.
  // 20000 outlasts the whole run, whose steps add up to at most 600 x 0.4 = 240.
  const float durations[] = {-1.0f, 0.0f, 0.05f, 0.3f, 2.0f, 20000.0f, std::nanf("")};
  const float steps[] = {0.1f, 0.4f, 0.0f, -0.1f};
  u32 ops[10] = {};
  for (u32 round = 0; round < 600; ++round) {
    const u32 op = draw(10);
    ++ops[op];
    // These three draws are made in every round, whether or not the chosen operation uses them.
    // Adding or removing a draw changes every later round of the sequence.
    const u32 affliction = draw(CGameCharacter::kAfflictionCount);
    const u32 status = draw(CGameCharacter::kStatusCount);
    const float duration = durations[draw(7)];
    switch (op) {
      case 0:
        // About one hit in eight is strong enough to kill from 100 health. The others do 0.01, so
        // the character lives on to take more afflictions.
        Send(c, {.amount = draw(8) == 0 ? 500.0f : 0.01f,
                 .affliction = static_cast<i32>(affliction),
                 .afflictionTime = duration});
        break;
      case 1:
        c.GetVitals().AfflictFromScript(static_cast<i32>(affliction), duration);
        break;
      case 2:
        c.GetVitals().OnAffliction(3, 0);
        break;
      case 3:
        c.GetVitals().SetStatusEffect(status, duration);
        break;
      case 4:
        c.GetVitals().ClearStatusEffect(status);
        break;
      case 5:
        c.GetMotion().DoFire();
        break;
      case 6:
        if (draw(4) == 0) c.GetVitals().FullRestore();
        break;
      // Operations 7, 8 and 9 all land here, so about three rounds in ten tick the timers.
      default: {
        SCharacterTick tick;
        // The tick's dead flag is drawn on its own, whatever state the character is in, so both
        // ways of ticking meet every mix of timers.
        tick.m_bDead = draw(6) == 0;
        c.UpdateTimers(steps[draw(4)], tick);
        break;
      }
    }
    // Checked after each single write, so the round in the failure text points at the operation
    // that broke the match.
    ExpectBitsOfTheTimers(c, round);
  }
  // Guards the test itself: a changed seed or draw order that skipped an operation, or did not
  // kill the character once, would fail here instead of quietly testing less.
  for (u32 op = 0; op < 10; ++op) EXPECT_GT(ops[op], 0u) << op;
  EXPECT_NE(c.GetVitals().m_uDeathCount, 0u);
  // Applying an instance writes the timers too, so it gets the same check. 600 is one past the
  // last round and marks this step in a failure.
  c.ApplyInstance(nullptr);
  ExpectBitsOfTheTimers(c, 600);
}

TEST_F(DamageTest, AHitSplitsBetweenShieldAndHealth) {
  struct SCase {
    const char* what;
    // maxPierce caps the hit's own pierce, and the pierced amount is cut down to whole points. 10
    // x 0.25 = 2.5 gives 2 to health and 8 to the shield; 7.5 x 1 gives 7 and 0.5; a cap of 0
    // leaves all 10 on the shield. What the shield can't hold goes on to health: 10 against a
    // shield of 4 gives 4 and 6.
    float shield, maxPierce;
    SHit hit;
    float shieldPart, healthPart;
  } cases[] = {
      {"no pierce", 4, 1, {.amount = 10}, 4, 6},
      {"a quarter pierces", 50, 1, {.amount = 10, .pierce = 0.25f}, 8, 2},
      {"whole points pierce", 50, 1, {.amount = 7.5f, .pierce = 1}, 0.5f, 7},
      {"an ambush passes", 50, 1, {.amount = 10, .ambush = true}, 0, 10},
      {"the shield holds all", 50, 0, {.amount = 10, .pierce = 1}, 10, 0},
      {"no shield", 0, 1, {.amount = 10}, 0, 10},
      {"nothing", 50, 1, {.amount = 0}, 0, 0},
      {"negative", 50, 1, {.amount = -5}, 0, 0},
  };
  CGameCharacter& c = Slime();
  // Set once for all the cases, because Compute only works out the split and takes nothing from
  // the character.
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth = 100;
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.what);
    c.GetVitals().m_fShield = c.GetVitals().m_fMaxShield = t.shield;
    c.GetVitals().m_fShieldMaxPierce = t.maxPierce;
    const SDamageResult r = Compute(c, t.hit);
    EXPECT_EQ(r.m_fShieldPart, t.shieldPart);
    EXPECT_EQ(r.m_fHealthPart, t.healthPart);
    // The character's material is reported only when some of the hit reaches health. A hit the
    // shield takes whole reports no surface.
    EXPECT_EQ(r.m_uSurface, t.healthPart > 0 ? c.m_uMaterial : SDamageResult::kNoSurface);
  }
  // If the material were equal to kNoSurface, the surface check above would pass whatever the code
  // returned.
  EXPECT_NE(c.m_uMaterial, SDamageResult::kNoSurface);
}

TEST_F(DamageTest, ProtectedCharactersTakeNothing) {
  CGameCharacter& player = Slime(true);
  player.GetVitals().m_fHealth = player.GetVitals().m_fMaxHealth = 100;
  // While a dialogue line is up, the local player takes no damage, reports no surface and shows no
  // number.
  m_World->m_Dialogue.AddLine(String("tami"), String("calm"), String("line"), -1.0f);
  SDamageResult r = Compute(player, {.amount = 10});
  EXPECT_EQ(r.m_fHealthPart, 0.0f);
  EXPECT_EQ(r.m_uSurface, SDamageResult::kNoSurface);
  EXPECT_FALSE(r.m_bShowNumber);
  // The same hit as a real message, to show that the health stays as it was and not just the
  // computed result.
  Send(player, {.amount = 10});
  EXPECT_EQ(player.GetVitals().m_fHealth, 100.0f);
  // The line has to go before the next step, or the dialogue would still protect the player and
  // hide what the cloak does.
  m_World->m_Dialogue.ClearLines();

  player.GetVitals().SetStatusEffect(CGameCharacter::kStatusRespawnCloak, 7.0f);
  r = Compute(player, {.amount = 10});
  // The cloak stops the damage but still reports a surface, metal, unlike the dialogue above and
  // m_bNoDamage below.
  EXPECT_EQ(r.m_uSurface, SDamageResult::kSurfaceMetal);
  EXPECT_EQ(r.m_fHealthPart + r.m_fShieldPart, 0.0f);
  player.GetVitals().ClearStatusEffect(CGameCharacter::kStatusRespawnCloak);

  player.GetVitals().m_bNoDamage = 1;
  r = Compute(player, {.amount = 10});
  EXPECT_EQ(r.m_uSurface, SDamageResult::kNoSurface);
  EXPECT_EQ(r.m_fHealthPart, 0.0f);
}

TEST_F(DamageTest, TheNumberShowsTenTimesTheDamageToWhomItConcerns) {
  struct SCase {
    const char* what;
    bool onPlayer;
    bool fromPlayer;
    SHit hit;
    const char16_t* text;  // null: no number
    bool red;
  } cases[] = {
      {"player hits creature", false, true, {.amount = 10}, u"100", true},
      {"creature hits creature", false, false, {.amount = 10}, nullptr, false},
      {"creature hits player", true, false, {.amount = 10}, u"100", true},
      {"smite on the player", true, false, {.amount = 10, .type = WMsg_Damage::kTypeSmite}, nullptr, false},
      {"player heals creature", false, true, {.amount = 20, .type = WMsg_Damage::kTypeHeal}, u"200", true},
      {"negative", true, false, {.amount = -5}, u"-50", false},
      {"a fraction, cut toward zero", false, true, {.amount = 2.59f}, u"25", true},
      {"nothing", true, false, {.amount = 0}, nullptr, false},
  };
  CGameCharacter& player = Spawn("/damage_tests.slime", {}, true);
  CGameCharacter& creature = Spawn("/damage_tests.slime", {3, 0, 0});
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.what);
    CGameCharacter& target = t.onPlayer ? player : creature;
    // The same two characters take every hit, so their health is put back to keep an earlier case
    // from changing a later one.
    target.GetVitals().m_fHealth = target.GetVitals().m_fMaxHealth = 100;
    // Messages installs a fresh list in each case, so the count of 1 below covers this hit alone.
    UIFloatingMessages& list = Messages(target);
    SHit hit = t.hit;
    // Id 0 stands for no attacker. On the creature, the number appears only when the player's id
    // is here.
    hit.attacker = t.fromPlayer ? player.GetId() : 0;
    hit.direction = {0, 0, -1};
    // Queues the one random float that sets the number's speed, which makes the velocity below
    // exact.
    m_Platform.m_Random.m_Floats = {0.5f};
    Send(target, hit);
    if (!t.text) {
      EXPECT_TRUE(list.GetMessages().IsEmpty());
      continue;
    }
    ASSERT_EQ(list.GetMessages().GetCount(), 1u);
    const UIFloatingMessages::SMessage& shown = list.GetMessages()[0];
    EXPECT_EQ(shown.m_sText, StringW(t.text));
    // Color4 runs alpha, red, green, blue: {1, 1, 0, 0} is opaque red and {1, 0, 1, 0} opaque
    // green. Only the negative amount shows green; the heal on the creature shows red.
    EXPECT_EQ(shown.m_Color, t.red ? (Color4{1, 1, 0, 0}) : (Color4{1, 0, 1, 0}));
    EXPECT_EQ(shown.m_fScale, t.onPlayer ? 2.0f : 1.5f);
    EXPECT_EQ(shown.m_fLife, 1.0f);
    // Speed 6 + 2 x 0.5 along the hit, rising.
    EXPECT_EQ(shown.m_bPhysics, 1);
    EXPECT_EQ(shown.m_vVelocity, (Vec3{0, 0, -7}));
    EXPECT_EQ(shown.m_vAcceleration, (Vec3{0, 5, 0}));
    EXPECT_EQ(shown.m_fDamping, 0.9f);
    // The motion belongs to the message just added. The list's own motion fields must be back at
    // rest, or the next message added would take them over.
    EXPECT_EQ(list.m_bPhysics, 0) << "the motion is off again";
    EXPECT_EQ(list.m_vVelocity, Vec3{});
  }
}

TEST_F(DamageTest, HealingLiftsACreatureToItsMaximumButHurtsThePlayer) {
  CGameCharacter& player = Spawn("/damage_tests.slime", {}, true);
  CGameCharacter& creature = Spawn("/damage_tests.slime", {3, 0, 0});
  for (CGameCharacter* c : {&player, &creature}) {
    c->GetVitals().m_fHealth = 90;
    c->GetVitals().m_fMaxHealth = 100;
    // Without a shield the full 20 reaches the player's health, so the result below is plain
    // subtraction.
    c->GetVitals().m_fShield = 0;
    Send(*c, {.amount = 20, .attacker = player.GetId(), .type = WMsg_Damage::kTypeHeal});
  }
  // The creature gains 90 + 20 = 110, held to its maximum of 100. The player loses the same
  // amount: 90 - 20 = 70.
  EXPECT_EQ(creature.GetVitals().m_fHealth, 100.0f);
  EXPECT_EQ(player.GetVitals().m_fHealth, 70.0f);
}

TEST_F(DamageTest, HooksFireWhenAMarkIsCrossedDownward) {
  CGameCharacter& c = Slime();
  WatchHooks(c);
  c.GetVitals().m_fShield = c.GetVitals().m_fMaxShield = 4;
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth = 100;
  c.GetVitals().m_fShieldDelay = 3;
  // The shield falls from 4 to 0 and passes all four of its marks. The other 6 points take health
  // to 94, still above 75, so no health hook runs.
  Send(c, {.amount = 10});
  EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage", "OnShield75", "OnShield50", "OnShield25", "OnShield0"}));
  EXPECT_EQ(c.GetVitals().m_fShield, 0.0f);
  EXPECT_EQ(c.GetVitals().m_fHealth, 94.0f);
  // The hit also starts the shield's delay timer at the full m_fShieldDelay.
  EXPECT_EQ(c.GetVitals().m_fShieldDelayTimer, 3.0f);

  c.GetVitals().m_fHealth = 100;
  // 100 - 25 lands exactly on 75, and reaching a mark counts as crossing it. The next hit, from 75
  // to 74, starts at the mark and so doesn't run the hook again.
  Send(c, {.amount = 25});
  EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage", "OnHealth75"}));
  Send(c, {.amount = 1});
  EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage"}));
  c.GetVitals().m_fHealth = 80;
  // 80 - 60 = 20 passes three marks in one hit. Each hook runs once, from the highest mark to the
  // lowest.
  Send(c, {.amount = 60});
  EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage", "OnHealth75", "OnHealth50", "OnHealth25"}));
  // Damage 0 runs nothing and shows nothing, but afflicts.
  UIFloatingMessages& list = Messages(c);
  Send(c, {.amount = 0, .affliction = 5, .afflictionTime = 2});
  EXPECT_TRUE(TakeHooks(c).empty());
  EXPECT_TRUE(list.GetMessages().IsEmpty());
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[5], 2.0f);
}

TEST_F(DamageTest, AnImmortalCharacterKeepsOneHealthAndTakesNoAffliction) {
  CGameCharacter& c = Slime();
  WatchHooks(c);
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth = 100;
  c.GetVitals().m_bImmortal = 1;
  // 500 damage against 100 health would kill, but health stops at 1. The drop still passes 75, 50
  // and 25, so those hooks run and OnDeath doesn't.
  Send(c, {.amount = 500, .affliction = 5, .afflictionTime = 3});
  EXPECT_EQ(c.GetVitals().m_fHealth, 1.0f);
  EXPECT_FALSE(c.IsDead());
  EXPECT_EQ(c.GetVitals().m_uDeathCount, 0u);
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[5], 0.0f);
  EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage", "OnHealth75", "OnHealth50", "OnHealth25"}));
}

TEST_F(DamageTest, AfflictionsStartLengthenAndBurnAgain) {
  CGameCharacter& c = Slime();
  // Enough health for the many 1-point hits below without nearing death, which would clear timers
  // and drop messages.
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth = 1000;
  CRecordingAI& ai = RecordAI(c);
  Send(c, {.amount = 1, .affliction = 3, .afflictionTime = 2});
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[3], 2.0f);
  const CRefObject* first = c.GetVitals().m_pAfflictFx[0].Get();
  ASSERT_NE(first, nullptr);
  // Shorter: the timer stays, the burning starts again.
  Send(c, {.amount = 1, .affliction = 3, .afflictionTime = 1});
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[3], 2.0f);
  EXPECT_NE(c.GetVitals().m_pAfflictFx[0].Get(), first);
  // The entry is the state and then the flag, as CRecordingAI writes them. The second hit told the
  // AI again although it left the timer alone.
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "state 3 1"), 2);
  EXPECT_EQ(std::count(ai.m_Calls.begin(), ai.m_Calls.end(), "damage"), 2);

  // Kind 8 waits while 8, 9 or 10 runs.
  for (const u32 running : {8u, 9u, 10u}) {
    // Kind 8 is cleared first so that only `running` is active. When `running` is 8 itself, the
    // next line sets it again to 0.5, and the hit's 4 seconds must not replace that.
    c.GetVitals().SetAfflictionTimer(8, 0);
    c.GetVitals().SetAfflictionTimer(running, 0.5f);
    Send(c, {.amount = 1, .affliction = 8, .afflictionTime = 4});
    EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[8], running == 8 ? 0.5f : 0.0f) << running;
    c.GetVitals().SetAfflictionTimer(running, 0);
  }
  Send(c, {.amount = 1, .affliction = 8, .afflictionTime = 4});
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[8], 4.0f);
  // Beyond the last kind nothing is written.
  Send(c, {.amount = 1, .affliction = 13, .afflictionTime = 4});
  // A heal does not tell the AI.
  ai.m_Calls.clear();
  Send(c, {.amount = 1, .type = WMsg_Damage::kTypeHeal});
  EXPECT_TRUE(ai.m_Calls.empty());
}

TEST_F(DamageTest, AHitTheCharacterSurvivesFlashesStaggersAndIsHeard) {
  struct SCase {
    float health;
    Color4 flash;
  } cases[] = {{100, {1, 175 / 255.0f, 220 / 255.0f, 95 / 255.0f}}, {0, {1, 240 / 255.0f, 40 / 255.0f, 23 / 255.0f}}};
  CGameCharacter& c = Slime();
  c.GetVitals().m_fMaxHealth = 100;
  for (const SCase& t : cases) {
    c.GetVitals().m_fHealth = t.health;
    // Called directly so that the flash can be seen at 0 health, where a hit sent as a message
    // would kill instead of only flashing.
    c.GetVitals().ReactToHit();
    EXPECT_NEAR(c.GetLook().m_cHitFlash.a, t.flash.a, 1e-6f);
    EXPECT_NEAR(c.GetLook().m_cHitFlash.r, t.flash.r, 1e-6f);
    EXPECT_NEAR(c.GetLook().m_cHitFlash.g, t.flash.g, 1e-6f);
    EXPECT_NEAR(c.GetLook().m_cHitFlash.b, t.flash.b, 1e-6f);
    EXPECT_EQ(c.GetLook().m_fHitFlashTime, 0.75f);
  }
  // The direction code is drawn: 2 is the hit from behind.
  c.GetVitals().m_fHealth = 100;
  // The ReactToHit calls above may have left inputs active, and the loop below expects exactly
  // one.
  c.GetPuppet()->GetBlendTree()->ResetInputs();
  m_Platform.m_Random.m_Signed = {2};
  Send(c, {.amount = 10});
  for (const i32 input : {c.GetPuppet()->m_iInputDamageLeft, c.GetPuppet()->m_iInputDamageRight,
                          c.GetPuppet()->m_iInputDamageBack, c.GetPuppet()->m_iInputDamageForward}) {
    EXPECT_EQ(c.GetPuppet()->GetBlendTree()->IsInputActive(input), input == c.GetPuppet()->m_iInputDamageBack);
  }
  // An empty queue shows that the reaction really took its direction from the random draw.
  EXPECT_TRUE(m_Platform.m_Random.m_Signed.empty());
}

TEST_F(DamageTest, ThePlayersHealthDamageReachesTheComboMeter) {
  CGameCharacter& player = Spawn("/damage_tests.slime", {}, true);
  player.GetVitals().m_fHealth = player.GetVitals().m_fMaxHealth = 100;
  player.GetVitals().m_fShield = player.GetVitals().m_fMaxShield = 50;
  CComboState& combo = *m_World->m_spComboState;
  ASSERT_EQ(combo.GetDamageFlash(), 0.0f);
  // The shield took it all.
  Send(player, {.amount = 10});
  EXPECT_EQ(combo.GetDamageFlash(), 0.0f);
  // An ambush goes past the 50 points of shield, so all 10 reach health. It is the health part,
  // not the hit, that lights the meter.
  Send(player, {.amount = 10, .ambush = true});
  EXPECT_EQ(combo.GetDamageFlash(), 1.0f);
}

/// Counts what reaches the base's spawn handling.
class CCountingCharacter : public CSetupCharacter {
 public:
  using CSetupCharacter::CSetupCharacter;
  // Doesn't call the base, so a spawn message changes nothing here but the count.
  void ApplyInstance(const CWorldLocator*) override { ++m_uInstances; }
  u32 m_uInstances = 0;
};

TEST_F(DamageTest, ADeadCharacterDropsEveryMessage) {
  // Built by hand because the world creates characters from their definition and would not make
  // this subclass. That is why InitFromDef has to be called here.
  TSmartPtr<CCountingCharacter> c(new CCountingCharacter(m_World.Get(), m_App.Node("/damage_tests.slime")));
  ASSERT_TRUE(c->InitFromDef());
  CRecordingAI& ai = RecordAI(*c);
  WMsg_Spawn spawn;
  c->OnMessage(&spawn);
  EXPECT_EQ(c->m_uInstances, 1u);
  WMsg_Noise noise;
  c->OnMessage(&noise);
  EXPECT_EQ(ai.m_Calls, (std::vector<std::string>{"noise"}));

  // Only the puppet's flag says dead while health is 50, so the messages must be dropped because
  // of the flag and not because of the health.
  c->GetPuppet()->m_bDead = true;
  c->GetVitals().m_fHealth = 50;
  WatchHooks(*c);
  c->OnMessage(&spawn);
  c->OnMessage(&noise);
  Send(*c, {.amount = 10});
  // Each count still has its value from before the flag was set: one spawn, one noise.
  EXPECT_EQ(c->m_uInstances, 1u);
  EXPECT_EQ(ai.m_Calls.size(), 1u);
  EXPECT_EQ(c->GetVitals().m_fHealth, 50.0f);
  EXPECT_TRUE(TakeHooks(*c).empty());
}

TEST_F(DamageTest, ALethalHitKillsOnceAndGibsOnlyFromBigBlasts) {
  struct SCase {
    SHit hit;
    // The expected death-type channel: 1 for the splash of 60, 0 for the splash of 50 and for 500
    // without splash. Size alone or splash alone isn't enough.
    float gib;
  } cases[] = {{{.amount = 60, .splash = true}, 1}, {{.amount = 50, .splash = true}, 0}, {{.amount = 500}, 0}};
  for (const SCase& t : cases) {
    CGameCharacter& c = Slime();
    WatchHooks(c);
    c.GetVitals().m_fHealth = 40;
    c.GetVitals().m_fMaxHealth = 40;
    // Three running timers, to tell apart those that death clears (4 and 11) from the one it
    // leaves (3).
    for (u32 kind : {3u, 4u, 11u}) c.GetVitals().SetAfflictionTimer(kind, 1.0f);
    // Read before each hit, because the cases share one world and its kill counts add up.
    const u32 killed = m_World->GetKillCount(CGameWorld::GetTierClass(c.m_iBounty));
    Send(c, t.hit);
    EXPECT_TRUE(c.IsDead());
    EXPECT_EQ(c.GetPuppet()->GetInputs()->GetChannel(kChannelDeathType), t.gib) << t.hit.amount;
    EXPECT_EQ(c.GetVitals().m_fHealth, 0.0f);
    EXPECT_EQ(c.GetVitals().m_uDeathCount, 1u);
    EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[4], 0.0f);
    EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[11], 0.0f);
    EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[3], 1.0f) << "burning goes on";
    EXPECT_EQ(m_World->GetKillCount(CGameWorld::GetTierClass(c.m_iBounty)), killed + 1);
    EXPECT_EQ(TakeHooks(c), (Hooks{"OnDamage", "OnHealth75", "OnHealth50", "OnHealth25", "OnDeath"}));
    // TakeHooks has just emptied the list, so a hook found after this second call could only come
    // from dying twice.
    c.GetVitals().Die(false);
    EXPECT_TRUE(TakeHooks(c).empty()) << "a character dies once";
    EXPECT_EQ(m_World->GetKillCount(CGameWorld::GetTierClass(c.m_iBounty)), killed + 1);
  }
}

TEST_F(DamageTest, DeathLeavesTheCellAndQueriesAndWaitsWithTheKindDsLoot) {
  for (const bool kindD : {false, true}) {
    SCOPED_TRACE(kindD);
    CGameCharacter& c = Slime();
    CWorldGrid::SGridCell* cell = m_World->m_Grid.GetCell(c.GetMotion().m_uGridCell);
    ASSERT_NE(cell, nullptr);
    // Entered in the cell by hand, so that finding it empty afterwards shows that death took the
    // character out.
    cell->m_Character = &c;
    c.GetGear().GiveItem(m_App.Node("/game.item.token"), true);
    ASSERT_EQ(c.GetGear().GetItems().GetCount(), 1u);
    c.m_bKindD = kindD ? 1 : 0;
    // Values other than 0, so the zeros checked below must have been written by the death.
    c.GetLook().m_fDeadFade = c.GetVitals().m_fDeadTime = 0.5f;
    // Starts the burning effects, which gives the death something to remove from m_pAfflictFx.
    c.GetVitals().OnAffliction(3, 0);
    c.GetVitals().Die(false);
    EXPECT_EQ(cell->m_Character.Get(), nullptr);
    EXPECT_NE(c.m_pHitNode->m_uFlags & CPhysicsNode::kFlagDisabled, 0u);
    EXPECT_NE(c.m_pBodyNode->m_uFlags & CPhysicsNode::kFlagDisabled, 0u);
    // With m_bKindD set, the item is still held and a 1.6 delay is running. Otherwise the loot is
    // gone as soon as Die returns.
    EXPECT_EQ(c.GetGear().m_fLootDropDelay, kindD ? 1.6f : 0.0f);
    EXPECT_EQ(c.GetGear().GetItems().GetCount(), kindD ? 1u : 0u);
    EXPECT_EQ(c.GetLook().m_fDeadFade, 0.0f);
    EXPECT_EQ(c.GetVitals().m_fDeadTime, 0.0f);
    for (const TSmartPtr<CRefObject>& effect : c.GetVitals().m_pAfflictFx) EXPECT_EQ(effect.Get(), nullptr);
  }
}

TEST_F(DamageTest, TheDeathEffectWellsFromTheSlimeEmitterOrAboveTheFeet) {
  for (const bool emitter : {true, false}) {
    SCOPED_TRACE(emitter);
    CGameCharacter& c = Spawn("/damage_tests.slime", {2, 0, 3});
    // Renaming the node makes the lookup by name fail, which brings on the fallback of 0.16 above
    // the character's position.
    if (!emitter) SG::FindByName(c.GetPuppet()->GetScene(), "slimeEmitter")->SetNameFromCString("other");
    c.UpdateTransform(nullptr, 0);
    CGameEffects& effects = *m_World->m_spEffects;
    // The new effect goes at the end of the list, so the old count is also its index.
    const u32 before = effects.GetCount();
    c.GetVitals().Die(false);
    ASSERT_EQ(effects.GetCount(), before + 1);
    CDBGameFX& played = *effects.GetAt(before);
    EXPECT_EQ(played.GetDef().Get(), m_App.Node("/damage_tests.fx.death_fx").Get());
    EXPECT_EQ(played.GetSource(), &c);
    Matrix43 place;
    if (emitter) {
      ASSERT_TRUE(SG::GetWorldMatrixByName(c.GetPuppet()->GetScene(), "slimeEmitter", place));
      EXPECT_EQ(played.GetPosition(), place.rows[3]);
    } else {
      EXPECT_EQ(played.GetPosition(), (Vec3{2, 0.16f, 3}));
    }
  }
}

TEST_F(DamageTest, TheBodyFallsTowardTheFirstFreeDirection) {
  CGameCharacter& c = Spawn("/damage_tests.slime", {0.5f, 0, 0.5f});
  const u32 home = CWorldGrid::KeyFromPoint(0.5f, 0.5f);
  // Heights in the grid count 256 to a unit, so this lifts a neighbour's floor by five units, too
  // high to fall onto.
  auto raise = [&](i32 x, i32 z) { m_World->m_Grid.GetCell(CWorldGrid::StepKey(home, x, z))->m_iFloor = 5 * 256; };
  // Start 5 is (-1, 0, 1), blocked; 6 is (1, 0, -1), free.
  raise(-1, 0);
  m_Platform.m_Random.m_Signed = {5};
  EXPECT_EQ(c.GetVitals().PickFallDirection(c.GetPosition()), (Vec3{1, 0, -1}));
  // The search wraps round: from 7 on to 0.
  raise(-1, -1);
  m_Platform.m_Random.m_Signed = {7};
  EXPECT_EQ(c.GetVitals().PickFallDirection(c.GetPosition()), (Vec3{1, 0, 0}));
  // Only the low three bits count: 13 starts at 5.
  m_Platform.m_Random.m_Signed = {13};
  EXPECT_EQ(c.GetVitals().PickFallDirection(c.GetPosition()), (Vec3{1, 0, -1}));
  // Raises all eight neighbours and leaves the home cell alone, so no direction is free.
  for (i32 x = -1; x <= 1; ++x) {
    for (i32 z = -1; z <= 1; ++z) {
      if (x || z) raise(x, z);
    }
  }
  m_Platform.m_Random.m_Signed = {3};
  // With nothing free, the result is direction 0, not the direction 3 that the search started
  // from.
  EXPECT_EQ(c.GetVitals().PickFallDirection(c.GetPosition()), (Vec3{1, 0, 0}));
}

TEST_F(DamageTest, ABodyFallsClearOfThePillarItDiesBeside) {
  // A pillar of cells three units high south of the home cell (z -1) from
  // x -2 to 1, the body facing it, or two cells east of it; the random start
  // tries east first.
  struct SCase {
    const char* what;
    Vec3 at;
    Vec3 facing;
    std::vector<std::pair<i32, i32>> pillar;
  } cases[] = {
      {"a hand's breadth off its face, facing it",
       {0.5f, 0, 0.23f},
       {0, 0, -1},
       {{-2, -1}, {-1, -1}, {0, -1}, {1, -1}}},
      {"two cells on along the only free way",
       {0.5f, 0, 0.5f},
       {0, 0, 1},
       {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {2, 0}}},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.what);
    CGameCharacter& c = Spawn("/damage_tests.slime", t.at);
    Matrix43 place = kMatrix43Identity;
    // The side axis is up x facing, so the rows stay a proper rotation. Facing (0, 0, -1) gives
    // (-1, 0, 0), a half turn; facing (0, 0, 1) gives the identity.
    place.rows[0] = Vec3{t.facing.z, 0, -t.facing.x};
    place.rows[2] = t.facing;
    place.Translation() = t.at;
    c.GetPuppet()->SetTransform(place);
    c.UpdateTransform(nullptr, 0);
    // Both starting points lie in this cell, which spans 0 to 1 on x and z. The pillar's steps are
    // therefore also the world coordinates of its cells' lower corners.
    const u32 home = CWorldGrid::KeyFromPoint(0.5f, 0.5f);
    for (const auto& [x, z] : t.pillar) {
      m_World->m_Grid.GetCell(CWorldGrid::StepKey(home, x, z))->m_iOccupantHeight = 3 * 256;
    }
    m_Platform.m_Random.m_Signed = {0};
    c.GetVitals().Die(false);
    // 90 steps of 1/60 are one and a half seconds, giving the fall time to play before the parts
    // are measured.
    for (u32 i = 0; i < 90; ++i) c.GetPuppet()->Update(1.0f / 60);
    c.UpdateTransform(nullptr, 0);
    const std::vector<SDrawnPart> parts = DrawnParts(c.GetPuppet()->GetScene());
    // With no parts, the loops below would check nothing and the test would pass.
    ASSERT_FALSE(parts.empty());
    // Each part's bounds (the falls here are along the axes) against each
    // of the pillar's cells.
    for (const SDrawnPart& part : parts) {
      // The bounds start inside out, so the first corner replaces every value.
      Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
      for (const Vec3& c : part.m_aCorners) {
        low = Vec3{std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
        high = Vec3{std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
      }
      for (const auto& [x, z] : t.pillar) {
        // Boxes overlap when they do on every axis. The 0.001 margin lets a part touch a cell's
        // face, and a part whose lowest point is at 3 or higher clears the pillar's top.
        const bool overlaps =
            high.x > x + 0.001f && low.x < x + 0.999f && high.z > z + 0.001f && low.z < z + 0.999f && low.y < 3.0f;
        EXPECT_FALSE(overlaps) << part.m_sName << " from " << low.x << ", " << low.z << " to " << high.x << ", "
                               << high.z << " reaches into the pillar's cell " << x << ", " << z;
      }
    }
    // Both cases share one grid, so the first pillar has to come down or it would block the second
    // case's fall.
    for (const auto& [x, z] : t.pillar) m_World->m_Grid.GetCell(CWorldGrid::StepKey(home, x, z))->m_iOccupantHeight = 0;
  }
}

}  // namespace
}  // namespace vost::test
