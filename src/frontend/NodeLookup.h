#pragma once

// The screens' database lookups by a child name where ".." steps to the
// parent (the equipment definitions read their "icon" box this way), and
// the Vec2 at a URL text that the floor-select screen and the HUD read. The
// database's own steps (CDBNodePtr::ResolveChild, GetBoxObject) do the work;
// these are the screens' names for them.
//
// Main thread only, like the tree; the face of every page that reads boxes.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "foundation/Vector.h"

namespace vost {

class IObject;

/// Null for a null node; ".." exactly (letter case counts) is the parent,
/// any other name the child of that name, letter case aside.
inline CDBNodePtr FindChildOrParent(const CDBNodePtr& node, const char* name) { return node.ResolveChild(name); }

/// The loaded object (a box's tile) of the node FindChildOrParent finds,
/// when that node is a box and has one; `def` in every other case.
inline IObject* FindChildByPathInType(const CDBNodePtr& node, const char* name, IObject* def) {
  return node.GetBoxObject(name, def);
}

/// The Vec2 parameter at the URL text `url` from `node`; `def` when it is
/// missing or of another kind.
inline Vec2 GetDBVec2(const CDBNodePtr& node, const char* url, const Vec2& def) {
  return CDBNode::GetVec2ByURL(node, CDBURL(url), def);
}

}  // namespace vost
