// The flow scripts' queries on a character, the start of afflictions with
// their effects, slowdown, and setting a character up from a loadout, an
// outfit's model, its base figures and a nest's animations.

#include "DamageFixtures.h"
#include "characters/DBFXPuppetInputs.h"
#include "effects/DBGameFX.h"
#include "items/DBGameLoadout.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"

namespace vost::test {
namespace {

// Exercises a character's script queries, afflictions, slowdown, loadout, outfit and base figures,
// mostly on a slime from the damage fixture. An affliction runs through several places that must
// agree: a timer per kind, a word of running bits, an effect slot and the state call made to the
// AI. The tests therefore set timers directly, call OnAffliction or send a hit, and then compare
// those places. A recording AI keeps its calls as text, such as "state 3 1", so that their order
// can be checked as well as their number. The later tests change a whole character and look at
// what is replaced and what carries over.
TArray<String> Parts(std::initializer_list<const char*> words) {
  TArray<String> parts;
  for (const char* word : words) parts.Append(String(word));
  return parts;
}

TEST_F(DamageTest, ScriptQueriesAnswerTheirWordInAnyCase) {
  CGameCharacter& c = Slime();
  const CDBNodePtr token = m_App.Node("/game.item.token");
  // Two tokens are given so that the item query's answer, 2, can be told from a plain yes, 1.
  c.GetGear().GiveItem(token, false);
  c.GetGear().GiveItem(token, false);
  ASSERT_EQ(c.GetGear().CountItemsWithDef(token), 2u);
  c.GetLook().m_bDiscovered = 1;
  struct SCase {
    TArray<String> parts;
    i32 answer;
  } cases[] = {
      {Parts({"me", "isdead"}), 0},
      {Parts({"me", "ISDISCOVERED"}), 1},
      {Parts({"me", "IsFoo"}), 0},
      {Parts({"me", "I"}), 0},
      {Parts({}), 0},
      {Parts({"me", "item"}), 0},
      {Parts({"me", "item", "token"}), 2},
      {Parts({"me", "item", "nothing"}), 0},
      {Parts({"me", "Item", "token"}), 2},
      {Parts({"me", "IsCombat"}), 0},
      {Parts({"me", "IsWalking"}), 0},
  };
  // The second word picks the query and, for "item", a third names the definition to count. Too
  // few words, an unknown name or a one-letter word must answer 0 without reading past the list;
  // the message below guards the empty list for the same reason.
  for (const SCase& t : cases) {
    EXPECT_EQ(c.OnScriptQuery(t.parts), t.answer)
        << (t.parts.IsEmpty() ? "" : t.parts[t.parts.GetCount() - 1].GetCStr());
  }
  // No puppet: dead.
  CGameCharacter bare;
  EXPECT_EQ(bare.OnScriptQuery(Parts({"me", "IsDead"})), 1);

  c.GetMotion().m_bAiming = 1;
  EXPECT_EQ(c.OnScriptQuery(Parts({"me", "IsAiming"})), 1);
  // A reload outranks aiming: m_bAiming is still 1, yet IsAiming now answers 0.
  c.GetPuppet()->StartReload(1.0f);
  EXPECT_EQ(c.OnScriptQuery(Parts({"me", "IsAiming"})), 0);
  EXPECT_EQ(c.OnScriptQuery(Parts({"me", "IsReloading"})), 1);
  RecordAI(c).m_bCombat = true;
  EXPECT_EQ(c.OnScriptQuery(Parts({"me", "IsCombat"})), 1);
}

TEST_F(DamageTest, InvisibleOnlyWhenFullyCloakedAndFaded) {
  struct SCase {
    float cloak, shown;
    i32 answer;
  } cases[] = {{0.99f, 1.0f, 0}, {1.0f, 1.0f, 1}, {1.0f, 0.5f, 0}};
  CGameCharacter& c = Slime();
  // Both figures must be full. A cloak of 0.99 fails although the shown value is 1, and a full
  // cloak shown at 0.5 fails because the fade is not finished.
  for (const SCase& t : cases) {
    c.m_fCloak = t.cloak;
    c.m_fCloakShown = t.shown;
    EXPECT_EQ(c.OnScriptQuery(Parts({"me", "IsInvisible"})), t.answer) << t.cloak << " " << t.shown;
  }
}

TEST_F(DamageTest, InsanityAndStunsBringAShortStunUnlessProtected) {
  for (const i32 kind : {2, 5}) {
    for (const bool immortal : {false, true}) {
      CGameCharacter& c = Slime();
      CRecordingAI& ai = RecordAI(c);
      c.GetVitals().m_bImmortal = immortal ? 1 : 0;
      // A stun of half a second is already running in timer 1, so the short stun can only raise it
      // to 1 second. Protection leaves it at 0.5.
      c.GetVitals().SetAfflictionTimer(1, 0.5f);
      c.GetVitals().OnAffliction(kind, 0);
      EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[1], immortal ? 0.5f : 1.0f) << kind;
      // Already stunned: the stun was not started, only lengthened.
      EXPECT_EQ(ai.m_Calls, (std::vector<std::string>{"state " + std::to_string(kind) + " 1"}));
      // With the stun timer back at 0, the same affliction now starts a stun instead of
      // lengthening one, and the AI hears of it last as "state 1 1".
      c.GetVitals().SetAfflictionTimer(1, 0);
      ai.m_Calls.clear();
      c.GetVitals().OnAffliction(kind, 0);
      if (!immortal) {
        EXPECT_EQ(ai.m_Calls.back(), "state 1 1");
      }
    }
  }
}

TEST_F(DamageTest, BurningFromASourceMaddensAndBurnsButNotFromItself) {
  CGameCharacter& source = Spawn("/damage_tests.slime", {4, 0, 0});
  CGameCharacter& c = Slime();
  CRecordingAI& ai = RecordAI(c);
  // OnAffliction does not set the timer of its own kind, so the burning time is put in first; the
  // madness later takes its length from it.
  c.GetVitals().SetAfflictionTimer(3, 5);
  // A character named as its own source gets neither madness nor an effect, although the AI is
  // still told of state 3.
  c.GetVitals().OnAffliction(3, c.GetId());
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[2], 0.0f);
  EXPECT_EQ(c.GetVitals().m_pAfflictFx[0].Get(), nullptr);

  // From another character the affliction chains: burning sets timer 2 to the remaining 5 seconds,
  // and the madness then stuns. The calls run 3, 2, 1; the first "state 3 1" is left from the
  // self-inflicted try.
  c.GetVitals().OnAffliction(3, source.GetId());
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[2], 5.0f);
  EXPECT_EQ(ai.m_Calls, (std::vector<std::string>{"state 3 1", "state 3 1", "state 2 1", "state 1 1"}));
  const CDBGameFX* burning = KindCast<CDBGameFX>(c.GetVitals().m_pAfflictFx[0].Get());
  ASSERT_NE(burning, nullptr);
  EXPECT_EQ(burning->GetSource(), &source);
  EXPECT_EQ(burning->GetAttached(), &c);
  // The effect has to be running by the time OnAffliction returns, with the other character as its
  // source and the burning one as what it is attached to.
  EXPECT_FALSE(burning->NeedsStart());
}

// A look reads whether a character is afflicted from its running bits, not
// its timers: each write of a timer leaves the bits as the timers are, and
// each step below changes them.
TEST_F(DamageTest, EveryAfflictionWriteKeepsTheRunningBits) {
  // Rebuilds the word by asking about each kind in turn, with kind k at bit k: kinds 1 and 5
  // together give 2 + 32 = 34.
  const auto running = [](const CGameCharacter& c) {
    u32 bits = 0;
    for (u32 kind = 0; kind < CGameCharacter::kAfflictionCount; ++kind) bits |= c.IsAfflicted(kind) ? 1u << kind : 0u;
    return bits;
  };
  CGameCharacter& source = Spawn("/damage_tests.slime", {4, 0, 0});
  CGameCharacter& c = Slime();
  // Plenty of health, so that the one-point hits below carry their afflictions without killing;
  // death would clear bits too early.
  c.GetVitals().m_fHealth = c.GetVitals().m_fMaxHealth = 1000;
  std::vector<u32> seen{running(c)};
  // Checks two things after a write: the stored word equals the rebuilt one, and it differs from
  // the last one seen. A write that changed nothing would prove nothing, so the steps are ordered
  // to flip at least one bit.
  const auto step = [&](const char* writer) {
    EXPECT_EQ(c.GetVitals().m_uAfflictions, running(c)) << writer;
    EXPECT_NE(running(c), seen.back()) << writer << " changes nothing";
    seen.push_back(running(c));
  };
  Send(c, {.amount = 1, .affliction = 5, .afflictionTime = 2});
  step("a hit's affliction");
  c.GetVitals().AfflictFromScript(7, 3.0f);
  step("a script's affliction");
  c.GetVitals().SetAfflictionTimer(3, 5.0f);
  c.GetVitals().NoteAffliction(3);
  // Recorded by hand to make kind 3 part of the baseline. Otherwise its bit alone would satisfy
  // the next step, even if burning brought on nothing further.
  seen.push_back(running(c));
  c.GetVitals().OnAffliction(3, source.GetId());
  EXPECT_TRUE(c.IsAfflicted(CGameCharacter::kAfflictionInsane));
  EXPECT_TRUE(c.IsAfflicted(1));
  step("burning maddens, madness stuns");
  c.GetVitals().AfflictFromScript(12, 0.01f);
  step("a short one");
  SCharacterTick tick;
  // A tick of 0.02 seconds outlasts the 0.01 given to kind 12, so the clearing is done by the
  // countdown and not by a write from a script or a hit.
  c.UpdateTimers(0.02f, tick);
  EXPECT_FALSE(c.IsAfflicted(12));
  step("a timer runs out");
  Send(c, {.amount = 1, .affliction = 4, .afflictionTime = 2});
  step("electrified");
  c.GetVitals().m_fHealth = 1;
  Send(c, {.amount = 500});
  ASSERT_TRUE(c.IsDead());
  EXPECT_FALSE(c.IsAfflicted(4));
  step("death ends the electrified");
  // Death ended kind 4 but not everything: the step after this refill demands a change down to 0,
  // so at least one other bit must still have been set.
  c.GetVitals().FullRestore();
  EXPECT_EQ(running(c), 0u);
  step("the respawn's refill");
  // The refill's cloak keeps afflictions off.
  c.GetVitals().SetStatusTimer(CGameCharacter::kStatusRespawnCloak, 0.0f);
  c.GetVitals().AfflictFromScript(7, 3.0f);
  step("a script's affliction again");
  // A null instance is accepted and still clears the afflictions. The script's affliction just
  // before gives it something to clear.
  c.ApplyInstance(nullptr);
  EXPECT_EQ(running(c), 0u);
  step("a spawn's instance");
}

TEST_F(DamageTest, EachAfflictionEffectTakesItsSlotWithItsInstigator) {
  CGameCharacter& source = Spawn("/damage_tests.slime", {4, 0, 0});
  CGameCharacter& c = Slime();
  // Kind selects the slot and the effect, while the last column says who is credited. The freeze
  // credits its victim even with a source given; kind 11 credits the source, or the victim when
  // the id is 0. Kind 3 with id 0 does start its effect, unlike burning under the character's own
  // id.
  struct SCase {
    i32 kind;
    u32 slot;
    const char* fx;
    bool fromSource;
    bool sourceIsInstigator;
  } cases[] = {
      {4, 2, "freeze_fx", true, false},
      {11, 1, "electrify_fx", true, true},
      {11, 1, "electrify_fx", false, false},
      {3, 0, "burn_fx", false, false},
  };
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.kind);
    // Kind 11 comes twice in a row on the same character, so its second pass finds slot 1 taken
    // and must put a new effect there.
    const CRefObject* before = c.GetVitals().m_pAfflictFx[t.slot].Get();
    c.GetVitals().OnAffliction(t.kind, t.fromSource ? source.GetId() : 0);
    const CDBGameFX* effect = KindCast<CDBGameFX>(c.GetVitals().m_pAfflictFx[t.slot].Get());
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect, before);
    EXPECT_EQ(effect->GetDefPath(), String((std::string("/damage_tests.fx.") + t.fx).c_str()));
    EXPECT_EQ(effect->GetSource(), t.sourceIsInstigator ? static_cast<CWorldObject*>(&source) : &c);
  }
}

TEST_F(DamageTest, SlowdownKeepsItsAmountEvenWhenProtected) {
  CGameCharacter& c = Slime();
  CRecordingAI& ai = RecordAI(c);
  c.GetVitals().m_bImmortal = 1;
  // The amount is stored before protection is considered, so 0.4 stays while timer 12 remains 0
  // and the AI is told nothing.
  c.GetVitals().ApplySlowdown(0.4f, 3.0f);
  EXPECT_EQ(c.GetVitals().m_fSlowdown, 0.4f);
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[12], 0.0f);
  c.GetVitals().m_bImmortal = 0;
  c.GetVitals().ApplySlowdown(0.3f, 3.0f);
  // Amount and time follow different rules: the latest amount wins, 0.2 over 0.3, but the longer
  // time stays, 3 seconds over 2. As the slowdown was already running, the AI has been told just
  // once.
  c.GetVitals().ApplySlowdown(0.2f, 2.0f);
  EXPECT_EQ(c.GetVitals().m_fSlowdown, 0.2f);
  EXPECT_EQ(c.GetVitals().m_afAfflictionTimers[12], 3.0f);
  EXPECT_EQ(ai.m_Calls, (std::vector<std::string>{"state 12 1"}));
}

TEST_F(DamageTest, DeadLongEnoughAfterTwoAndAHalfSeconds) {
  CGameCharacter& c = Slime();
  // A death time past the limit is not enough without the dead flag. The comparison is strict as
  // well: exactly 2.5 is still too early and 2.5001 is enough.
  c.GetPuppet()->m_fDeathTime = 3.0f;
  EXPECT_FALSE(c.GetVitals().IsDeadLongEnough()) << "alive";
  c.GetPuppet()->m_bDead = true;
  c.GetPuppet()->m_fDeathTime = 2.5f;
  EXPECT_FALSE(c.GetVitals().IsDeadLongEnough());
  c.GetPuppet()->m_fDeathTime = 2.5001f;
  EXPECT_TRUE(c.GetVitals().IsDeadLongEnough());
}

TEST_F(DamageTest, ALoadoutEquipsItsSlotsInOrderAndSkipsOtherKinds) {
  CSetupCharacter& c = Make(m_App.Node("/damage_tests.slime"), true);
  const CDBGameLoadout* loadout = KindCast<CDBGameLoadout>(m_App.Node("/damage_tests.loadout").Get());
  ASSERT_NE(loadout, nullptr);
  // Health is lowered and the recorded calls are emptied, so that the refill and the creations
  // checked below can only be the loadout's.
  c.GetVitals().m_fHealth = 1;
  m_World->m_aCalls.clear();
  c.GetGear().ApplyLoadout(*loadout);

  std::vector<std::string> equipment;
  for (const TSmartPtr<CGameEquipment>& e : c.GetGear().GetEquipment())
    equipment.emplace_back(e->GetDef().GetName().GetCStr());
  EXPECT_EQ(equipment, (std::vector<std::string>{"test_cap", "scanner", "tough"}));
  std::vector<std::string> weapons;
  for (const TSmartPtr<CGameWeapon>& w : c.GetGear().GetWeapons())
    weapons.emplace_back(w->GetDef().GetName().GetCStr());
  EXPECT_EQ(weapons, (std::vector<std::string>{"rifle", "pistol", "frag", "baton"}));
  // The first weapon of the loadout, the rifle, ends up in the hand.
  EXPECT_EQ(c.GetGear().m_iCurrentWeapon, 0);
  // Nothing was made of the door.
  for (const SCreateCall& call : m_World->m_aCalls) EXPECT_NE(call.m_Def.GetName(), "door_gadget");
  // The hat's effect reached the modifiers; the figures were read again.
  EXPECT_EQ(c.m_Modifiers.m_fMaxHealth, 150.0f);
  // The refill must come after the equipment's modifiers are read; filling up first would stop at
  // the maximum without the hat.
  EXPECT_EQ(c.GetVitals().m_fHealth, c.GetVitals().m_fMaxHealth);
}

TEST_F(DamageTest, AnOutfitModelReplacesThePuppetOnlyWhenItBuildsOne) {
  // A puppet set is a life write: an AI's count of its living allies reads
  // whether each has a puppet.
  const u32 beforeSetUp = CGamePuppet::GetLifeWrites();
  CSetupCharacter& c = Make(m_App.Node("/damage_tests.slime"), true);
  EXPECT_NE(CGamePuppet::GetLifeWrites(), beforeSetUp) << "the set-up's puppet";
  c.GetGear().GiveWeapon(m_App.Node("/game.weapon1h.pistol"), false);
  c.GetGear().GiveWeapon(m_App.Node("/game.weapon2h.rifle"), false);
  c.GetGear().GiveEquipment(m_App.Node("/game.hats.test_cap"));
  // Weapon 1 is chosen because a successful change goes back to weapon 0: a failed outfit must
  // leave 1, and the suit must give 0.
  c.GetGear().SelectWeapon(1);
  Matrix43 place = kMatrix43Identity;
  place.rows[3] = Vec3{3, 0, -2};
  c.SetTransform(place);
  c.UpdateTransform(nullptr, 0);
  const CGamePuppet* old = c.GetPuppet();
  // Both outfits fail, and a failure has to leave the character whole: same puppet, same
  // definition, same weapon in hand.
  for (const char* outfit : {"/game.outfit.bare", "/game.outfit.hollow"}) {
    EXPECT_FALSE(c.ApplyOutfitModel(m_App.Node(outfit))) << outfit;
    EXPECT_EQ(c.GetPuppet(), old);
    EXPECT_EQ(c.GetDef().GetName(), "slime");
    EXPECT_EQ(c.GetGear().m_iCurrentWeapon, 1);
  }
  const u32 beforeSuit = CGamePuppet::GetLifeWrites();
  // On success the definition becomes the outfit's model and the figures are read from it, hence
  // the maximum health of 40. The scene node must change along with the puppet, or the character
  // would go on pointing at the old one's scene.
  ASSERT_TRUE(c.ApplyOutfitModel(m_App.Node("/game.outfit.suit")));
  EXPECT_NE(CGamePuppet::GetLifeWrites(), beforeSuit) << "the outfit's puppet";
  EXPECT_NE(c.GetPuppet(), old);
  EXPECT_EQ(c.GetDef().Get(), m_App.Node("/damage_tests.suit_model").Get());
  EXPECT_EQ(c.GetSceneNode(), static_cast<CSGObject*>(c.GetPuppet()->GetScene()));
  EXPECT_EQ(c.GetVitals().m_fMaxHealth, 40.0f);
  EXPECT_EQ(c.GetGear().m_iCurrentWeapon, 0);
  // The new scene node needs an update before its world position can be read; the place set
  // earlier must have been carried over to it.
  c.UpdateTransform(nullptr, 0);
  EXPECT_EQ(c.GetPosition(), (Vec3{3, 0, -2}));
  // Gear survives the change of puppet and still belongs to this character.
  for (const TSmartPtr<CGameEquipment>& e : c.GetGear().GetEquipment()) EXPECT_EQ(e->GetOwner(), &c);
  for (const TSmartPtr<CGameWeapon>& w : c.GetGear().GetWeapons()) EXPECT_EQ(w->GetOwner(), &c);
}

TEST_F(DamageTest, BaseFiguresComeFromTheDefinitionOrTheirDefaults) {
  SCharacterModifiers record;
  CGameCharacter bare;
  bare.SetDef(m_App.Node("/damage_tests.hollow_model"));
  bare.ReadBaseStats(record);
  EXPECT_EQ(record.m_fMaxHealth, 100.0f);
  EXPECT_EQ(record.m_fHealthRegen, 0.0f);
  EXPECT_EQ(record.m_fMaxShield, 50.0f);
  EXPECT_EQ(record.m_fShieldRegen, 1.0f);
  bare.SetDef(m_App.Node("/damage_tests.suit_model"));
  // The same record is filled again, so 40 and 0 also show that the earlier 100 and 50 are
  // overwritten and not kept or added to.
  bare.ReadBaseStats(record);
  EXPECT_EQ(record.m_fMaxHealth, 40.0f);
  EXPECT_EQ(record.m_fMaxShield, 0.0f);
}

TEST_F(DamageTest, NestAnimationsPlayOnThePuppet) {
  CGameCharacter& c = Slime();
  CGamePuppet& puppet = *c.GetPuppet();
  c.PlaySpawnedFromNest();
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedFromNest));
  c.PlaySpawnedSomething();
  EXPECT_TRUE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedSomething));
  EXPECT_FALSE(puppet.GetBlendTree()->IsInputActive(puppet.m_iInputSpawnedFromNest)) << "every input reset first";
  CGameCharacter bare;
  // Without a puppet there is no blend tree to reach, so the call must return having done nothing.
  bare.PlaySpawnedFromNest();
  EXPECT_TRUE(bare.IsDead());
}

}  // namespace
}  // namespace vost::test
