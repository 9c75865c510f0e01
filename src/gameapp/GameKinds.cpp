#include "gameapp/GameKinds.h"

#include "frontend/GameUINodes.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  CDBGameEquipmentDef::Register(database);
  CDBGameWeaponDef::Register(database);
  CDBGameLoadout::Register(database);
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
}

}  // namespace vost
