// A character's set-up from its definition on the boxman puppet, in a game
// world with a collision world and under an application whose floor has
// difficulty 4: health against the floor, the two bodies, the shield's
// child, the starting weapons and gear, the effect entries, the noise
// sources and the shader blocks; and every character the game ships.

#include "SetupFixtures.h"
#include "files/DBResource.h"
#include "objects/DBSetPieceDefs.h"

#include <filesystem>

namespace vost::test {
namespace {

// These tests build characters from database definitions and read the results straight from their
// fields. Copy supplies a definition that a test may alter before Make turns it into a character,
// so one definition can serve several characters with different values. The first tests cover what
// the definition alone decides, and two more walk everything listed under "/game.actor" and
// "/samples". The last three go on to ApplyInstance, which adds what a locator in the world says:
// name, position, script hooks, health share, bounty and dropped item. That step also raises the
// world's counters of living characters, and OnDestroy lowers them again.
TEST_F(SetupTest, HealthFollowsTheFloorForCreaturesOnly) {
  const CDBNodePtr def = Copy("health");
  CSetupCharacter& creature = Make(def);
  EXPECT_FLOAT_EQ(creature.GetVitals().m_fMaxHealth, 320.0f);
  EXPECT_FLOAT_EQ(creature.GetVitals().m_fHealth, 320.0f);
  EXPECT_EQ(creature.m_fPlayerFactor, 0.0f);
  CSetupCharacter& player = Make(def, true);
  EXPECT_FLOAT_EQ(player.GetVitals().m_fMaxHealth, 2.0f);
  EXPECT_EQ(player.m_fPlayerFactor, 1.0f);

  // The start factor scales the current health alone and is not capped by the maximum: 1.5 x 320 =
  // 480, while the maximum stays at 320.
  CDBNode::SetRealByURL(def, CDBURL("start_health_mod"), 1.5f);
  CSetupCharacter& over = Make(def);
  EXPECT_FLOAT_EQ(over.GetVitals().m_fHealth, 480.0f);
  EXPECT_FLOAT_EQ(over.GetVitals().m_fMaxHealth, 320.0f);
}

// The two bodies are told apart by their dynamic type, so each cast is asserted before its fields
// are read. Row 3 of the transform override is the translation, and its y is the height of the
// body's centre above the character's origin.
TEST_F(SetupTest, TheBodiesAreACapsuleAndACylinderNamingTheCharacter) {
  CSetupCharacter& c = Make(Copy("bodies"));
  const auto* body = dynamic_cast<const CPhysicsCapsule*>(c.m_pBodyNode);
  ASSERT_TRUE(body);
  // Without "col_height" the capsule stands 1.5 high on the 0.3 step.
  EXPECT_FLOAT_EQ(body->m_fRadius, 0.35f);
  // Half the height less the round cap: 1.5 / 2 - 0.35 = 0.4. The centre then lies at 0.3 + 1.5 /
  // 2 = 1.05, which leaves the lowest 0.3 free for stepping.
  EXPECT_FLOAT_EQ(body->m_fHalfLength, 0.4f);
  ASSERT_TRUE(body->GetTransformOverride());
  EXPECT_FLOAT_EQ(body->GetTransformOverride()->rows[3].y, 1.05f);
  EXPECT_EQ(body->m_uFlags & 0x12u, 0x12u);
  EXPECT_EQ(body->m_uCollisionMask, 1u);

  const auto* hit = dynamic_cast<const CPhysicsCylinder*>(c.m_pHitNode);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->m_fRadius, 0.6f);
  // The centre is as high as the half height, so the cylinder reaches from the character's origin,
  // y 0, up to 1.9.
  EXPECT_FLOAT_EQ(hit->m_fHalfHeight, 0.95f);
  ASSERT_TRUE(hit->GetTransformOverride());
  EXPECT_FLOAT_EQ(hit->GetTransformOverride()->rows[3].y, 0.95f);
  // None of the three bits may be set here, whereas the capsule must carry both bits of 0x12. The
  // collision masks, 1 and 6, share no bit either.
  EXPECT_EQ(hit->m_uFlags & 0x52u, 0u);
  EXPECT_EQ(hit->m_uCollisionMask, 6u);

  for (const CPhysicsNode* node : {c.m_pBodyNode, c.m_pHitNode}) {
    EXPECT_EQ(node->m_pWorld, static_cast<CCollisionWorld*>(m_World->GetCollisionWorld()));
    // A body may be a chain of nodes, and a collision can be reported on any link, so the owner
    // has to be set along the whole chain and not just on its head.
    for (const CPhysicsNode* link = node; link; link = link->m_pChain) EXPECT_EQ(link->m_pOwner, &c);
  }
}

// The definition has no shield child. That matters only when the character would start with a
// shield: a maximum of 0 or a start factor of 0 both give 0 points and succeed, while 50 x 1 needs
// the child and fails.
TEST_F(SetupTest, AShieldWithoutItsChildFailsAndLeavesNoBody) {
  struct {
    float maxShield, startMod;
    bool ok;
  } const cases[] = {{0, 1, true}, {50, 0, true}, {50, 1, false}};
  for (const auto& t : cases) {
    const CDBNodePtr def = Copy("shield");
    CDBNode::SetRealByURL(def, CDBURL("max_shield"), t.maxShield);
    CDBNode::SetRealByURL(def, CDBURL("start_shield_mod"), t.startMod);
    bool ok = false;
    CSetupCharacter& c = Make(def, false, &ok);
    EXPECT_EQ(ok, t.ok) << t.maxShield << " " << t.startMod;
    if (ok) {
      EXPECT_GT(m_World->NodesInCells(), 0u);
    } else {
      // A failed set-up must leave neither body behind, since a leftover node would still point at
      // a character that the caller is about to drop.
      EXPECT_FALSE(c.m_pBodyNode);
      EXPECT_FALSE(c.m_pHitNode);
    }
    // Letting go of the characters has to take their nodes out of the collision cells. The count
    // must be back at 0 here, or the next round would start with nodes from this one.
    m_aMade.clear();
    EXPECT_EQ(m_World->NodesInCells(), 0u) << t.maxShield << " " << t.startMod;
  }
}

// One definition is changed step by step, and each Make reads it as it stands at that moment.
// "weapon2" therefore stays set when "weapon" is added, and the second character gets both.
TEST_F(SetupTest, WeaponsAndGearFromTheDefinition) {
  const CDBNodePtr def = Copy("armed");
  def->SetString("weapon2", "rifle");
  CSetupCharacter& second = Make(def);
  ASSERT_EQ(second.GetGear().GetWeapons().GetCount(), 1u);
  EXPECT_EQ(second.GetGear().GetWeapons()[0]->GetWeaponDef(),
            KindCast<CDBGameWeaponDef>(m_App.Node("/game.weapon2h.rifle").Get()));
  // A weapon from "weapon2" is carried but not held: the index stays at -1 although the list has
  // an entry. It takes a "weapon" entry to make index 0 current.
  EXPECT_EQ(second.GetGear().m_iCurrentWeapon, -1);

  def->SetString("weapon", "pistol");
  CSetupCharacter& both = Make(def);
  ASSERT_EQ(both.GetGear().GetWeapons().GetCount(), 2u);
  // The "weapon" entry comes first in the list even though "weapon2" was set earlier, so the order
  // follows the keys and not the time of writing.
  EXPECT_EQ(both.GetGear().GetWeapons()[0]->GetWeaponDef(),
            KindCast<CDBGameWeaponDef>(m_App.Node("/game.weapon1h.pistol").Get()));
  EXPECT_EQ(both.GetGear().m_iCurrentWeapon, 0);

  // A group draws one of its children; an empty group gives nothing.
  const CDBNodePtr gear = m_App.Node("/game.gear");
  gear.GetOrAddChild("empty");
  const CDBNodePtr hats = gear.GetOrAddChild("hats");
  hats.GetOrAddChild("a")->SetString("url", "/game.gear.cap");
  hats.GetOrAddChild("b")->SetString("url", "/game.gear.helmet");
  const CDBNodePtr dressed = Copy("dressed");
  dressed->SetString("gear0", "empty");
  dressed->SetString("gear1", "hats");
  // The scripted draw of 1 selects the second child, "b", and so the helmet. "gear0" names the
  // empty group and adds nothing, which is why exactly one piece is expected.
  m_Platform.m_Random.m_Signed = {1};
  CSetupCharacter& c = Make(dressed);
  ASSERT_EQ(c.GetGear().GetEquipment().GetCount(), 1u);
  EXPECT_EQ(c.GetGear().GetEquipment()[0]->GetDef().Get(), m_App.Node("/game.gear.helmet").Get());
}

// Step entries come in two forms, both marked as used: an effect has a valid m_FxNode, a sample
// has a null one. A reader of the entry has to check the node as well as the flag.
TEST_F(SetupTest, EffectEntriesNoiseAndShaderBlocks) {
  const CDBNodePtr def = Copy("effects");
  def->SetString("fx", "setup_test");
  CSetupCharacter& c = Make(def);
  // No "type" and "FX" are samples; only "fx" is an effect.
  for (u32 i : {0u, 1u, 2u}) EXPECT_TRUE(c.GetLook().m_aStepFx[i].m_bUsed) << i;
  EXPECT_TRUE(c.GetLook().m_aStepFx[0].m_FxNode.IsNull());
  EXPECT_TRUE(c.GetLook().m_aStepFx[1].m_FxNode.IsNull());
  EXPECT_EQ(c.GetLook().m_aStepFx[2].m_FxNode.Get(), m_App.Node("/setup_tests.entries.effect").Get());
  EXPECT_FALSE(c.GetLook().m_aStepFx[3].m_bUsed);
  // The feedback reads only the bound motion slots and a set-up idle sound.
  EXPECT_EQ(c.GetLook().m_uMotionFxBound, 1u << 0 | 1u << 3);
  EXPECT_TRUE(c.GetLook().m_IdleSound.IsActive());
  EXPECT_EQ(c.GetLook().m_bIdleSoundSet, 1);
  EXPECT_EQ(c.m_uMaterial, static_cast<u32>(CGameWorld::MaterialFromName(String("metal"), kMaterialFlesh)));

  // Both feet start from the same values; a change to one source's defaults has to be made to the
  // other as well.
  for (const CNoiseSource* noise : {&c.m_NoiseLeftFoot, &c.m_NoiseRightFoot}) {
    EXPECT_EQ(noise->m_uKind, 0u);
    EXPECT_EQ(noise->m_fRadius, 1.0f);
    EXPECT_EQ(noise->m_fLoudness, 0.5f);
    EXPECT_EQ(noise->m_fDuration, 0.5f);
    EXPECT_EQ(noise->m_fDecayFactor, 2.0f);
    EXPECT_EQ(noise->m_fDecayRate, 0.1f);
  }
  // The two blocks are separate objects but start out alike: a white glow, the other four colours
  // all zero including alpha, and a wind-up scale of 1.
  for (const CASInstanceEnv* env : {c.GetLook().m_pShaderEnv.Get(), c.GetLook().m_pShaderEnv2.Get()}) {
    ASSERT_TRUE(env);
    EXPECT_EQ(env->m_GlowColour, (Color4{1, 1, 1, 1}));
    for (const Color4& colour :
         {env->m_WindupColour, env->m_TintColour, env->m_MoodGlowColour, env->m_HighlightColour}) {
      EXPECT_EQ(colour, (Color4{0, 0, 0, 0}));
    }
    EXPECT_EQ(env->m_fWindupScale, 1.0f);
  }
}

// The mark depends on the beginning of the name, with case respected. "gorran_D" alone is enough
// and anything may follow it, but a capital G, a missing letter or a C instead of the D does not
// match.
TEST_F(SetupTest, OnlyGorranDNamesMarkTheDKind) {
  const struct {
    const char* name;
    bool kindD;
  } cases[] = {{"gorran_Dx", true}, {"gorran_D", true}, {"Gorran_Dx", false}, {"gorran_", false}, {"gorran_C", false}};
  for (const auto& t : cases) EXPECT_EQ(Make(Copy(t.name)).m_bKindD != 0, t.kindD) << t.name;
}

// This runs over the real data, so a newly added actor is checked without touching the test. Each
// message carries the actor's name, because the loop would otherwise not tell which entry failed.
TEST_F(SetupTest, EveryShippedCharacterSetsUp) {
  const CDBNodePtr actors = m_App.Node("/game.actor");
  ASSERT_TRUE(actors.IsValid());
  // The lower bound keeps the loop from passing with nothing to check if the list came up empty.
  ASSERT_GE(actors->GetChildCount(), 6u);
  for (u32 i = 0; i < actors->GetChildCount(); ++i) {
    const CDBNodePtr def(actors->GetChild(i));
    // The nests stand in the list as placed objects, not characters.
    if (KindCast<CDBGorranNestDef>(def.Get())) continue;
    const bool player = def.GetName() == "player";
    bool ok = false;
    CSetupCharacter& c = Make(def, player, &ok);
    ASSERT_TRUE(ok) << def.GetName().GetCStr();
    EXPECT_TRUE(c.GetPuppet()) << def.GetName().GetCStr();
    for (u32 step = 0; step < CCharacterLook::kStepFxCount; ++step) {
      EXPECT_TRUE(c.GetLook().m_aStepFx[step].m_bUsed) << def.GetName().GetCStr() << " " << step;
    }
    EXPECT_EQ(c.m_HitSound.IsValid(), true) << def.GetName().GetCStr();
    EXPECT_EQ(c.m_DeathSound.IsValid(), true) << def.GetName().GetCStr();
    // The two kinds are complementary here: everything but the player gets an AI, and the player
    // alone gets the visible shield.
    EXPECT_EQ(c.GetAI() != nullptr, !player) << def.GetName().GetCStr();
    EXPECT_EQ(c.m_pShieldVisual != nullptr, player) << def.GetName().GetCStr();
    EXPECT_EQ(c.m_bKindD != 0, def.GetName() == "gorran_D_brute") << def.GetName().GetCStr();
    // The mask is worked out again from the slots and compared with the stored one. Used slots 0
    // and 2, for example, give 1 + 4 = 5. A slot bound without its bit would be skipped by code
    // that goes by the mask.
    u32 bound = 0;
    for (u32 slot = 0; slot < CCharacterLook::kMotionFxCount; ++slot) {
      if (c.GetLook().m_aMotionFx[slot].m_bUsed) bound |= 1u << slot;
    }
    EXPECT_EQ(c.GetLook().m_uMotionFxBound, bound) << def.GetName().GetCStr();
    EXPECT_EQ(c.GetLook().m_bIdleSoundSet != 0, c.GetLook().m_IdleSound.IsActive()) << def.GetName().GetCStr();
  }
  // The player's weapons are the test gear's pistol and rifle.
  const CGameCharacter& player = Make(m_App.Node("/game.actor.player"), true);
  EXPECT_EQ(player.GetGear().GetWeapons().GetCount(), 2u);
  EXPECT_EQ(player.GetFaction(), 0);
  const CGameCharacter& gorran = Make(m_App.Node("/game.actor.gorran_A1"));
  EXPECT_EQ(gorran.m_uMaterial, static_cast<u32>(kMaterialGorran));
  EXPECT_FLOAT_EQ(gorran.GetMotion().m_fSubmergeDur, 3.0f);
  EXPECT_TRUE(gorran.GetLook().m_aMotionFx[0].m_FxNode.IsValid());  // idle: an effect
  EXPECT_TRUE(gorran.GetLook().m_aMotionFx[2].m_bUsed);             // submerge: a sample
  EXPECT_TRUE(gorran.GetLook().m_aMotionFx[2].m_FxNode.IsNull());
}

// The sound files are looked up on disk under the source tree and are not loaded, so this finds a
// wrong path but not a damaged file. A sample without a "volume" reads as 0 and fails too.
TEST_F(SetupTest, EverySampleNamesAnExistingSoundWithAVolume) {
  const CDBNodePtr samples = m_App.Node("/samples");
  ASSERT_GE(samples->GetChildCount(), 11u);
  for (u32 i = 0; i < samples->GetChildCount(); ++i) {
    const CDBNodePtr sample(samples->GetChild(i));
    const String& url = sample->GetString("url", String::GetEmpty());
    // This is an assertion because the next check cuts the path out of the URL, which makes sense
    // only for a file URL.
    ASSERT_TRUE(CDBResource::IsFileURL(url)) << sample.GetName().GetCStr();
    EXPECT_TRUE(
        std::filesystem::exists(std::string(VOST_SOURCE_DIR) + "/data/archives/data/" + CDBResource::GetFilePath(url)))
        << url.GetCStr();
    EXPECT_GT(sample->GetReal("volume", 0.0f), 0.0f) << sample.GetName().GetCStr();
  }
}

// Hook scripts are found by name: the character's name selects a child of the level's "script"
// node, and that child's own children are matched to the hooks. The name must therefore be settled
// before the hooks are stored.
TEST_F(SetupTest, TheInstanceNamesTheScriptSetAndStoresTheHooks) {
  const CDBNodePtr level = m_App.GetDBManager()->GetRoot().GetOrAddChild("level");
  m_World->SetWorldNode(level);
  const CDBNodePtr scripts = level.GetOrAddChild("script");
  const CDBNodePtr own = scripts.GetOrAddChild("walker");
  // "onenterRoom" fills no hook slot. It only sets the m_bHasOnEnter flag, and its spelling shows
  // that the prefix is matched without regard to case.
  for (const char* name : {"OnShoot", "OnDeath", "onenterRoom"}) own.GetOrAddChild(name);
  scripts.GetOrAddChild("guard_7").GetOrAddChild("OnCrouch");
  const CDBNodePtr instances = m_App.GetDBManager()->GetRoot().GetOrAddChild("instances");

  // No name on the locator: the character's own, and its set.
  CSetupCharacter& walker = Make(Copy("walker"));
  walker.SetNameFromCString("walker");
  const CWorldLocator plain = Locator("", {}, instances.GetOrAddChild("plain"));
  walker.ApplyInstance(&plain);
  EXPECT_EQ(walker.GetName(), "walker");
  for (u32 i = 0; i < CGameCharacter::kHookCount; ++i) {
    const bool stored = i == CGameCharacter::kHookOnShoot || i == CGameCharacter::kHookOnDeath;
    EXPECT_EQ(walker.m_aHookScripts[i].IsValid(), stored) << i;
  }
  EXPECT_EQ(walker.m_aHookScripts[CGameCharacter::kHookOnShoot].Get(), own.ResolveChild("OnShoot").Get());
  EXPECT_EQ(walker.GetMotion().m_bHasOnEnter, 1);

  // A "script" beginning with "/" names the character's own set.
  const CDBNodePtr absolute = instances.GetOrAddChild("absolute");
  absolute->SetString("script", "/elsewhere");
  CSetupCharacter& guard = Make(Copy("guard"));
  const CWorldLocator named = Locator("guard_7", {}, absolute);
  guard.ApplyInstance(&named);
  // The locator's name replaces the character's, and with it the script set: "guard_7" holds
  // OnCrouch and no enter script, so the flag below stays 0.
  EXPECT_EQ(guard.GetName(), "guard_7");
  EXPECT_TRUE(guard.m_aHookScripts[CGameCharacter::kHookOnCrouch].IsValid());
  EXPECT_EQ(guard.GetMotion().m_bHasOnEnter, 0);
}

TEST_F(SetupTest, TheInstanceSnapsSetsHealthBountyDropAndCounters) {
  const CDBNodePtr instances = m_App.GetDBManager()->GetRoot().GetOrAddChild("instances");
  CWorldGrid::SGridCell* cell = m_World->m_Grid.GetCell(CWorldGrid::KeyFromPoint(2, 3));
  ASSERT_TRUE(cell);
  // Cell floors are whole numbers in steps of 1/256, so 300 means 300 / 256 = 1.171875, the height
  // expected once the character is placed.
  cell->m_iFloor = 300;
  const CDBNodePtr bounty = instances.GetOrAddChild("bounty_class");  // no "i"
  const CDBNodePtr instance = instances.GetOrAddChild("spawn");
  instance->SetString("bounty", "/instances.bounty_class");
  instance->SetString("drop_item", "/game.item.key");

  // A creature (a player's carried items never drop): 0.625 x 160 = 100.
  const CDBNodePtr def = Copy("spawned");
  CDBNode::SetRealByURL(def, CDBURL("max_health"), 0.625f);
  def->SetI32("faction", 5);
  CSetupCharacter& c = Make(def);
  CWorldLocator locator = Locator("", {2, 5, 3}, instance);
  // Flag 1 asks for the snap to the floor. The second character below has the same position
  // without the flag and stays at its height of 5.
  locator.m_uiInstanceFlags = 1;
  // The locator's own value sets the share of the maximum: 0.5 x 100 = 50. Without it the other
  // character starts at the full 100.
  locator.SetReal("start_health_mod", 0.5f);
  c.ApplyInstance(&locator);
  EXPECT_FLOAT_EQ(c.GetMotion().m_vPrevPosition.y, 1.171875f);
  EXPECT_FLOAT_EQ(c.GetVitals().m_fHealth, 50.0f);
  // A bounty class without a number gives 0, which differs from the -1 of a character that has no
  // bounty information at all.
  EXPECT_EQ(c.m_iBounty, 0);
  ASSERT_EQ(c.GetGear().GetItems().GetCount(), 1u);
  EXPECT_TRUE(c.GetGear().GetItems()[0]->IsDropOnDeath());
  EXPECT_EQ(m_World->m_auLivingByFaction[5], 1u);
  EXPECT_EQ(m_World->m_auLivingByTier[CGameWorld::GetTierClass(0)], 1u);

  CSetupCharacter& full = Make(def);
  const CWorldLocator unflagged = Locator("", {2, 5, 3}, instances.GetOrAddChild("bare"));
  full.ApplyInstance(&unflagged);
  EXPECT_FLOAT_EQ(full.GetMotion().m_vPrevPosition.y, 5.0f);
  EXPECT_FLOAT_EQ(full.GetVitals().m_fHealth, 100.0f);
  EXPECT_EQ(m_World->m_auLivingByFaction[5], 2u);
  // OnDestroy takes the character off its faction's count, from 2 to 1, and empties its items. The
  // count and the instance have to stay paired, or the world would go on counting characters that
  // are gone.
  c.OnDestroy();
  EXPECT_EQ(m_World->m_auLivingByFaction[5], 1u);
  EXPECT_TRUE(c.GetGear().GetItems().IsEmpty());
}

// With a null definition and a null instance node, only the name and the position are applied. The
// living counters stay at 0, so such a character is not counted.
TEST_F(SetupTest, WithoutADatabaseTheInstanceOnlyPlaces) {
  TSmartPtr<CSetupCharacter> c(new CSetupCharacter(m_World.Get(), CDBNodePtr()));
  const CWorldLocator locator = Locator("loose", {1, 0, 1}, CDBNodePtr());
  c->ApplyInstance(&locator);
  EXPECT_EQ(c->GetName(), "loose");
  EXPECT_EQ(c->GetMotion().m_vPrevPosition, (Vec3{1, 0, 1}));
  for (u32 count : m_World->m_auLivingByFaction) EXPECT_EQ(count, 0u);
  EXPECT_EQ(c->m_iBounty, -1);
  c->ApplyInstance(nullptr);  // an empty locator at the identity
  EXPECT_EQ(c->GetMotion().m_vPrevPosition, (Vec3{}));
}

}  // namespace
}  // namespace vost::test
