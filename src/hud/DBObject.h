#pragma once

// GetDBObject<T>: a private copy of the scene object a resource node of the
// database holds. The node at `url` (resolved from `base`) gives its loaded
// object (loading it on demand from its own "url"); when that object is a T,
// a deep copy of it (every child cloned in turn, cameras and animation nodes
// included) is handed out as the caller's only reference, so the caller may
// animate, hide or move it freely while the database's own object stays as
// it was. Null for a missing node, an object that cannot be loaded, one of
// another kind and a failed copy. No caching: every call makes a new copy.
// Main thread only.

#include "app/EngineGameApp.h"
#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "scenegraph/SGObject.h"

namespace vost {

template <typename T>
TSmartPtr<T> GetDBObject(const CDBNodePtr& base, const CDBURL& url) {
  const CDBNodePtr node = base ? base.ResolveURL(url) : CDBNodePtr();
  if (!node) return TSmartPtr<T>();
  // Loads an unloaded resource from its own "url".
  if (!node.IsResourceLoaded()) {
    CEngineGameApp* app = CEngineGameApp::Get();
    node.LoadResources(app ? app->GetFactoryContext() : nullptr, 0);
  }
  T* source = KindCast<T>(node.GetResource());
  if (!source) return TSmartPtr<T>();
  const TSmartPtr<CSGObject> copy = source->Clone();
  return TSmartPtr<T>(KindCast<T>(copy.Get()));
}

}  // namespace vost
