#pragma once

// The scene graph's side of a resource node's "nodename": a resource node
// whose name parameter is set hands out the object of that name in the tree
// of its scene-graph object (a mesh of a loaded level, a locator of a model)
// rather than the whole tree. The file layer sits below the scene graph and
// calls this through the finder hook of CDBResource, which start-up fills
// once with RegisterSceneGraphResourceFinder. Main thread only.

namespace vost {

class IObject;

/// The object named `name` (letter case ignored) in the tree of `object`:
/// the object itself when its name matches, else the first match of a
/// depth-first search through its groups. Null when nothing matches or
/// `object` is not a scene-graph object.
IObject* FindResourcePart(IObject* object, const char* name);

/// Makes FindResourcePart the resource nodes' finder.
void RegisterSceneGraphResourceFinder();

}  // namespace vost
