#pragma once

// The slab scenes of the generated floors (README.md), built from each slab
// folder's tile map: what the tiles hold, made visible. Three shapes under a
// root named after the slab:
// - "ground": every open tile's floor at its height, and the steps between
//   tiles of different heights, drawn by the ground shader ("aGRO"): the
//   open floor's concrete, blended into the metal deck on indoor tiles by
//   the vertex colour's alpha;
// - "walls": the occupants (a box from the floor to the occupant's height)
//   and the edge walls (a thin wall on a tile's +x or +z side), drawn matte
//   ("aMAT") with the wall texture;
// - "light": one quad per tile at floor height, in the light layer only,
//   painting the slab's ambient light into the light map (brighter outdoors
//   than in), on which the lights' blobs add their glow.
// The ground and walls are in the main pass's colour layer and the shadow
// layer, so they are drawn, cast and take shadows.
//
// A slab whose name holds "entry" or "exit" gets the elevator as well
// (Elevators.h), as the slab's set-up looks for it by the same rule. The
// lift's deck (the patch of tiles like the one under the elevator) is then
// no part of "ground": it is the elevator's moving platform, and "walls"
// holds the shaft below it.
//
// Tile (i, j) is centred on the slab's local point (i, 0, j): the slab's
// position is the centre of its origin cell.

#include "../slabbuild/TileMap.h"
#include "scenegraph/SGObject.h"

#include <string>

namespace sgbuild {

/// Texture files the slab materials name (drawn by slab_textures.py).
extern const char* const kSlabGroundTexture;
extern const char* const kSlabDeckTexture;
extern const char* const kSlabWallTexture;

/// "slab_outside": what a generated floor's culler shows beyond a closed
/// side or corner of the layout cell in view (data/db/slabs.hxx's
/// "outside_a"): the top of a solid mass at the walls' height over the
/// whole 20 x 20 cell (its local square [0, 20] x [0, 20]), matte with the
/// wall texture, and its dim light on the light layer. Null when memory
/// runs out.
vost::TSmartPtr<vost::CSGObject> BuildSlabOutside();

/// The scene of slab `name` over `tiles`; null when memory runs out.
vost::TSmartPtr<vost::CSGObject> BuildSlab(const std::string& name, const vost::tools::CTileMap& tiles);

}  // namespace sgbuild
