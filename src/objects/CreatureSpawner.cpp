#include "objects/CreatureSpawner.h"

#include "database/DBNode.h"
#include "gameapp/App.h"
#include "gameworld/FloorDifficulty.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

namespace vost {

void CCreatureSpawner::Setup(const CDBNodePtr& definition, CWorldObject* owner) {
  m_Owner = owner;
  if (CDBNode::HasParamByURL(definition, CDBURL("spawn_type"))) {
    m_SpawnType = CDBNode::GetLinkByURL(definition, CDBURL("spawn_type"), CDBNodePtr());
  }
  const CApp* app = CApp::Get();
  const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  const i32 d = difficulty ? difficulty->GetDifficultyIndex() : 0;
  m_iAliveLimit = d / 11 + 1;
  m_iRemaining = d / 5 + 5;
  m_fSpawnDelay = 6.0f - static_cast<float>(d) / 15.0f;
  m_bActive = false;
  m_fSpawnTimer = 0.0f;
}

void CCreatureSpawner::Update(CGameWorld& /*world*/, float /*dt*/) {
  if (!m_bActive || !m_SpawnType) return;
}

void CCreatureSpawner::Cull(const CSGCamera* camera) {
  CWorldObject* owner = m_Owner.Get();
  CSGSpatialBlock* spatial = owner ? owner->GetSpatial() : nullptr;
  if (camera && spatial && camera->TestSphere(spatial->GetWorldSphere())) m_bActive = true;
}

}  // namespace vost
