#include "frontend/GameUINodes.h"

#include "gameapp/DBProfilingWindow.h"

namespace vost {

void RegisterGameUINodes(CDBManager& database) { CDB_profiling_window::RegisterKind(database); }

}  // namespace vost
