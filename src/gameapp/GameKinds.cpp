#include "gameapp/GameKinds.h"

#include "frontend/GameUINodes.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
}

}  // namespace vost
