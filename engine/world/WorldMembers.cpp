// The small classes the world holds besides its objects: players and
// entities.

#include "world/World.h"
#include "world/WorldEntity.h"
#include "world/WorldPlayer.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldPlayer, "CWorldPlayer", CMetaData);
VOST_DEFINE_RTTI(CWorldEntity, "CWorldEntity", CSerializable);

bool CWorldPlayer::Setup(const CDBNodePtr& def, u32 id, CWorld* world) {
  m_Def = def;
  m_uiId = id;
  m_pWorld = world;
  return InitFromDef();
}

void CWorldEntity::SetWorld(CWorld* world) {
  if (m_pWorld) m_pWorld->RemoveEntity(this);
  m_pWorld = world;
}

}  // namespace vost
