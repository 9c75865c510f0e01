#include "gameapp/GameKinds.h"

#include "flow/FlowInstruction.h"
#include "frontend/GameUINodes.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameTrigger.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  CDBGameLocator::RegisterKind(database);
  CDBGamePathNode::RegisterKind(database);
  CDBGamePath::RegisterKind(database);
  CDBGameLight::RegisterKind(database);
  CDBGameTrigger::RegisterKind(database);
  CDBGameEquipmentDef::Register(database);
  CDBGameWeaponDef::Register(database);
  CDBGameLoadout::Register(database);
  CDBFlowInstruction::RegisterKind(database);
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
}

}  // namespace vost
