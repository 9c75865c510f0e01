#include "progress/ProgressData.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBNode.h"

#include <limits>

namespace vost::ProgressData {

namespace {

constexpr const char* kStaticName = "static";

}  // namespace

CDBManager* GetDatabase() {
  CEngineGameApp* app = CEngineGameApp::Get();
  return app ? app->GetDBManager() : nullptr;
}

CDBNodePtr GetNode(const char* path) { return GetDBNode(CEngineGameApp::Get(), path); }

CDBNodePtr GetFallbackNode(const CClassRecord& record, const CRTTI& type) {
  CDBManager* database = GetDatabase();
  if (!database) return CDBNodePtr();
  const CDBNodePtr holder = database->GetRoot().FindOrCreateChild("node", kStaticName);
  const char* name = record.m_pszKindName;
  CDBNodePtr node = holder.ResolveChild(name);
  if (node && IsKindOf(node.Get(), &type)) return node;
  // A node of another class under the name would answer every later lookup
  // wrongly: it gives way to one of the wanted class.
  if (node) CDBNodePtr::RemoveFromParent(node);
  return holder.FindOrCreateChild(name, name);
}

i32 Saturate(i64 value) {
  if (value > std::numeric_limits<i32>::max()) return std::numeric_limits<i32>::max();
  if (value < std::numeric_limits<i32>::min()) return std::numeric_limits<i32>::min();
  return static_cast<i32>(value);
}

}  // namespace vost::ProgressData
