// The character object: its kind in the "worldobject" registry, an empty
// character's values and its clean destruction, the dormant transform
// update, the guard that hides its collision nodes, the local-player test,
// its noise sources leaving with it, and its own script commands.

#include "../gameworld/InstanceTestSupport.h"
#include "CommandLineFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "foundation/Memory.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGNode.h"
#include "shaders/ASInstanceEnv.h"
#include "world/PhysicsNode.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Each lookup must end at the address of CGameCharacter::ms_ClassRecord itself, so a copy of the
// record, or another kind registered under the same name or tag, fails here.
TEST(CharacterTest, TheKindIsInTheWorldObjectRegistryByNameAndTag) {
  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject");
  ASSERT_NE(registry, nullptr);
  const CClassRecord* record = &CGameCharacter::ms_ClassRecord;
  EXPECT_EQ(registry->FindByName("game_char"), record);
  EXPECT_EQ(registry->FindByName("GAME_Char"), record);
  // "gmCH" in reading order: the bytes 67 6D 43 48.
  EXPECT_EQ(record->m_uTag, 0x48436D67u);
  EXPECT_EQ(registry->FindByTag(0x48436D67u), record);
  EXPECT_EQ(record->m_uMinVersion, 0u);
  EXPECT_EQ(record->m_uMaxVersion, 0u);
  EXPECT_EQ(record->m_uRegistryId, 0u);
  EXPECT_STREQ(CGameCharacter::ms_RTTI.m_pszName, "CGameCharacter");
  EXPECT_EQ(CGameCharacter::ms_RTTI.m_pParent, &CWorldActor::ms_RTTI);

  TSmartPtr<CSerializable> made = registry->CreateByName("game_char");
  CGameCharacter* character = KindCast<CGameCharacter>(made.Get());
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->GetClassRecord(), record);
  EXPECT_EQ(character->GetRTTI(), &CGameCharacter::ms_RTTI);
}

TEST(CharacterTest, AnEmptyCharacterHoldsItsConstructionValuesAndNothingElse) {
  // Taken before the character exists and compared once the inner scope has let go of its only
  // reference. A block that construction allocates and destruction forgets leaves the second count
  // higher, so everything that uses the character has to stay inside the braces.
  const i64 blocks = GetLiveBlockCount();
  {
    TSmartPtr<CGameCharacter> made(new CGameCharacter());
    const CGameCharacter& c = *made;
    EXPECT_EQ(c.m_uiLayerMask, 0x1000007u);
    EXPECT_EQ(c.m_iBounty, -1);
    EXPECT_EQ(c.GetVitals().m_fShieldMaxPierce, 1.0f);
    EXPECT_EQ(c.GetMotion().m_bAmbushable, 1);
    EXPECT_EQ(c.GetVitals().m_uHealFlags, 1);
    EXPECT_EQ(c.GetLook().m_cHitFlash, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(c.GetLook().m_cAlertColor, (Color4{0, 0, 0, 0}));
    EXPECT_EQ(c.GetLook().m_fHighlightShown, 1.0f);
    // Ten degrees in radians, with pi cut to 3.1415: 31.415 / 180 = 0.1745278. A fuller pi would
    // give 0.1745329, further off than the four units in the last place that EXPECT_FLOAT_EQ
    // allows.
    EXPECT_FLOAT_EQ(c.GetLook().m_fThreatPulseSpeed, 0.17452778f);
    EXPECT_EQ(c.GetLook().m_fThreatPulseSpeed, 3.1415f * 10.0f / 180.0f);
    EXPECT_EQ(c.GetMotion().m_vAimOffset, (Vec3{0, 0, 1}));
    EXPECT_EQ(c.GetGear().m_iCurrentWeapon, -1);
    for (float timer : c.GetVitals().m_afAfflictionTimers) EXPECT_EQ(timer, 0.0f);
    for (float value : c.GetVitals().m_afStatusTimers) EXPECT_EQ(value, 0.0f);
    for (float value : c.GetVitals().m_afStatusRates) EXPECT_EQ(value, 0.0f);
    // Byte size over element size gives the array's length, which these two checks fix at 13 and
    // 7. The loops above run over whatever length there is and would not notice a change.
    EXPECT_EQ(sizeof(c.GetVitals().m_afAfflictionTimers) / sizeof(float), 13u);
    EXPECT_EQ(sizeof(c.GetVitals().m_afStatusTimers) / sizeof(float), 7u);

    // The modifier block at its defaults.
    EXPECT_EQ(c.m_Modifiers.m_fMovementSpeed, 1.0f);
    EXPECT_EQ(c.m_Modifiers.m_fMaxHealth, 10.0f);
    EXPECT_EQ(c.m_Modifiers.m_fDisguiseCritter, 0.0f);
    EXPECT_EQ(c.m_Modifiers.m_aWeaponClasses[5].m_fNoise, 1.0f);

    // Every reference null, every list empty.
    EXPECT_TRUE(c.GetGear().m_aWeapons.IsEmpty() && c.GetGear().m_aEquipment.IsEmpty() &&
                c.GetGear().m_aItems.IsEmpty());
    EXPECT_TRUE(c.GetMotion().m_aZones.IsEmpty());
    EXPECT_TRUE(c.m_Spawner.m_aSpawned.IsEmpty());
    EXPECT_FALSE(c.m_Spawner.m_SpawnType.IsValid());
    EXPECT_EQ(c.m_Spawner.m_Owner.Get(), nullptr);
    EXPECT_EQ(c.m_Scripts.GetRoot().Get(), nullptr);
    for (const CDBNodePtr& hook : c.m_aHookScripts) EXPECT_FALSE(hook.IsValid());
    for (const CDBNodePtr* node :
         {&c.GetLook().m_BodyCoverSample, &c.m_InteractFailSample, &c.m_InteractOkSample, &c.m_DeathFx, &c.m_BurnFx,
          &c.m_ElectrifyFx, &c.m_FreezeFx, &c.m_HitSound, &c.m_DeathSound}) {
      EXPECT_FALSE(node->IsValid());
    }
    // Inside the braces both arrays turn into plain pointers and lose their length, so the inner
    // loop has to name the five slots itself.
    for (const SCharacterFx* list : {c.GetLook().m_aStepFx, c.GetLook().m_aMotionFx}) {
      for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].m_bUsed, 0);
        EXPECT_FALSE(list[i].m_FxNode.IsValid());
        EXPECT_FALSE(list[i].m_pFxInstance);
      }
    }
    for (const TSmartPtr<CRefObject>& fx : c.GetVitals().m_pAfflictFx) EXPECT_FALSE(fx);
    EXPECT_FALSE(c.m_pFloatingMessages || c.m_pShieldVisual || c.GetAI() || c.GetPuppet());
    EXPECT_FALSE(c.GetLook().m_pShaderEnv || c.GetLook().m_pShaderEnv2);
    EXPECT_EQ(c.m_pHitNode, nullptr);
    EXPECT_EQ(c.m_pBodyNode, nullptr);
    EXPECT_EQ(c.GetGear().m_pTouchItem.Get(), nullptr);
    EXPECT_EQ(c.GetGear().m_pTouchObject.Get(), nullptr);
    EXPECT_EQ(c.m_pCheckpoint.Get(), nullptr);
    EXPECT_EQ(c.GetMotion().m_FireRequest.m_pAimTarget.Get(), nullptr);
    EXPECT_EQ(c.m_NoiseLeftFoot.GetList(), nullptr);
    EXPECT_EQ(c.m_NoiseRightFoot.GetList(), nullptr);
    EXPECT_EQ(c.GetSceneNode(), nullptr);
    EXPECT_EQ(c.GetGameWorld(), nullptr);
    EXPECT_FALSE(c.IsPlayer());
    EXPECT_TRUE(c.IsDead());
    EXPECT_EQ(c.GetPosition(), (Vec3{0, 0, 0}));
  }
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

// The same forced update runs twice on the same body and only m_bDormant differs between the
// calls, so the flag alone decides whether {1, 2, 3} reaches the character.
TEST(CharacterTest, ADormantCharacterLeavesItsTransformAlone) {
  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  TSmartPtr<CSGNode> body(new CSGNode());
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{1, 2, 3};
  body->m_Spatial.SetLocalTransform(at);
  c->SetSceneNode(body.Get());
  const CBoundVolume parent;
  c->m_bDormant = 1;
  EXPECT_EQ(c->UpdateTransformFrom(nullptr, parent, CSGObject::kUpdateForce), 0u);
  EXPECT_EQ(c->GetPosition(), (Vec3{0, 0, 0}));
  // The skipped update must not mark the node as handled: its flag stays up, and the new transform
  // is still pending when the character wakes.
  EXPECT_EQ(body->m_Spatial.m_bDirty, 1);
  c->m_bDormant = 0;
  EXPECT_NE(c->UpdateTransformFrom(nullptr, parent, CSGObject::kUpdateForce), 0u);
  EXPECT_EQ(c->GetPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(c->GetForward(), (Vec3{0, 0, 1}));
}

TEST(CharacterTest, TheGuardHidesBothCollisionNodesUntilTheOuterOneIsPopped) {
  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  c->m_pHitNode = new CPhysicsCylinder(0.4f, 0.9f);
  c->m_pBodyNode = new CPhysicsCapsule(0.3f, 0.5f);
  const u32 hidden = CPhysicsNode::kFlagDisabled;
  ASSERT_EQ(hidden, 0x20u);
  auto flags = [&] {
    return std::make_pair((c->m_pHitNode->m_uFlags & hidden) != 0, (c->m_pBodyNode->m_uFlags & hidden) != 0);
  };

  SAttachmentGuard outer;
  SAttachmentGuard inner;
  CGameCharacter::PushAttachmentFlag(outer, c.Get());
  EXPECT_EQ(outer.m_pCharacter, c.Get());
  EXPECT_EQ(flags(), std::make_pair(true, true));
  // The inner guard finds both bits already set, so its pop has to leave them set. A pop that
  // simply cleared them would bring the nodes back while the outer guard still holds.
  CGameCharacter::PushAttachmentFlag(inner, c.Get());
  CGameCharacter::PopAttachmentFlag(inner);
  EXPECT_EQ(flags(), std::make_pair(true, true));
  CGameCharacter::PopAttachmentFlag(outer);
  EXPECT_EQ(flags(), std::make_pair(false, false));

  // A node ignored before the guard stays ignored after it.
  c->m_pHitNode->m_uFlags |= hidden;
  // The guard popped above is used again, so a push has to replace what it remembered. The nodes
  // are restored separately: the hit node was disabled before and stays so, the body node was not
  // and comes back.
  CGameCharacter::PushAttachmentFlag(outer, c.Get());
  CGameCharacter::PopAttachmentFlag(outer);
  EXPECT_EQ(flags(), std::make_pair(true, false));

  // Anything but a character makes an empty guard.
  TSmartPtr<CWorldObject> other(new CWorldObject());
  SAttachmentGuard empty;
  // The cast gives both entries one type, without which the list could not be deduced. Popping the
  // empty guard must leave the first character's nodes alone, which the check after the loop
  // confirms.
  for (CWorldObject* object : {other.Get(), static_cast<CWorldObject*>(nullptr)}) {
    CGameCharacter::PushAttachmentFlag(empty, object);
    EXPECT_EQ(empty.m_pCharacter, nullptr);
    CGameCharacter::PopAttachmentFlag(empty);
  }
  EXPECT_EQ(flags(), std::make_pair(true, false));

  // Only OnDestroy ends the nodes.
  c->OnDestroy();
  EXPECT_EQ(c->m_pHitNode, nullptr);
  EXPECT_EQ(c->m_pBodyNode, nullptr);
}

TEST(CharacterTest, TheGameWorldKeptIsTheWorldTheLastSetUpNamed) {
  // The answer is kept with the world it was worked out for: a set-up in
  // another world, of either kind, gives the new one's.
  TSmartPtr<CWorld> plain(new CWorld());
  TSmartPtr<CGameWorld> game(new CGameWorld());
  TSmartPtr<CGameWorld> other(new CGameWorld());
  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  // All rows run on one character in this order, so each starts with the answer kept from the row
  // before. The plain world after a game world, and no world at the end, must both replace a kept
  // pointer with null.
  const struct {
    CWorld* m_pWorld;
    CGameWorld* m_pGameWorld;
  } kSetUps[] = {{plain.Get(), nullptr},     {game.Get(), game.Get()}, {game.Get(), game.Get()},
                 {other.Get(), other.Get()}, {plain.Get(), nullptr},   {nullptr, nullptr}};
  for (const auto& setUp : kSetUps) {
    c->Setup(CDBNodePtr(), 1, setUp.m_pWorld);
    EXPECT_EQ(c->GetGameWorld(), setUp.m_pGameWorld);
    EXPECT_EQ(c->GetGameWorld(), setUp.m_pGameWorld) << "asked again";
  }
}

TEST(CharacterTest, OnlyTheWorldsLocalPlayerIsThePlayer) {
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CGameCharacter> player(new CGameCharacter());
  TSmartPtr<CGameCharacter> other(new CGameCharacter());
  // Without a definition database the set-up fails, but the world is stored.
  EXPECT_FALSE(player->Setup(CDBNodePtr(), 1, world.Get()));
  EXPECT_FALSE(other->Setup(CDBNodePtr(), 2, world.Get()));
  EXPECT_EQ(player->GetGameWorld(), world.Get());
  EXPECT_FALSE(player->IsPlayer());
  EXPECT_FALSE(other->IsPlayer());

  // IsPlayer follows the world's m_LocalPlayer and keeps nothing in the character, so setting or
  // resetting that pointer changes the answer at once, without another set-up.
  world->m_LocalPlayer = player.Get();
  EXPECT_TRUE(player->IsPlayer());
  EXPECT_FALSE(other->IsPlayer());
  world->m_LocalPlayer.Reset();
  EXPECT_FALSE(player->IsPlayer());

  world->m_LocalPlayer = player.Get();
  TWeakPtr<CGameCharacter> weak(player.Get());
  // This drops the only owning reference. Both weak pointers read null afterwards, so
  // m_LocalPlayer does not keep the player alive, and IsPlayer on the other character has to cope
  // with a local player that is gone.
  player.Reset();
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(world->m_LocalPlayer.Get(), nullptr);
  EXPECT_FALSE(other->IsPlayer());
}

TEST(CharacterTest, ADestroyedCharacterTakesItsNoisesOffTheList) {
  TSmartPtr<CGameWorld> world(new CGameWorld());
  CNoiseSource shot;
  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  // The foreign source goes between the two feet, so the dying character has to unlink both ends
  // of the list. What is left must be shot itself, by address, since the list links the sources
  // and holds no copies.
  world->m_NoiseList.Add(c->m_NoiseLeftFoot);
  world->m_NoiseList.Add(shot);
  world->m_NoiseList.Add(c->m_NoiseRightFoot);
  ASSERT_EQ(world->m_NoiseList.GetCount(), 3u);
  TWeakPtr<CGameCharacter> weak(c.Get());
  c.Reset();
  EXPECT_EQ(weak.Get(), nullptr);
  EXPECT_EQ(world->m_NoiseList.GetCount(), 1u);
  EXPECT_EQ(world->m_NoiseList.GetFirst(), &shot);
  EXPECT_EQ(world->m_NoiseList.GetLast(), &shot);
  shot.Leave();
  EXPECT_TRUE(world->m_NoiseList.IsEmpty());
}

TArray<String> Words(std::initializer_list<const char*> words) {
  TArray<String> out;
  for (const char* word : words) out.Append(String(word));
  return out;
}

TEST(CharacterTest, ScriptCommandsSetTheCharactersOwnFlagsAndLimits) {
  CInstanceTestApp app;
  TSmartPtr<CGameWorld> world(new CGameWorld());
  CDBNodePtr source = app.Path("world.locators");
  world->m_spLocators->SetSourceNode(source);
  CDBNodePtr start = source.FindOrCreateChild("gloc", "start");
  // Both names sit under the one source node, but this one is a path: it exists there and is still
  // no checkpoint.
  source.FindOrCreateChild("gpath", "road");
  TSmartPtr<CGameCharacter> c(new CGameCharacter());
  EXPECT_FALSE(c->Setup(CDBNodePtr(), 1, world.Get()));  // no database; the world is stored

  EXPECT_EQ(c->OnScriptCommand(SCommandLine({"signal", "me"}).m_Call), 0);
  // The rows build on each other: each gives the full state after its command, with values carried
  // over from the rows above. 50% is read as 0.5, and -0.25x as -0.25, not held at zero. For oov,
  // no number gives 20, 500 gives 120 and 1.5 gives 2. The flags are stored as 0 or 1, so 7
  // becomes 1. The unknown verb in the last row changes nothing and is still answered with 1.
  const struct {
    std::initializer_list<const char*> words;
    float pierce;
    float keep;
    u8 immortal;
    u8 noDamage;
  } cases[] = {
      {{"signal", "me", "shield_max_pierce", "50%"}, 0.5f, 0, 0, 0},
      {{"signal", "me", "SHIELD_MAX_PIERCE", "-0.25x"}, -0.25f, 0, 0, 0},
      {{"signal", "me", "oov"}, -0.25f, 20, 0, 0},
      {{"signal", "me", "oov", "500"}, -0.25f, 120, 0, 0},
      {{"signal", "me", "oov", "1.5"}, -0.25f, 2, 0, 0},
      {{"signal", "me", "immortal"}, -0.25f, 2, 1, 0},
      {{"signal", "me", "immortal", "0x0"}, -0.25f, 2, 0, 0},
      {{"signal", "me", "nodamage", "7"}, -0.25f, 2, 0, 1},
      {{"signal", "me", "nodamage", "no"}, -0.25f, 2, 0, 0},
      {{"signal", "me", "dance", "wildly"}, -0.25f, 2, 0, 0},
  };
  for (const auto& command : cases) {
    // m_Call is set up with a pointer to the tokens of its SCommandLine. The temporary lives to
    // the end of this full expression, long enough for the command but not for keeping the call
    // afterwards.
    EXPECT_EQ(c->OnScriptCommand(SCommandLine(command.words).m_Call), 1);
    EXPECT_EQ(c->GetVitals().m_fShieldMaxPierce, command.pierce);
    EXPECT_EQ(c->m_fKeepActiveTime, command.keep);
    EXPECT_EQ(c->GetVitals().m_bImmortal, command.immortal);
    EXPECT_EQ(c->GetVitals().m_bNoDamage, command.noDamage);
  }

  // Checkpoints are the local player's alone; anything but a locator clears.
  EXPECT_EQ(c->OnScriptCommand(SCommandLine({"signal", "me", "checkpoint", "start"}).m_Call), 1);
  EXPECT_EQ(c->m_pCheckpoint.Get(), nullptr);
  world->m_LocalPlayer = c.Get();
  c->OnScriptCommand(SCommandLine({"signal", "local_actor", "checkpoint", "start"}).m_Call);
  EXPECT_EQ(c->m_pCheckpoint.Get(), start.Get());
  for (const char* name : {"road", "nowhere", ""}) {
    // Put back before each name, because a null left by the name before would let this one pass
    // without clearing anything.
    c->m_pCheckpoint = KindCast<CDBGameLocator>(start.Get());
    c->OnScriptCommand(SCommandLine({"signal", "local_actor", "checkpoint", name}).m_Call);
    EXPECT_EQ(c->m_pCheckpoint.Get(), nullptr) << name;
  }

  EXPECT_EQ(c->OnScriptQuery(Words({"me", "IsDiscovered"})), 0);
  c->GetLook().m_bDiscovered = 1;
  EXPECT_EQ(c->OnScriptQuery(Words({"me", "isdiscovered"})), 1);
  // An unknown question and a missing one both give 0, the same as a plain no, so the caller
  // cannot tell them apart.
  EXPECT_EQ(c->OnScriptQuery(Words({"me", "IsSinging"})), 0);
  EXPECT_EQ(c->OnScriptQuery(Words({"me"})), 0);
}

}  // namespace
}  // namespace vost::test
