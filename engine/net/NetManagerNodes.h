#pragma once

// The few tree steps the network manager makes on its "net" nodes. Every
// operation takes a null reference and then does nothing (or gives null).
// New children are plain nodes, linked to the parent's database. Main thread
// only, like the tree.
//
// Internal to the net library: the manager's own helpers.

#include "database/DBNodePtr.h"

namespace vost::NetNodes {

/// The first child named `name` (letters folded), else a new last child.
CDBNodePtr FindOrAdd(const CDBNodePtr& parent, const char* name);
/// Detaches every child named `name` (with everything under it) and adds an
/// empty one in its place, at the end.
CDBNodePtr Replace(const CDBNodePtr& parent, const char* name);
void RemoveChildren(const CDBNodePtr& node);
/// Removes the children and the parameters.
void Empty(const CDBNodePtr& node);

}  // namespace vost::NetNodes
