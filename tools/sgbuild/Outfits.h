#pragma once

// What the player wears (README.md): the player's figure in each outfit of
// data/db/player.hxx, the boxman scene in the fatigues, plates and helmets
// the outfits' pictures show, and the hats' meshes, which a hat's wearer
// carries on its "head". Building them needs the scene graph's factory
// holders and a render device for the mesh streams.

#include "Items.h"

namespace sgbuild {

/// The file names ("player.sg" ...) and their scenes, in order; `count` is
/// set to their number.
const SItemMesh* GetOutfitMeshes(unsigned& count);

}  // namespace sgbuild
