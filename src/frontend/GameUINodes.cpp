#include "frontend/GameUINodes.h"

#include "analytics/SocialNodes.h"
#include "gameapp/DBProfilingWindow.h"
#include "progress/GameDefs.h"
#include "progress/ProfileNodes.h"

namespace vost {

void RegisterGameUINodes(CDBManager& database) {
  RegisterGameDefNodes(database);
  CDB_profiling_window::RegisterKind(database);
  RegisterProfileNodeClasses(database);
  RegisterLeaderboardNodes(database);
}

}  // namespace vost
