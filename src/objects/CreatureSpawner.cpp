/*
 * Releases creatures beside an owner, within a total and a limit on those alive. Setup loads the
 * limits, Cull wakes the spawner, and Update then prunes its records, reveals creatures whose
 * delay is over and calls Spawn when a release is due. Spawn appends the records that later
 * updates work through. Owner and creatures are held weakly, so they are fetched and tested again
 * at each use.
 */
#include "objects/CreatureSpawner.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "world/WorldLocator.h"
#include "world/WorldObject.h"

#include <new>

namespace vost {

void CCreatureSpawner::Setup(const CDBNodePtr& definition, CWorldObject* owner) {
  m_Owner = owner;
  const CGameWorld* world = owner ? KindCast<CGameWorld>(owner->GetWorld()) : nullptr;
  IGameServices* app = world ? world->GetServices() : nullptr;
  // Only the presence of "spawn_type" matters here; its value is not read. When it is present but
  // no generator can be reached, the creature definition becomes empty and CanSpawn refuses.
  if (CDBNode::HasParamByURL(definition, CDBURL("spawn_type"))) {
    CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
    m_SpawnType = generator ? generator->PickActorOfKind(0) : CDBNodePtr();
  }
  const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  // Without a floor the numbers of difficulty 0.
  m_iAliveLimit = difficulty ? difficulty->GetNestMaxAlive() : 1;
  m_iRemaining = difficulty ? difficulty->GetNestSpawnTotal() : 5;
  m_fSpawnDelay = difficulty ? difficulty->GetNestSpawnInterval() : 6.0f;
  m_bActive = false;
  // At 0 the first release is due on the first update after waking, with no delay before it.
  m_fSpawnTimer = 0.0f;
}

bool CCreatureSpawner::CanSpawn() const {
  const CWorldObject* owner = m_Owner.Get();
  if (!owner || m_iRemaining == 0 || !m_SpawnType) return false;
  const CGameCharacter* character = KindCast<CGameCharacter>(owner);
  // An owner that is not a character has no death to test, so it passes while it exists.
  return !character || !character->IsDead();
}

void CCreatureSpawner::Cull(const CSGCamera* camera) {
  CWorldObject* owner = m_Owner.Get();
  CSGSpatialBlock* spatial = owner ? owner->GetSpatial() : nullptr;
  if (camera && spatial && camera->TestSphere(spatial->GetWorldSphere())) m_bActive = true;
}

void CCreatureSpawner::Update(CGameWorld& world, float dt) {
  if (!m_bActive) return;
  bool revealPending = false;
  for (u32 i = 0; i < m_aSpawned.GetCount();) {
    SSpawned& record = m_aSpawned[i];
    CGameCharacter* creature = record.m_Creature.Get();
    if (!creature || creature->IsDead()) {
      // The next record moves into place i, so the index must not advance.
      m_aSpawned.RemoveAt(i);
      continue;
    }
    record.m_fRevealTimer -= dt;
    if (record.m_fRevealTimer > 0.0f) {
      revealPending = true;
    } else {
      creature->SetHidden(false);
    }
    ++i;
  }
  const bool canSpawn = CanSpawn();
  // A pending reveal keeps the spawner awake after its last release; asleep, Update would return
  // early and that creature would stay hidden.
  m_bActive = canSpawn || revealPending;
  // The timer stands still while no place is free. With a limit of 1 and a delay of 6 s, the next
  // creature comes about 6 s after the previous one has died, not 6 s after its release.
  if (!canSpawn || static_cast<i32>(m_aSpawned.GetCount()) >= m_iAliveLimit) return;
  m_fSpawnTimer -= dt;
  if (m_fSpawnTimer > 0.0f) return;
  Spawn(world);
}

void CCreatureSpawner::Spawn(CGameWorld& world) {
  CWorldObject* owner = m_Owner.Get();
  const CSGSpatialBlock* spatial = owner ? owner->GetSpatial() : nullptr;
  const Matrix43 at = spatial ? spatial->m_World.m_Transform : kMatrix43Identity;

  TSmartPtr<CWorldLocator> locator(new (std::nothrow) CWorldLocator());
  if (locator) {
    locator->m_strName = m_SpawnType.GetName();
    locator->m_strName += "_spawn";
    locator->m_Def = m_SpawnType;
    locator->m_uiInstanceFlags |= kSpawnInstanceFlags;
    locator->m_Transform = at;
    // An owner at (10, 0, 4) whose third axis is (0, 0, 1) puts the creature at (10, 0, 5.5). The
    // axis is not normalised, so a scaled owner changes the distance.
    locator->m_Transform.Translation() = at.Translation() + at[2] * kSpawnDistance;
    CDBNodePtr type = m_SpawnType;
    CWorldObject* made = world.CreateObject(type, locator.Get(), CWorld::kNewId, 0);
    // An object that is not a character gets no record, so it does not count towards the alive
    // limit.
    if (CGameCharacter* creature = KindCast<CGameCharacter>(made)) {
      creature->PlaySpawnedFromNest();
      creature->SetHidden(true);
      SSpawned record;
      record.m_Creature = creature;
      record.m_fRevealTimer = kRevealDelay;
      m_aSpawned.Append(record);
    }
  }
  // The owner may have gone with the creature's arrival.
  if (CGameCharacter* breeder = KindCast<CGameCharacter>(m_Owner.Get())) breeder->PlaySpawnedSomething();
  // Spent even when nothing could be made.
  m_fSpawnTimer = m_fSpawnDelay;
  // CanSpawn tests for exactly 0, so Spawn must run only after it has agreed; a negative count
  // would not stop the releases.
  --m_iRemaining;
}

}  // namespace vost
