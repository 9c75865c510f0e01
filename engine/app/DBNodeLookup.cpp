/*
 * Finds a node by taking the database itself as the root node and resolving the parsed path from
 * there.
 */
#include "app/DBNodeLookup.h"

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

namespace vost {

CDBNodePtr GetDBNode(CEngineGameApp* app, const char* path) {
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  if (!database) return nullptr;
  const CDBNodePtr root(database);
  return root.ResolveURL(CDBURL(path));
}

}  // namespace vost
