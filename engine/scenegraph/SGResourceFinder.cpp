/*
 * Looks a name up in a scene-graph tree for the file layer, giving null for objects of any other
 * kind.
 */
#include "scenegraph/SGResourceFinder.h"

#include "files/DBResource.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"

namespace vost {

IObject* FindResourcePart(IObject* object, const char* name) {
  CSGObject* tree = KindCast<CSGObject>(object);
  return tree ? SG::FindByName(tree, name) : nullptr;
}

void RegisterSceneGraphResourceFinder() { CDBResource::SetNodeFinder(&FindResourcePart); }

}  // namespace vost
