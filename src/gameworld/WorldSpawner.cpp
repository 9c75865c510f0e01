// A floor is populated from its locators: what each one's definition asks
// for is spawned there, and the first start point spawned while no player
// lives brings the player, wired to the chase camera, the light object and
// the shadow pass.

#include "gameworld/WorldSpawner.h"
#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "foundation/Random.h"
#include "foundation/Runtime.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "scenegraph/SGUtil.h"
#include "world/WorldLocator.h"

namespace vost {

namespace {

/// A cell key that names no cell.
constexpr u32 kNoCell = 0xFFFFFFFFu;
/// The player's name, which its start point takes too.
constexpr const char* kLocalActor = "local_actor";
/// The player's definition when its loadout gives none.
constexpr const char* kFallbackPlayer = "/game.player.no_armor";
/// The scene object a level without a start point places the player at.
constexpr const char* kStartObject = "Startpos";
/// The player's model objects the light object anchors to, in turn.
constexpr const char* kLampObjects[] = {"Lamp", "head"};

bool IsType(const String& type, const char* name) { return EqualsFoldedAscii(type.GetCStr(), name); }

/// The level's forced loadout, else the active profile's default loadout.
TSmartPtr<CDBGameLoadout> ChooseLoadout(const CDBNodePtr& worldNode) {
  const CDBNodePtr forced = worldNode.ResolveChild("script").ResolveChild("forced_loadout");
  if (CDBGameLoadout* loadout = KindCast<CDBGameLoadout>(forced.Get())) return TSmartPtr<CDBGameLoadout>(loadout);
  TSmartPtr<CDB_profile> profile = GetActiveProfile();
  return Profile::GetDefaultLoadoutNode(profile.Get());
}

}  // namespace

Matrix43 CWorldSpawner::GetLocatorTransform(const CDBGameLocator& locator) {
  const Vec3 position = CellCentre(locator.m_uPositionKey);
  Vec3 facing{1, 0, 0};
  if (locator.m_uLookAtKey != kNoCell && locator.m_uLookAtKey != locator.m_uPositionKey) {
    facing = Normalise(CellCentre(locator.m_uLookAtKey) - position);
  }
  const Vec3 right = Normalise(Cross(Vec3{0, 1, 0}, facing));
  Matrix43 transform;
  transform[0] = right;
  transform[1] = Normalise(Cross(facing, right));
  transform[2] = facing;
  transform[3] = position;
  return transform;
}

bool CWorldSpawner::IsStartPoint(const CDBNodePtr& definition) {
  return IsType(CDBNode::GetStringByURL(definition, CDBURL("type"), String::GetEmpty()), "startpoint");
}

void CWorldSpawner::SpawnAtLocator(CDBGameLocator* locator, bool honourNoAuto) {
  if (!locator || locator->m_SpawnedObject.Get()) return;
  const CDBNodePtr definition = locator->GetDef();
  if (definition.IsNull() || locator->m_uPositionKey == kNoCell) return;
  if (honourNoAuto && locator->GetBool("noauto", false)) return;
  const String& type = CDBNode::GetStringByURL(definition, CDBURL("type"), String::GetEmpty());
  if (IsType(type, "startpoint")) {
    // Every start point takes the name; only the first one while no player
    // lives brings it.
    locator->SetName(kLocalActor);
    SpawnLocalPlayer(locator);
  } else if (IsType(type, "checkpoint") || IsType(type, "nullpoint")) {
    // Objectives and slab population use these; they make nothing.
  } else if (IsType(type, "obj_random")) {
    const u32 count = definition.GetChildCount();
    if (count == 0) return;
    CPlatform* platform = CPlatform::Get();
    IRandom* random = platform ? platform->GetRandom() : nullptr;
    const u32 chosen = random ? random->Rand(count) : 0;
    const CDBNodePtr candidate = definition.GetChild(chosen);
    const String& name = CDBNode::GetStringByURL(candidate, CDBURL("name"), String::GetEmpty());
    const CDBNodePtr sibling = definition.GetParent().ResolveChild(name.GetCStr());
    SpawnLocatorObject(locator, sibling);
  } else {
    SpawnLocatorObject(locator, definition);
  }
}

void CWorldSpawner::SpawnLocatorObject(CDBGameLocator* locator, const CDBNodePtr& definition) {
  if (!locator) return;
  CWorldLocator spawn;
  spawn.m_strName = locator->GetName();
  spawn.m_Transform = GetLocatorTransform(*locator);
  spawn.m_Def = CDBNodePtr(locator);
  spawn.m_uiInstanceFlags = CWorldLocator::kInstanceRuntime;
  CWorldObject* object = nullptr;
  if (definition.IsValid()) {
    CDBNodePtr def(definition);
    object = m_World.CreateObject(def, &spawn, CWorld::kNewId, 0);
  }
  locator->m_SpawnedObject = object;
}

CDBNodePtr CWorldSpawner::GetPlayerDefinition(CDBManager* database, const CDBNodePtr& worldNode) {
  const TSmartPtr<CDBGameLoadout> loadout = ChooseLoadout(worldNode);
  CDBNodePtr definition;
  if (loadout && !loadout->IsEmpty()) {
    definition = CDBNode::GetLinkByURL(CDBGameEquipmentDef::FindOutfit(loadout->GetDatabase(), loadout->m_sOutfit),
                                       CDBURL("def"), CDBNodePtr());
  }
  return definition.IsNull() ? GetDBNodeIn(database, kFallbackPlayer) : definition;
}

void CWorldSpawner::SpawnLocalPlayer(CDBGameLocator* locator) {
  if (m_World.m_LocalPlayer.Get()) return;
  CWorldLocator spawn;
  spawn.m_strName = kLocalActor;
  spawn.m_uiInstanceFlags = CWorldLocator::kInstanceRuntime;
  if (locator) {
    spawn.m_Transform = GetLocatorTransform(*locator);
    spawn.m_Def = CDBNodePtr(locator);
  } else if (!SG::GetWorldMatrixByName(m_World.GetSceneRoot(), kStartObject, spawn.m_Transform)) {
    spawn.m_Transform = kMatrix43Identity;
  }

  const TSmartPtr<CDBGameLoadout> loadout = ChooseLoadout(m_World.GetWorldNode());
  const bool equip = loadout && !loadout->IsEmpty();
  CDBNodePtr definition = GetPlayerDefinition(m_World.GetDatabase(), m_World.GetWorldNode());

  // An object of another kind stays in the world; it is just no player.
  CGameCharacter* player = KindCast<CGameCharacter>(m_World.CreateObject(definition, &spawn, CWorld::kNewId, 0));
  m_World.m_LocalPlayer = player;
  if (!player) return;
  if (locator) {
    locator->m_SpawnedObject = player;
    player->m_pCheckpoint = locator;
  }
  if (m_World.m_spChaseCamera) m_World.m_spChaseCamera->SetTarget(player);
  if (equip) player->GetGear().ApplyLoadout(*loadout);
  if (m_World.m_spComboState) m_World.m_spComboState->LoadSpecials(definition.ResolveChild("combo_specials"));
  if (m_World.m_spLightObject) {
    for (const char* name : kLampObjects) {
      if (m_World.m_spLightObject->SetTarget(player, name)) break;
    }
    if (m_World.m_spRenderEnv) m_World.m_spRenderEnv->m_spShadowCamera = m_World.m_spLightObject->GetCamera();
  }
}

}  // namespace vost
