/*
 * Drives a creature spawner from the nest's own cycle: set-up, culling and update each run the
 * object's step first and then the spawner's. Set-up has to succeed before the other two have a
 * spawner ready to work with.
 */
#include "objects/GorranNest.h"

#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGObject.h"

namespace vost {

VOST_DEFINE_RTTI(CGorranNest, "CGorranNest", CGameObject);
// Stored in reading order: the bytes 67 6D 4D 4E.
VOST_DEFINE_CLASS_RECORD(CGorranNest, "gmMN", "gorran_nest");

CGorranNest::~CGorranNest() = default;

void CGorranNest::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

void CGorranNest::Cull(CSGCamera* camera, CSGCullContext* context) {
  CGameObject::Cull(camera, context);
  m_Spawner.Cull(camera);
}

bool CGorranNest::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  const CSGObject* node = GetSceneNode();
  // Checked before Setup, so the spawner never receives an owner without a spatial part.
  if (!node || !node->GetSpatial()) return false;
  m_Spawner.Setup(m_Def, this);
  return true;
}

void CGorranNest::Update(float dt) {
  CGameObject::Update(dt);
  if (CGameWorld* world = GetGameWorld()) m_Spawner.Update(*world, dt);
}

}  // namespace vost
