// CDBNodePtr: changing the shape of the tree through references.

#include "database/DBNodePtr.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "foundation/MapPolicies.h"

namespace vost {

u32 CDBNodePtr::ms_uRenameCounter = 0;
u32 CDBNodePtr::ms_uNewChildCounter = 0;

namespace {

/// Makes `node` `parent`'s last child; null when `parent` does not take it
/// (an instance of a template placed inside that template).
CDBNodePtr Attach(CDBNode* parent, const TSmartPtr<CDBNode>& node) {
  if (!node) return CDBNodePtr();
  parent->AttachChild(CDBNodePtr(node));
  return node->Parent() == parent ? CDBNodePtr(node) : CDBNodePtr();
}

/// Names `node` and makes it `parent`'s last child, as Attach.
CDBNodePtr AttachNamed(CDBNode* parent, const TSmartPtr<CDBNode>& node, const char* name) {
  if (!node) return CDBNodePtr();
  node->SetName(name);
  return Attach(parent, node);
}

/// `name` without its trailing decimal digits.
String WithoutTrailingDigits(const String& name) {
  i32 length = name.GetLength();
  while (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') --length;
  return name.Mid(0, length);
}

/// `base` followed by `number` in decimal. A base too long to take the
/// number gives way at its end: a string holds no more, and a candidate that
/// stayed the taken base would keep the search for a free name going forever.
String Numbered(const String& base, u32 number) {
  String digits;
  digits.AppendInt(number, false);
  const i32 room = String::kMaxLength - digits.GetLength();
  String name = base.GetLength() > room ? base.Mid(0, room) : base;
  name.Append(digits);
  return name;
}

}  // namespace

CDBNodePtr CDBNodePtr::FindOrCreateChild(const char* kindName, const char* name) const {
  CDBNode* parent = GetNode();
  if (!parent) return CDBNodePtr();
  if (CDBNodePtr child = ResolveChild(name)) return child;
  CDBManager* database = parent->GetDatabase();
  if (!database) return CDBNodePtr();
  return AttachNamed(parent, database->CreateNode(kindName, true), name);
}

CDBNodePtr CDBNodePtr::GetOrAddChild(const char* name) const {
  CDBNode* parent = GetNode();
  CDBManager* database = parent ? parent->GetDatabase() : nullptr;
  if (!database) return CDBNodePtr();
  // A kind name always makes a new node: text that names a kind adds one.
  if (TSmartPtr<CDBNode> made = database->CreateNode(name, false)) return Attach(parent, made);
  if (CDBNodePtr child = ResolveChild(name)) return child;
  return AttachNamed(parent, database->CreateNode("node", false), name);
}

CDBNodePtr CDBNodePtr::InstantiateFromURL(const char* url, const char* name) const {
  CDBNode* parent = GetNode();
  if (!parent) return CDBNodePtr();
  if (name) {
    if (CDBNodePtr child = ResolveChild(name)) return child;
  }
  const CDBNodePtr source = ResolveString(String(url));
  const CDBNode* node = source.GetNode();
  TSmartPtr<CDBNode> copy = node ? node->Clone() : TSmartPtr<CDBNode>();
  if (!copy) return CDBNodePtr();
  if (name) copy->SetName(name);
  return Attach(parent, copy);
}

CDBNodePtr CDBNodePtr::AddIndexedChild(const char* kindName, const String& name) const {
  CDBNode* parent = GetNode();
  CDBManager* database = parent ? parent->GetDatabase() : nullptr;
  if (!database) return CDBNodePtr();
  TSmartPtr<CDBNode> node = database->CreateNode(kindName, true);
  if (!node) return CDBNodePtr();

  String unique(name);
  if (ResolveChild(name.GetCStr())) {
    // Trailing digits stay: "score0" goes on as "score0" followed by a number.
    const String base = name.IsEmpty() ? String("n") : name;
    unique = Numbered(base, ms_uNewChildCounter);
    while (ResolveChild(unique.GetCStr())) unique = Numbered(base, ms_uNewChildCounter++);
  }
  return AttachNamed(parent, node, unique.GetCStr());
}

CDBNodePtr CDBNodePtr::Clone() const {
  const CDBNode* node = GetNode();
  return node ? CDBNodePtr(node->Clone()) : CDBNodePtr();
}

CDBNodePtr CDBNodePtr::Detach(CDBNodePtr& node) {
  CDBNode* self = node.GetNode();
  CDBNode* parent = self ? self->Parent() : nullptr;
  if (!parent) return node;
  CDBNodePtr result(node);
  node.Reset();
  parent->RemoveChild(result);
  return result;
}

CDBNodePtr CDBNodePtr::DetachChild(const char* name) const {
  if (IsNull()) return CDBNodePtr();
  CDBNodePtr child = ResolveChild(name);
  return Detach(child);
}

void CDBNodePtr::RemoveFromParent(CDBNodePtr& node) {
  CDBNode* self = node.GetNode();
  CDBNode* parent = self ? self->Parent() : nullptr;
  if (!parent) return;
  const CDBNodePtr held(node);
  node.Reset();
  parent->RemoveChild(held);
}

u32 CDBNodePtr::RemoveChildren(bool (*accept)(const CDBNodePtr& child)) const {
  CDBNode* parent = GetNode();
  if (!parent) return 0;
  u32 removed = 0;
  if (!accept) {
    for (; parent->ChildCount() > 0; ++removed) parent->RemoveChildAt(parent->ChildCount() - 1);
    return removed;
  }
  for (u32 i = 0; i < parent->ChildCount();) {
    const CDBNodePtr child(parent->ChildAt(i));
    // The predicate may change the list itself; only what is still this
    // node's child can be taken out.
    if (accept(child) && child.GetParent() == *this) {
      parent->RemoveChild(child);
      ++removed;
    } else {
      ++i;
    }
  }
  return removed;
}

bool CDBNodePtr::MoveInto(const CDBNodePtr& destination, const CDBNodePtr& source, bool merge) {
  CDBNode* target = destination.GetNode();
  CDBNode* node = source.GetNode();
  if (!target || !node) return false;
  for (CDBNodePtr at = destination; at.GetNode(); at = at.GetParent()) {
    if (at == source) return false;  // into itself or its own subtree
  }
  if (merge) {
    const CDBNodePtr namesake = destination.ResolveChild(node->GetName().GetCStr());
    // Merging the source into itself would only repeat its "?" parameters.
    if (namesake == source) return true;
    if (CDBNode* into = namesake.GetNode()) return into->Merge(node) != CDBNode::kMergeFailed;
  }
  // Held while it changes places; a present child goes to the end too.
  const CDBNodePtr held(source);
  target->RemoveChild(held);
  target->AttachChild(held);
  // The destination may refuse it (an instance of a template going into that
  // template): then nothing moved.
  return node->Parent() == target;
}

bool CDBNodePtr::Rename(const char* name) const {
  CDBNode* node = GetNode();
  if (!node) return false;
  if (GetParent().GetNode() && GetParent().ResolveChild(name)) return false;
  node->SetName(name);
  return true;
}

void CDBNodePtr::SetUniqueName(const String& name, bool keepFree) const {
  CDBNode* node = GetNode();
  if (!node) return;
  const CDBNodePtr parent = GetParent();
  CDBNode* siblings = parent.GetNode();
  if (!siblings) {
    node->SetName(name.GetCStr());
    return;
  }
  if (keepFree && !name.IsEmpty()) {
    bool taken = false;
    for (u32 i = 0; i < siblings->ChildCount() && !taken; ++i) {
      const CDBNode* other = siblings->ChildAt(i);
      taken = other != node && TCaseBlindCompare<String>::Equal(other->GetName(), name);
    }
    if (!taken) {
      node->SetName(name.GetCStr());
      return;
    }
  }
  const String base = WithoutTrailingDigits(name);
  String unique(base);
  while (parent.ResolveChild(unique.GetCStr())) unique = Numbered(base, ms_uRenameCounter++);
  node->SetName(unique.GetCStr());
}

}  // namespace vost
