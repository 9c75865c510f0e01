#pragma once

// The weapon meshes of data/db/weapons.hxx (README.md): boxes along +z from
// the point the hand holds, a firearm with a bare "muzzle" node at the end
// of its barrel and a "flash" flare from it; the grenade; the tracer a
// projectile draws. Building them needs the scene graph's factory holders
// and a render device for the mesh streams.

#include "Items.h"

namespace sgbuild {

/// The file names ("weapon_pistol.sg" ...) and their meshes, in order.
const SItemMesh* GetWeaponMeshes(unsigned& count);

}  // namespace sgbuild
