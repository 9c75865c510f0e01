#pragma once

// The scene graph's classes that resource files hold, handed to the resource
// factory's holder list (files/FactoryHolders.h): the meshes ("MESH",
// "LICM", "WATM"), objects ("SGOB"), groups ("SGGR"), nodes ("SGNO"),
// spatial objects ("SGSP"), poly shapes ("SGPS"), curves ("SGCU"), collision
// holders ("SGCO"), cameras ("SGCA"), lights ("SGLI"), markers ("SGME",
// "SGMR"), the controllers ("ANIM", "SANI"), text ("TXT3") and the material
// arrays ("RMAR", "LMAR"). Start-up calls this once, before the first
// resource factory is made. Main thread only.

namespace vost {

void RegisterSceneGraphFactoryHolders();

}  // namespace vost
