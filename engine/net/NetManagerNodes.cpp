/*
 * Finds, adds, replaces and clears children of a node; both functions that can create a child
 * share one helper, which gives null when memory runs out, so callers must check the result even
 * with a valid parent.
 */
#include "net/NetManagerNodes.h"

#include "database/DBNode.h"

#include <new>

namespace vost::NetNodes {

namespace {

CDBNodePtr AddChild(CDBNode* parent, const char* name) {
  CDBNodePtr child(new (std::nothrow) CDBNode());
  if (!child) return nullptr;
  child.GetNode()->SetName(name);
  parent->AttachChild(child);
  return child;
}

}  // namespace

CDBNodePtr FindOrAdd(const CDBNodePtr& parent, const char* name) {
  CDBNode* node = parent.GetNode();
  if (!node) return nullptr;
  if (CDBNode* found = node->FindChildByName(name)) return CDBNodePtr(found);
  return AddChild(node, name);
}

// Unlike FindOrAdd, this never hands back an existing child, so references to an old one no longer
// lead into the tree.
CDBNodePtr Replace(const CDBNodePtr& parent, const char* name) {
  CDBNode* node = parent.GetNode();
  if (!node) return nullptr;
  while (CDBNode* old = node->FindChildByName(name)) node->RemoveChild(CDBNodePtr(old));
  return AddChild(node, name);
}

void RemoveChildren(const CDBNodePtr& node) {
  CDBNode* n = node.GetNode();
  if (!n) return;
  while (n->ChildCount() > 0) n->RemoveChildAt(n->ChildCount() - 1);
}

void Empty(const CDBNodePtr& node) {
  RemoveChildren(node);
  if (node) node->Clear();
}

}  // namespace vost::NetNodes
