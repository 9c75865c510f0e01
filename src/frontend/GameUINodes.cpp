/*
 * Registers five groups of node kinds with one database, one call after another, so the order of
 * the calls is the order of registration.
 */
#include "frontend/GameUINodes.h"

#include "analytics/SocialNodes.h"
#include "frontend/DBProfilingWindow.h"
#include "progress/GameDefs.h"
#include "progress/ProfileNodes.h"
#include "ui/UINodeKinds.h"

namespace vost {

void RegisterGameUINodes(CDBManager& database) {
  RegisterGameDefNodes(database);
  CDB_profiling_window::RegisterKind(database);
  RegisterProfileNodeClasses(database);
  RegisterUINodeKinds(database);
  RegisterLeaderboardNodes(database);
}

}  // namespace vost
