// CDBNodePtr: walks over a subtree's resource nodes and access to their
// objects.

#include "database/DBNodePtr.h"

#include "database/DBResourceNode.h"
#include "database/DBURL.h"

namespace vost {

VOST_DEFINE_RTTI(CDBResourceNode, "CDBResourceNode", CDBNode);
VOST_DEFINE_RTTI(CDBBoxNode, "CDBBoxNode", CDBNode);

namespace {

/// Calls `visit` on `top` and then on each child's subtree in index order.
/// Without recursion, so that a deep tree cannot exhaust the stack; each
/// node's children are taken after its visit, which may change them (a
/// resource load may attach nodes).
template <typename F>
void WalkSubtree(const CDBNodePtr& top, F&& visit) {
  if (top.IsNull()) return;
  TArray<CDBNodePtr> pending;
  pending.Append(top);
  while (!pending.IsEmpty()) {
    const CDBNodePtr at = pending[pending.GetCount() - 1];
    pending.RemoveAt(pending.GetCount() - 1);
    visit(at);
    for (u32 i = at.GetChildCount(); i > 0; --i) pending.Append(at.GetChild(i - 1));
  }
}

}  // namespace

bool CDBNodePtr::LoadResources(CFactoryContext* context, u32 option) const {
  if (IsNull()) return false;
  bool loaded = true;
  WalkSubtree(*this, [&](const CDBNodePtr& at) {
    // Every resource is asked, also after a failure.
    if (CDBResourceNode* resource = KindCast<CDBResourceNode>(at.Get()))
      loaded = resource->Load(context, option) && loaded;
  });
  return loaded;
}

void CDBNodePtr::UnloadResources() const {
  WalkSubtree(*this, [](const CDBNodePtr& at) {
    if (CDBResourceNode* resource = KindCast<CDBResourceNode>(at.Get())) resource->Unload();
  });
}

void CDBNodePtr::CollectResources(TArray<CDBNodePtr>& out) const {
  WalkSubtree(*this, [&out](const CDBNodePtr& at) {
    if (IsKindOf<CDBResourceNode>(at.Get())) out.Append(at);
  });
}

void CDBNodePtr::CollectByFlag(const char* name, bool value, TArray<CDBNodePtr>& out) const {
  WalkSubtree(*this, [&](const CDBNodePtr& at) {
    // Read with the opposite default: a node without the flag never matches.
    if (at->GetBool(name, !value) == value) out.Append(at);
  });
}

IObject* CDBNodePtr::GetResource() const {
  CDBResourceNode* resource = KindCast<CDBResourceNode>(Get());
  return resource ? resource->GetObject() : nullptr;
}

IObject* CDBNodePtr::GetResourceByURL(const CDBURL& url) const { return ResolveURL(url).GetResource(); }

IObject* CDBNodePtr::GetBoxObject(const char* childName, IObject* def) const {
  CDBBoxNode* box = KindCast<CDBBoxNode>(ResolveChild(childName).Get());
  IObject* object = box ? box->GetObject() : nullptr;
  return object ? object : def;
}

}  // namespace vost
