#pragma once

// GetDBObject<CSGGroup>: a private copy of the scene-graph group that a
// resource node of the database holds, the scene graph's companion of the
// application's GetDBNode (app/DBLookup.h). The group held by the node is
// never handed out or changed; every call clones it anew, so the caller may
// animate, hide or move its copy freely. Main thread only.

#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "foundation/RefObject.h"

namespace vost {

class CSGGroup;

template <typename T>
TSmartPtr<T> GetDBObject(const CDBNodePtr& base, const CDBURL& url);

/// A clone of the group that the resource node `url` names from `base` holds;
/// null when the URL names no resource, the resource holds no object (it is
/// not loaded here) or no group, or the clone fails. The caller's reference
/// is the clone's only one.
template <>
TSmartPtr<CSGGroup> GetDBObject<CSGGroup>(const CDBNodePtr& base, const CDBURL& url);

}  // namespace vost
