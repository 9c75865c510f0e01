/*
 * Keeps game instances as the children of one node, the instance root, which a derived container
 * supplies; the base stores nothing and has no root of its own. Adding moves a node below that
 * root and then names it, and removing detaches it again. The lookups walk the root's present
 * children at each call, so there is no index to keep in step with the tree.
 */
#include "gameworld/InstanceContainer.h"

#include "app/DBLookup.h"
#include "gameworld/WorldGrid.h"

namespace vost {

VOST_DEFINE_RTTI(CDBGameInstanceContainer, "CDBGameInstanceContainer", IDBGameInstance);
// Never registered: a database file cannot make a container. Tags are in
// reading order (the bytes 64 62 43 43).
VOST_DEFINE_CLASS_RECORD(CDBGameInstanceContainer, "dbCC", "CDBGameInstanceContainer");

CDBNodePtr CDBGameInstanceContainer::ResolveDefinition(const String& path) const {
  return GetDBNodeIn(GetInstanceRoot().GetDatabase(), path.GetCStr());
}

CDBNodePtr CDBGameInstanceContainer::CreateInstance(const SSlabPlacement&) { return CDBNodePtr(); }

void CDBGameInstanceContainer::NameInstance(const CDBNodePtr& node) {
  if (node.IsNull()) return;
  const String& own = node.GetName();
  if (!own.IsEmpty()) {
    node.SetUniqueName(own, true);
    return;
  }
  // For the kind "light" the name asked for is "light_0".
  String wanted(GetChildKind());
  wanted += "_0";
  node.SetUniqueName(wanted, true);
}

bool CDBGameInstanceContainer::AddInstance(const CDBNodePtr& node) {
  if (node.IsNull()) return false;
  // MoveInto refuses a root that is the node or lies below it.
  const CDBNodePtr root = GetInstanceRoot();
  // The move precedes the naming because a name is unique among siblings: the node must already
  // stand among its new ones.
  if (root.IsValid()) CDBNodePtr::MoveInto(root, node, false);
  NameInstance(node);
  return true;
}

bool CDBGameInstanceContainer::RemoveInstance(const CDBNodePtr& node) {
  if (node.IsNull()) return false;
  const CDBNodePtr root = GetInstanceRoot();
  // The null test matters: a node without a parent could otherwise match a null root.
  if (root.IsNull() || node.GetParent() != root) return false;
  CDBNodePtr held(node);
  CDBNodePtr::Detach(held);
  return true;
}

bool CDBGameInstanceContainer::RenameInstance(const CDBNodePtr& node, const String& name) {
  if (node.IsNull()) return false;
  String wanted(name);
  if (wanted.IsEmpty()) {
    wanted = GetChildKind();
    wanted += "_0";
  }
  node.SetUniqueName(wanted, true);
  return true;
}

IDBGameInstance* CDBGameInstanceContainer::FindInstance(const String& name) {
  const CDBNodePtr root = GetInstanceRoot();
  if (root.IsNull()) return nullptr;
  CDBNodePtr found;
  u32 index = 0;
  const u32 count = root.GetChildCount();
  // Digits are never tried as a name. With three children "2" finds the last one and "3" finds
  // nothing, even if a child is called "3".
  if (ReadDecimalIndex(name, index)) {
    if (index < count) found = root.GetChild(index);
  } else if (name == "_last") {
    if (count > 0) found = root.GetChild(count - 1);
  } else {
    found = root.ResolveChild(name.GetCStr());
  }
  return KindCast<IDBGameInstance>(found.Get());
}

IDBGameInstance* CDBGameInstanceContainer::FindInstanceInCell(const Vec3& point) {
  const CDBNodePtr root = GetInstanceRoot();
  const u32 key = CWorldGrid::KeyFromPoint(point.x, point.z);
  for (u32 i = 0; i < root.GetChildCount(); ++i) {
    IDBGameInstance* instance = KindCast<IDBGameInstance>(root.GetChild(i).Get());
    if (!instance) continue;
    const Vec3 position = instance->GetPosition();
    // Comparing keys ignores height; of several instances in the cell the first in child order
    // wins.
    if (CWorldGrid::KeyFromPoint(position.x, position.z) == key) return instance;
  }
  return nullptr;
}

bool CDBGameInstanceContainer::ApplyCommand(IDBGameInstance*, const String&, const TArray<String>&) { return false; }

bool CDBGameInstanceContainer::InvertCommand(String&) { return false; }

}  // namespace vost
