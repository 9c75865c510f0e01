#include "app/DBLookup.h"

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

namespace vost {

CDBNodePtr GetDBNode(CEngineGameApp* app, const char* path) {
  return GetDBNodeIn(app ? app->GetDBManager() : nullptr, path);
}

CDBNodePtr GetDBNodeIn(CDBManager* database, const char* path) {
  if (!database) return CDBNodePtr();
  // Relative paths start at the root too: the root is the base.
  return database->GetRoot().Resolve(CDBURL(path));
}

}  // namespace vost
