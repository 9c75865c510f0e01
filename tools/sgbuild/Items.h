#pragma once

// The item meshes of the game's pickups (README.md): each a node at the
// origin, the point on the floor the item rests on, over boxes. The item
// turns that node about the vertical when it spins. Building them needs the
// scene graph's factory holders and a render device for the mesh streams.

#include "foundation/RefObject.h"
#include "scenegraph/SGObject.h"

namespace sgbuild {

/// The file names ("pu_heal.sg" ...) and their meshes, in order; `count` is
/// set to the number of meshes.
struct SItemMesh {
  const char* m_pFile;
  vost::TSmartPtr<vost::CSGObject> (*m_pBuild)();
};
const SItemMesh* GetItemMeshes(unsigned& count);

}  // namespace sgbuild
