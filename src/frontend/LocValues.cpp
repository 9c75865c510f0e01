#include "frontend/LocValues.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "ui/ServiceTextKey.h"

namespace vost::LocValues {

namespace {

constexpr const char* kUIPath = "/game.ui";
constexpr const char* kNodeName = "locvalues";

}  // namespace

CDBNodePtr GetNode() {
  const CDBNodePtr ui = GetDBNode(CEngineGameApp::Get(), kUIPath);
  return ui ? ui.GetOrAddChild(kNodeName) : CDBNodePtr();
}

void SetString(const char* name, const StringW& value) { CDBNode::SetStringWByURL(GetNode(), CDBURL(name), value); }

void SetInt(const char* name, i32 value) { CDBNode::SetI32ByURL(GetNode(), CDBURL(name), value); }

String GetServiceKey(const String& key) { return GetServiceTextKey(key); }

}  // namespace vost::LocValues
