// CDBNode: the ways one node takes content from another (copy, move, overlay
// and conform).

#include "database/DBNode.h"

namespace vost {

namespace {

// A lone "~" is an ordinary name; "~hp" asks for the child "hp" to go.
bool IsRemoval(const String& name) { return name.GetLength() >= 2 && name[0] == '~'; }

using NodeList = TArray<TSmartPtr<CDBNode>, 0, 8, SSlotStorage>;

}  // namespace

// Null when memory runs out. Clone relies on each kind with its own class overriding this.
TSmartPtr<CDBNode> CDBNode::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBNode()); }

TSmartPtr<CDBNode> CDBNode::Clone() const {
  TSmartPtr<CDBNode> node = Allocate();
  // A derived kind that inherits Allocate unchanged would get a node of its base class here; the
  // answer is then null, not a copy of the wrong class.
  if (!node || node->GetRTTI() != GetRTTI()) return TSmartPtr<CDBNode>();
  node->Assign(this);
  return node;
}

// Adds to the children already here: deep copies of the other's children go in after them, and a
// child that cannot be cloned is left out.
void CDBNode::Assign(const CDBNode* other) {
  if (!other || other == this) return;
  Rename(other->m_strName);
  m_pDatabase = other->m_pDatabase;
  const u32 n = other->ChildCount();
  for (u32 i = 0; i < n && i < other->ChildCount(); ++i) {
    TSmartPtr<CDBNode> copy = other->m_Children[i]->Clone();
    if (copy) InsertNode(kAppend, copy.Get());
  }
  CopyEntries(*other, true);
}

void CDBNode::TakeOver(CDBNode* other, bool copyName) {
  if (!other || other == this) return;
  TSmartPtr<CDBNode> hold(other);  // it may live only in the subtree dropped below
  if (copyName) Rename(other->m_strName);
  m_pDatabase = other->m_pDatabase;
  while (ChildCount() > 0) RemoveChildAt(ChildCount() - 1);
  // Walks a counted copy of the list, so that inserting a child here cannot disturb the loop by
  // changing the other's own list.
  const NodeList moving(other->m_Children);
  for (const TSmartPtr<CDBNode>& child : moving) InsertNode(kAppend, child.Get());
  CopyEntries(*other, false);
}

u32 CDBNode::Merge(CDBNode* other) { return MergeWithRule(other, kRuleReplace); }

u32 CDBNode::MergeWithRule(CDBNode* other, u32 rule) {
  if (!other) return kMergeNothing;
  TSmartPtr<CDBNode> hold(other);
  // Parameters go first, under the kind's rule; when they fail, the children are not touched.
  if (!CMetaData::CopyFrom(*other, rule)) return kMergeFailed;
  return CopyFrom(other);
}

// Scans the source's children before changing either child list, so indices stay put and lookups
// see only children this node had before. With "a" and "b" here and "a", "~b", "c" in the source,
// "a" merges at once, "c" is queued to move and "b" to be removed. Unnamed children always move,
// and two new children both named "c" both arrive.
u32 CDBNode::CopyFrom(CMetaData* other) {
  if (!other) return kMergeNothing;
  CDBNode* source = KindCast<CDBNode>(other);
  if (!source) return kMergeFailed;
  if (source->ChildCount() == 0) return kMergeDone;
  TSmartPtr<CDBNode> hold(source);

  NodeList moves;
  NodeList removals;
  const u32 n = source->ChildCount();
  for (u32 i = 0; i < n && i < source->ChildCount(); ++i) {
    TSmartPtr<CDBNode> child(source->m_Children[i]);
    const String& name = child->m_strName;
    NodeList* list = &moves;
    TSmartPtr<CDBNode> entry = child;
    if (IsRemoval(name)) {
      list = &removals;
      entry = FindChildByName(name.GetCStr() + 1);
    } else if (!name.IsEmpty()) {
      if (CDBNode* own = FindChildByName(name.GetCStr())) {
        // The own child's kind decides the parameter rule.
        const u32 result = own->Merge(child.Get());
        // Leaves before the queued moves and removals run, but siblings merged earlier in the scan
        // keep their changes.
        if (result == kMergeFailed) return kMergeFailed;
        if (result != kMergeNothing) continue;
        // A merge that answers kMergeNothing costs this node its own child: it is queued for
        // removal, and the source's child does not move in.
        entry = own;
        list = &removals;
      }
    }
    if (!list->Append(entry)) return kMergeFailed;
  }

  for (const TSmartPtr<CDBNode>& child : moves) InsertNode(kAppend, child.Get());
  // Only children this node had before: RemoveChild ignores any other.
  for (const TSmartPtr<CDBNode>& child : removals) RemoveNode(child.Get());
  return kMergeDone;
}

// Makes the named children match the other's by name and exact class, recursively. With "a" and
// "b" here and "a" and "c" there, "b" is removed, "a" conforms in turn and "c" is cloned in.
// Unnamed children are kept here and ignored there.
void CDBNode::ConformTo(const CDBNode* other) {
  if (!other || other == this) return;
  // Held: `other` may live in a subtree that is removed below.
  TSmartPtr<CDBNode> hold(const_cast<CDBNode*>(other));
  CMetaData::ConformTo(*other);

  for (u32 i = 0; i < ChildCount();) {
    const CDBNode* child = m_Children[i].Get();
    bool keep = child->m_strName.IsEmpty();
    if (!keep) {
      // The very same class: a kind derived from the other's does not do.
      const CDBNode* counterpart = other->FindChildByName(child->m_strName.GetCStr());
      keep = counterpart && counterpart->GetRTTI() == child->GetRTTI();
    }
    if (keep) {
      ++i;
    } else {
      // The next child slides into position i, so the index stays.
      RemoveChildAt(i);
    }
  }

  const u32 n = other->ChildCount();
  for (u32 i = 0; i < n && i < other->ChildCount(); ++i) {
    TSmartPtr<CDBNode> theirs(other->m_Children[i]);
    if (theirs->m_strName.IsEmpty()) continue;
    if (CDBNode* mine = FindChildByName(theirs->m_strName.GetCStr())) {
      mine->ConformTo(theirs.Get());
    } else if (TSmartPtr<CDBNode> copy = theirs->Clone()) {
      InsertNode(kAppend, copy.Get());
    }
  }
}

}  // namespace vost
