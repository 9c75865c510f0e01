/*
 * Finds the group through the node's URL lookup and returns a clone under the group's type.
 */
#include "scenegraph/SGLookup.h"

#include "scenegraph/SGGroup.h"

namespace vost {

template <>
TSmartPtr<CSGGroup> GetDBObject<CSGGroup>(const CDBNodePtr& base, const CDBURL& url) {
  const CSGGroup* held = KindCast<CSGGroup>(base.GetResourceByURL(url));
  if (!held) return TSmartPtr<CSGGroup>();
  const TSmartPtr<CSGObject> copy = held->Clone();
  // `copy` keeps the clone alive until the returned pointer has its own reference.
  return TSmartPtr<CSGGroup>(KindCast<CSGGroup>(copy.Get()));
}

}  // namespace vost
