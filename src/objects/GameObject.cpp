#include "objects/GameObject.h"

#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"

namespace vost {

VOST_DEFINE_RTTI(CGameObject, "CGameObject", CWorldObject);
// Stored in reading order: the bytes 67 6D 4F 42.
VOST_DEFINE_CLASS_RECORD(CGameObject, "gmOB", "game_obj");

void CGameObject::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameObject::Interact(CGameCharacter* /*user*/) { return !m_bDisabled; }

bool CGameObject::CanBeUsed() const { return !m_bDisabled && GetInteractRadius() > 0.0f && !m_bAutoInteract; }

float CGameObject::GetInteractRadius() const {
  if (m_bDisabled || m_Def.IsNull()) return 0.0f;
  return m_Def->GetReal("interact_radius", 0.0f);
}

}  // namespace vost
