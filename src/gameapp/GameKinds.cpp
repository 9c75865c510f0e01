#include "gameapp/GameKinds.h"

#include "flow/FlowInstruction.h"
#include "frontend/GameUINodes.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameTrigger.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  CDBGameLocator::RegisterKind(database);
  CDBGamePathNode::RegisterKind(database);
  CDBGamePath::RegisterKind(database);
  CDBGameTrigger::RegisterKind(database);
  CDBFlowInstruction::RegisterKind(database);
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
}

}  // namespace vost
