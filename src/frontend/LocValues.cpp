/*
 * Writes named text values into one shared database node. Both setters fetch that node through
 * GetNode on each call and keep no pointer to it.
 */
#include "frontend/LocValues.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "services/GameServices.h"
#include "ui/ServiceTextKey.h"

namespace vost::LocValues {

namespace {

constexpr const char* kUIPath = "/game.ui";
constexpr const char* kNodeName = "locvalues";

}  // namespace

CDBNodePtr GetNode(IGameServices* services) {
  const CDBNodePtr ui = GetDBNode(services ? services->GetEngineApp() : nullptr, kUIPath);
  // A lookup can therefore change the database: the first call that finds the parent adds the
  // child.
  return ui ? ui.GetOrAddChild(kNodeName) : CDBNodePtr();
}

void SetString(IGameServices* services, const char* name, const StringW& value) {
  CDBNode::SetStringWByURL(GetNode(services), CDBURL(name), value);
}

void SetInt(IGameServices* services, const char* name, i32 value) {
  CDBNode::SetI32ByURL(GetNode(services), CDBURL(name), value);
}

String GetServiceKey(const String& key) { return GetServiceTextKey(key); }

}  // namespace vost::LocValues
